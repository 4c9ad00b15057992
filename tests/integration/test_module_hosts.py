"""The component module loaded at run time by two hosts: one in C++ that
gets a package's thumbnail through IPersistFile and IExtractImage, one in
plain C that checks the class object, the interface map and the counts."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(__file__))
from thumbnail_packages import fitted, image_bytes, write_package  # noqa: E402

BIN = os.environ["ZEL_BIN"]
MODULE = os.path.join(BIN, "..", "lib", "ZELShellExtension.so")


class ModuleHostTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-module-")
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.tmp)
        self.env = dict(os.environ, TMPDIR=self.tmp, XDG_CONFIG_HOME=os.path.join(self.dir, "config"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def host(self, name, *args):
        return subprocess.run([os.path.join(BIN, name), MODULE, *args], capture_output=True, text=True,
                              env=self.env, timeout=60)

    def test_c_host_checks_the_binary_contract(self):
        r = self.host("zel_module_host_c")
        self.assertEqual(r.returncode, 0, r.stderr + r.stdout)
        self.assertRegex(r.stdout, r"\d+ passed, 0 failed")
        self.assertEqual(os.listdir(self.tmp), [], "loading and unloading leaves no page file")

    def test_cpp_host_gets_the_fitted_thumbnail(self):
        package = os.path.join(self.dir, "p.zel")
        picture = Image.new("RGB", (200, 100), (200, 30, 40))
        write_package(package, [("a", ["a\\t.png"])], {"a\\t.png": image_bytes(picture, "PNG")})
        out = os.path.join(self.dir, "out.ppm")
        r = self.host("zel_module_host", package, "96", "96", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with Image.open(out) as im:
            width, height, dx, dy = fitted(96, 96, 200, 100)
            self.assertEqual(im.size, (width, height))
            self.assertEqual(im.getpixel((0, dy - 1)), (255, 255, 255))
            self.assertEqual(im.getpixel((0, dy)), (200, 30, 40))
        self.assertEqual(os.listdir(self.tmp), [], "no scratch copy or page file is left")


if __name__ == "__main__":
    unittest.main(verbosity=2)
