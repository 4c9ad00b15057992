"""Files the tools write get the permissions of any new file (the umask), or
keep those of the file they replace, whichever codec wrote the bytes."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(__file__))
from thumbnail_packages import image_bytes, write_package  # noqa: E402

ZEL = os.path.join(os.environ["ZEL_BIN"], "zel")


class OutputPermissions(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-permissions-")
        self.source = os.path.join(self.dir, "in.png")
        Image.new("L", (8, 6), 90).save(self.source)
        self.package = os.path.join(self.dir, "p.zel")
        write_package(self.package, [("a", ["a\\t.png"])], {"a\\t.png": image_bytes(Image.open(self.source), "PNG")})
        self.old_mask = os.umask(0o022)

    def tearDown(self):
        os.umask(self.old_mask)
        shutil.rmtree(self.dir)

    def run_tool(self, *args):
        r = subprocess.run([ZEL] + list(args), capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_new_and_replaced_outputs(self):
        for ext in ("bmp", "pcx", "tga", "png", "jpg", "tif"):
            for replaced in (False, True):
                with self.subTest(ext=ext, replaced=replaced):
                    out = os.path.join(self.dir, "out." + ext)
                    if os.path.exists(out):
                        os.unlink(out)
                    if replaced:
                        open(out, "wb").close()
                        os.chmod(out, 0o640)
                    self.run_tool("image", "convert", self.source, out)
                    self.assertEqual(os.stat(out).st_mode & 0o777, 0o640 if replaced else 0o644)
        for ext in ("bmp", "png"):
            with self.subTest(thumbnail=ext):
                out = os.path.join(self.dir, "thumb." + ext)
                self.run_tool("thumbnail", self.package, out)
                self.assertEqual(os.stat(out).st_mode & 0o777, 0o644)
        self.assertEqual([f for f in os.listdir(self.dir) if "zel-partial" in f or f.endswith(".tmp")], [])


if __name__ == "__main__":
    unittest.main()
