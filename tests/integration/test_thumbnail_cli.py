"""zel thumbnail: the fitted fallback picture as a BMP file, read back with
Pillow, in each layout, and the command line's answers to wrong use."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

BIN = os.environ["ZEL_BIN"]
ZEL = os.path.join(BIN, "zel")
RESOURCES = os.path.join(BIN, "..", "share", "zel", "ZELShellExtensionRes.txt")


def fallback_size():
    with open(RESOURCES, encoding="utf-8") as f:
        match = re.search(r"^\s*bitmap 110 (\d+) (\d+)", f.read(), re.M)
    return int(match.group(1)), int(match.group(2))


def fitted(box_w, box_h, w, h):
    """Width, height and left and top margins of a w by h picture fitted into the box."""
    a, b = w / h, box_w / box_h
    fw, fh = (box_w, int(box_w / a)) if a > b else (int(box_h * a), box_h)
    dx, dy = (box_w - fw) // 2, (box_h - fh) // 2
    return dx + fw, dy + fh, dx, dy


def run(*args, zel=ZEL, cwd=None):
    return subprocess.run([zel, *args], capture_output=True, text=True, cwd=cwd, timeout=60)


WHITE = (255, 255, 255)


class ThumbnailTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-thumbnail-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def no_package(self):
        """A file that exists but is no package: it gets the fallback."""
        path = self.path("junk.zel")
        with open(path, "w") as f:
            f.write("this is no package")
        return path

    def assert_fallback(self, bmp, box_w, box_h):
        width, height, dx, dy = fitted(box_w, box_h, *fallback_size())
        with Image.open(bmp) as im:
            self.assertEqual(im.format, "BMP")
            self.assertEqual(im.size, (width, height))
            rgb = im.convert("RGB")
            for y in range(height):
                row = [rgb.getpixel((x, y)) for x in range(width)]
                if y < dy:
                    self.assertEqual(set(row), {WHITE}, f"margin row {y}")
                else:
                    self.assertEqual(set(row[:dx]) | {WHITE}, {WHITE}, f"left margin of row {y}")
                    self.assertNotEqual(set(row[dx:]), {WHITE}, f"picture row {y}")

    def test_no_package_gets_the_fitted_fallback_as_the_component_composes_it(self):
        out = self.path("out.bmp")
        result = run("thumbnail", "--component", "--size", "96x96", self.no_package(), out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        self.assert_fallback(out, 96, 96)
        self.assertEqual(sorted(os.listdir(self.dir)), ["junk.zel", "out.bmp"], "no temporary file is left")

    def test_default_and_other_box_sizes(self):
        junk = self.no_package()
        for args, box in ([[], (96, 96)], [["--size=100x50"], (100, 50)], [["--size", "17x200"], (17, 200)]):
            with self.subTest(args=args):
                out = self.path("out.BMP")
                result = run("thumbnail", "--component", *args, junk, out, cwd=self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assert_fallback(out, *box)

    def test_tight_by_default_and_padded_on_request(self):
        junk = self.no_package()
        width, height, dx, dy = fitted(100, 50, *fallback_size())
        fw, fh = width - dx, height - dy
        for args, size in (([], (fw, fh)), (["--pad"], (100, 50))):
            with self.subTest(args=args):
                out = self.path("out.png")
                result = run("thumbnail", *args, "--size", "100x50", junk, out)
                self.assertEqual(result.returncode, 0, result.stderr)
                with Image.open(out) as im:
                    self.assertEqual(im.size, size)
                    rgb = im.convert("RGB")
                    left, top = (size[0] - fw) // 2, (size[1] - fh) // 2
                    self.assertNotEqual(rgb.getpixel((left + fw // 2, top + fh // 2)), WHITE)
                    if args:
                        self.assertEqual(rgb.getpixel((0, 0)), WHITE)
                        self.assertEqual(rgb.getpixel((99, 49)), WHITE)
        result = run("thumbnail", "--pad", "--component", junk, self.path("x.png"))
        self.assertEqual(result.returncode, 2)

    def test_an_input_that_cannot_be_opened_fails_with_the_reason(self):
        out = self.path("out.png")
        result = run("thumbnail", self.path("missing.zel"), out)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, f"zel: {self.path('missing.zel')}: No such file or directory\n")
        self.assertFalse(os.path.exists(out))
        if os.geteuid() != 0:  # root reads every file
            locked = self.no_package()
            os.chmod(locked, 0)
            result = run("thumbnail", locked, out)
            self.assertEqual(result.returncode, 1)
            self.assertIn("Permission denied", result.stderr)

    def test_a_folder_or_a_pipe_gets_the_fallback_at_once(self):
        folder = self.path("folder.zel")
        os.mkdir(folder)
        pipe = self.path("pipe.zel")
        os.mkfifo(pipe)
        for name in (folder, pipe):
            with self.subTest(name):
                out = self.path("out.bmp")
                result = run("thumbnail", "--component", name, out)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assert_fallback(out, 96, 96)

    def test_replaces_an_existing_output_whole(self):
        out = self.path("out.bmp")
        with open(out, "w") as f:
            f.write("old contents that are longer than nothing")
        self.assertEqual(run("thumbnail", "--component", self.no_package(), out).returncode, 0)
        self.assert_fallback(out, 96, 96)

    def test_unwritable_output_fails_with_the_file_named(self):
        out = self.path("no/such/folder/out.bmp")
        result = run("thumbnail", self.no_package(), out)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stderr.startswith(f"zel: {out}: "), result.stderr)

    def test_without_resource_library_the_picture_is_blank(self):
        lonely = self.path("bin")
        os.mkdir(lonely)
        shutil.copy(ZEL, lonely)
        out = self.path("out.bmp")
        result = run("thumbnail", "--component", self.no_package(), out, zel=os.path.join(lonely, "zel"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("warning: resource library not loaded", result.stderr)
        with Image.open(out) as im:
            self.assertEqual(im.size, (96, 96))
            self.assertEqual(im.convert("RGB").getcolors(), [(96 * 96, WHITE)])

    def test_usage_errors_exit_2_and_write_nothing(self):
        out = self.path("out.bmp")
        cases = [
            [],
            ["missing.zel"],
            ["missing.zel", out, "extra"],
            ["--size"],
            ["--size", "0x96", "missing.zel", out],
            ["--size", "96", "missing.zel", out],
            ["--size", "96x", "missing.zel", out],
            ["--size", "-1x96", "missing.zel", out],
            ["--size", "8193x96", "missing.zel", out],
            ["--size", "96x96x1", "missing.zel", out],
            ["--colour", "missing.zel", out],
            ["missing.zel", self.path("out.gif")],
            ["missing.zel", self.path("out")],
        ]
        for args in cases:
            with self.subTest(args=args):
                result = run("thumbnail", *args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertTrue(result.stderr.startswith("zel thumbnail: "), result.stderr)
                self.assertIn("zel thumbnail --help", result.stderr)
                self.assertEqual(os.listdir(self.dir), [])
        self.assertIn("only .bmp and .png", run("thumbnail", "a.zel", "a.gif").stderr)

    def test_help(self):
        for args in (["thumbnail", "--help"], ["thumbnail", "-h"], ["thumbnail", "missing.zel", "--help"]):
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 0)
                self.assertTrue(
                    result.stdout.startswith("usage: zel thumbnail [--size WxH] [--pad | --component] PACKAGE OUTPUT"))
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r"(?m)^  thumbnail\s")

    def test_unknown_subcommand_is_a_usage_error(self):
        result = run("thumbnails")
        self.assertEqual(result.returncode, 2)
        self.assertIn("unknown subcommand 'thumbnails'", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
