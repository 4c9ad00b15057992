"""zel reports failures in words and with a failing exit status: a lost
standard output, images too large to handle, bad options."""

import io
import os
import subprocess
import tempfile
import unittest

from PIL import Image

import test_merge_packages as packages

ZEL = os.path.abspath(os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel"))


def zel(*args, stdout=subprocess.PIPE):
    return subprocess.run([ZEL, *args], stdout=stdout, stderr=subprocess.PIPE, timeout=60)


class CliErrors(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.png = self.path("in.png")
        Image.new("RGB", (4, 3), (10, 20, 30)).save(self.png)

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_lost_standard_output_fails_every_command(self):
        first, second = self.path("a.zel"), self.path("b.zel")
        packages.first_input(first)
        packages.second_input(second)
        cases = [
            ["--help"],
            ["info", first],
            ["extract", first, "manifest.xml"],
            ["merge", "--json", "--quiet", "-o", self.path("m.zel"), first, second],
            ["image", "--help"],
            ["image", "info", self.png],
            ["image", "convert", "--help"],
        ]
        for args in cases:
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                result = zel(*args, stdout=full)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr.decode().count("zel: standard output: write failed"), 1,
                                 result.stderr)


if __name__ == "__main__":
    unittest.main()
