"""The tools on a system without libtiff: libtiff is loaded only when a
TIFF file is met, so everything else works, and TIFF input and output fail
with an error instead of the process failing to start."""

import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

BIN = os.environ["ZEL_BIN"]
SOURCE = os.environ["ZEL_SOURCE_DIR"]
LIBTIFF = "libtiff.so.6"


def installed_libtiff():
    """The file the loader would map for libtiff, or None."""
    for directory in ("/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib"):
        path = os.path.join(directory, LIBTIFF)
        if os.path.exists(path):
            return os.path.realpath(path)
    return None


class WithoutLibtiffTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.libtiff = installed_libtiff()
        if not cls.libtiff:
            raise unittest.SkipTest(LIBTIFF + " is not where this test looks for it")
        probe = subprocess.run(["bwrap", "--dev-bind", "/", "/", "--ro-bind", "/dev/null", cls.libtiff,
                                "/usr/bin/true"], capture_output=True)
        if probe.returncode != 0:
            raise unittest.SkipTest("bubblewrap cannot hide a file here: " + probe.stderr.decode(errors="replace"))
        cls.dir = tempfile.mkdtemp(prefix="zel-no-libtiff-")
        cls.tiff = os.path.join(cls.dir, "in.tif")
        cls.png = os.path.join(cls.dir, "in.png")
        Image.new("RGB", (40, 30), (10, 200, 30)).save(cls.tiff, compression="tiff_lzw")
        Image.new("RGB", (40, 30), (10, 200, 30)).save(cls.png)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def zel(self, *args):
        """Runs zel with libtiff's file replaced by an empty one."""
        return subprocess.run(["bwrap", "--dev-bind", "/", "/", "--ro-bind", "/dev/null", self.libtiff,
                               os.path.join(BIN, "zel"), *args], capture_output=True, text=True, timeout=60)

    def test_thumbnails_and_other_formats_need_no_libtiff(self):
        out = os.path.join(self.dir, "thumb.png")
        r = self.zel("thumbnail", "--size", "64x64", os.path.join(SOURCE, "examples", "example.zel"), out)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(Image.open(out).size[0], 64)
        r = self.zel("image", "info", self.png)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_tiff_files_fail_with_an_error(self):
        r = self.zel("image", "info", self.tiff)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("in.tif", r.stderr)
        out = os.path.join(self.dir, "out.tif")
        r = self.zel("image", "convert", self.png, out)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertTrue(r.stderr.startswith("zel: "), r.stderr)
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
