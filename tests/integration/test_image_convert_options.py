"""What users of image tools reach for in `zel image convert` and `zel image info`.

--resize WxH fits the picture inside the box with its aspect (compared with
the sizes ImageMagick's -resize gives, and its pixels within a tolerance for
the triangle filter); '-' reads standard input and writes standard output
with --format; several files go to one info call; the progress bar appears
on a pseudo-terminal (util-linux script) and not when standard error is a
file.
"""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image, ImageChops, ImageStat

ZEL = os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel")
IM = "/usr/bin/convert-im6.q16"


def zel(*args, **kw):
    return subprocess.run([ZEL, *args], capture_output=True, timeout=120, **kw)


class ConvertOptions(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-convert-options-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def picture(self, name, size):
        path = self.path(name)
        Image.linear_gradient("L").resize(size).convert("RGB").save(path)
        return path

    def test_resize_fits_inside_the_box_keeping_the_aspect(self):
        cases = [((640, 480), "100x100"), ((480, 640), "100x100"), ((300, 200), "600x600"),
                 ((256, 256), "64x32"), ((1000, 10), "50x50")]
        for size, box in cases:
            with self.subTest(size=size, box=box):
                src = self.picture("in-%dx%d.png" % size, size)
                ours, theirs = self.path("ours.png"), self.path("theirs.png")
                result = zel("image", "convert", "--resize", box, "--filter", "triangle", src, ours)
                self.assertEqual(result.returncode, 0, result.stderr)
                subprocess.run([IM, src, "-filter", "Triangle", "-resize", box, theirs], check=True)
                with Image.open(ours) as a, Image.open(theirs) as b:
                    self.assertEqual(a.size, b.size)
                    if min(a.size) < 8:
                        continue  # a row or two: the filters' edge handling decides everything
                    difference = ImageStat.Stat(ImageChops.difference(a.convert("RGB"), b.convert("RGB"))).mean
                    self.assertLess(max(difference), 8, difference)

    def test_bad_boxes_and_filters_are_usage_errors(self):
        src = self.picture("in.png", (20, 20))
        for args in (["--resize", "0x10"], ["--resize", "10"], ["--resize", "x10"], ["--resize", "10x99999"],
                     ["--filter", "sinc"], ["--resize", "10x10", "--scale", "2"]):
            with self.subTest(args):
                result = zel("image", "convert", *args, src, self.path("o.png"))
                self.assertEqual(result.returncode, 2, result.stderr)

    def test_standard_input_and_output(self):
        src = self.picture("in.png", (40, 30))
        # The copies of standard input and output live in TMPDIR until done.
        tmp = self.path("tmp")
        os.mkdir(tmp)
        env = dict(os.environ, TMPDIR=tmp)
        direct = self.path("direct.bmp")
        self.assertEqual(zel("image", "convert", src, direct).returncode, 0)
        with open(src, "rb") as f:
            piped = zel("image", "convert", "-", "-", "--format", "bmp", stdin=f, env=env)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        with open(direct, "rb") as f:
            self.assertEqual(piped.stdout, f.read())
        # An output named by its extension, from standard input.
        with open(src, "rb") as f:
            self.assertEqual(zel("image", "convert", "-", self.path("from-stdin.jpg"), stdin=f, env=env).returncode, 0)
        with Image.open(self.path("from-stdin.jpg")) as jpeg:
            self.assertEqual(jpeg.size, (40, 30))
        # Standard output needs a format; a damaged input sends nothing.
        self.assertEqual(zel("image", "convert", src, "-").returncode, 2)
        with open(src, "rb") as f:
            data = f.read()
        cut = zel("image", "convert", "-", "-", "--format", "png", input=data[: len(data) // 2], env=env)
        self.assertEqual(cut.returncode, 1)
        self.assertEqual(cut.stdout, b"")
        self.assertIn(b"zel: -: ", cut.stderr)
        self.assertEqual(os.listdir(tmp), [])

    def test_info_takes_several_files(self):
        a = self.picture("a.png", (4, 3))
        b = self.picture("b.bmp", (5, 6))
        missing = self.path("missing.png")
        text = zel("image", "info", a, b)
        self.assertEqual(text.returncode, 0, text.stderr)
        self.assertIn(b"==> %s <==" % a.encode(), text.stdout)
        self.assertIn(b"size:         5 x 6", text.stdout)
        listed = zel("image", "info", "--json", a, missing, b)
        self.assertEqual(listed.returncode, 1)
        documents = json.loads(listed.stdout)
        self.assertEqual([d["file"] for d in documents], [a, missing, b])
        self.assertEqual((documents[2]["width"], documents[2]["height"]), (5, 6))
        self.assertTrue(documents[1]["error"])
        self.assertIn(missing.encode(), listed.stderr)

    def test_progress_bar_only_on_a_terminal(self):
        big = self.picture("big.png", (2400, 2000))  # 4.8 megapixels
        to_file = zel("image", "convert", big, self.path("file.bmp"))
        self.assertEqual(to_file.returncode, 0, to_file.stderr)
        self.assertEqual(to_file.stderr, b"")
        command = "%s image convert %s %s" % (ZEL, big, self.path("tty.bmp"))
        on_tty = subprocess.run(["script", "-qefc", command, "/dev/null"], capture_output=True, timeout=120)
        self.assertEqual(on_tty.returncode, 0, on_tty.stdout)
        self.assertIn(b"100%", on_tty.stdout)
        quiet = subprocess.run(["script", "-qefc", command.replace("convert", "convert --quiet"), "/dev/null"],
                               capture_output=True, timeout=120)
        self.assertNotIn(b"%", quiet.stdout)
        small = self.picture("small.png", (100, 100))
        small_tty = subprocess.run(["script", "-qefc", "%s image convert %s %s" % (ZEL, small, self.path("s.bmp")),
                                    "/dev/null"], capture_output=True, timeout=120)
        self.assertNotIn(b"%", small_tty.stdout)


if __name__ == "__main__":
    unittest.main()
