"""zel image on Targa files: files of Pillow, ImageMagick and netpbm convert
upright to the pixels Pillow reads from them, info tells the stored
orientation, and files written as .tga read the same in Pillow, with a note
that alpha is dropped."""

import os
import random
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

ZEL = os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel")
IM = "/usr/bin/convert-im6.q16"


def zel(*args):
    return subprocess.run([ZEL, *args], capture_output=True, text=True, timeout=60)


def picture(w, h, mode, seed):
    rnd = random.Random(seed)
    im = Image.new("RGBA", (w, h))
    im.putdata([tuple(rnd.randrange(256) for _ in range(4)) for _ in range(w * h)])
    return im.convert("RGB").quantize(colors=12) if mode == "P" else im.convert(mode)


class TargaConvertTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-targa-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def assert_converts_like_pillow(self, tga):
        out = self.path("out.png")
        r = zel("image", "convert", tga, out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with Image.open(tga) as source, Image.open(out) as output:
            want, got = source.convert("RGBA"), output.convert("RGBA")
        self.assertEqual(got.size, want.size, tga)
        self.assertEqual(got.tobytes(), want.tobytes(), tga)

    def test_files_of_other_encoders_convert_upright(self):
        cases = []
        for mode in ("L", "P", "RGB", "RGBA"):
            for rle in (None, "tga_rle"):
                for orientation in (-1, 1):
                    name = self.path("pil_%s_%s_%d.tga" % (mode, rle, orientation))
                    picture(9, 6, mode, len(cases)).save(name, compression=rle, orientation=orientation)
                    cases.append(name)
        src = self.path("src.ppm")
        picture(7, 5, "RGB", 99).save(src)
        if os.path.exists(IM):
            for args in (["-compress", "RLE"], []):
                name = self.path("im_%d.tga" % len(cases))
                subprocess.run([IM, src, *args, name], check=True)
                cases.append(name)
        if shutil.which("pamtotga"):
            for args in (["-cmap"], ["-mono"], ["-rgb"], ["-rgb", "-norle"]):
                name = self.path("pbm_%d.tga" % len(cases))
                with open(name, "wb") as f:
                    subprocess.run(["pamtotga", *args, src], stdout=f, stderr=subprocess.DEVNULL, check=True)
                cases.append(name)
        for tga in cases:
            with self.subTest(tga=os.path.basename(tga)):
                self.assert_converts_like_pillow(tga)

    def test_info_tells_the_stored_orientation(self):
        for orientation, code in ((-1, 2), (1, 0)):
            name = self.path("o%d.tga" % orientation)
            picture(3, 2, "RGB", 1).save(name, orientation=orientation)
            r = zel("image", "info", name)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("TGA", r.stdout)
            self.assertIn("orientation:  %d" % code, r.stdout)

    def test_written_files_read_the_same_in_pillow(self):
        for mode in ("RGBA", "L", "P"):
            src = self.path("w_%s.png" % mode)
            picture(11, 4, mode, 5).save(src)
            tga = self.path("w_%s.tga" % mode)
            r = zel("image", "convert", src, tga)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual("alpha" in r.stderr, mode == "RGBA", r.stderr)
            with Image.open(tga) as written, Image.open(src) as original:
                self.assertEqual(written.convert("RGB").tobytes(), original.convert("RGB").tobytes())

    def test_formats_without_a_writer_fail_in_one_line(self):
        src = self.path("s.tga")
        picture(2, 2, "RGB", 3).save(src)
        r = zel("image", "convert", src, self.path("s.gif"))
        self.assertEqual(r.returncode, 2)
        self.assertIn("no format with a writer", r.stderr.splitlines()[0])
        self.assertFalse(os.path.exists(self.path("s.gif")))


if __name__ == "__main__":
    unittest.main()
