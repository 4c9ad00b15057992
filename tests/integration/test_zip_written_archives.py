"""Archives written by the library's ZIP classes pass Info-ZIP's unzip and
Python's zipfile, behind the package header, at every deflate level, with
and without a password."""

import io
import os
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tools"))
from zip_interop import WorkDir, run, sample_bytes, tool  # noqa: E402

PASSWORD = "Pa55 wörd"
UTF8_NAME = "Blätter/Ansicht€.txt"


class WrittenArchives(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = WorkDir()
        cls.contents = {
            "manifest.xml": b"<manifest version='6.11'/>\n",
            "Sheet_1/page.bin": sample_bytes(2_500_000, 1),
            "Sheet_1/noise.bin": sample_bytes(200_000, 2, compressible=False),
            "empty.bin": b"",
            "": b"entry without a name",
            UTF8_NAME: "Grüße €".encode(),
        }
        cls.sources = {}
        for i, (name, data) in enumerate(cls.contents.items()):
            cls.sources[name] = cls.work.file(f"src/{i}.bin", data)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def write(self, out, level, password=None, package="6.11"):
        args = ["write", "--level", str(level)]
        if password:
            args += ["--password", password]
        if package:
            args += ["--package", package]
        args.append(out)
        for name, path in self.sources.items():
            args += [name, path]
        rc, _, err = tool(*args)
        self.assertEqual(rc, 0, err)

    def check_with_zipfile(self, path, password):
        with zipfile.ZipFile(path) as z:
            if password:
                z.setpassword(password.encode())
            # No UTF-8 flag is set, so zipfile shows the raw bytes as cp437.
            stored = {i.filename.encode("cp437").decode("utf-8"): i for i in z.infolist()}
            expected = {(n or "-"): d for n, d in self.contents.items()}
            self.assertEqual(sorted(stored), sorted(expected))
            for name, data in expected.items():
                info = stored[name]
                self.assertEqual(bool(info.flag_bits & 1), bool(password), name)
                self.assertEqual(z.read(info), data, name)

    def check_with_unzip(self, path, password):
        args = ["unzip", "-t"] + (["-P", password] if password else []) + [path]
        rc, out, err = run(args)
        self.assertEqual(rc, 0, out.decode(errors="replace") + err)
        self.assertIn(b"No errors detected", out)

    def test_every_level_with_and_without_password(self):
        for level in (-1, 0, 1, 2, 5, 8, 9):
            for password in (None, PASSWORD):
                with self.subTest(level=level, password=bool(password)):
                    out = self.work.file(f"out/l{level}{'e' if password else ''}.zel")
                    self.write(out, level, password)
                    with open(out, "rb") as f:
                        self.assertEqual(f.read(12), b"(ZEL V06.11)")
                    self.check_with_unzip(out, password)
                    # zipfile decrypts in pure Python: check encrypted ones at two levels.
                    if not password or level in (0, 9):
                        self.check_with_zipfile(out, password)

    def test_encrypted_entries_extract_with_unzip(self):
        out = self.work.file("out/extract.zel")
        self.write(out, 6, PASSWORD)
        for name in ("manifest.xml", "Sheet_1/page.bin", "Sheet_1/noise.bin", "empty.bin"):
            rc, data, err = run(["unzip", "-p", "-P", PASSWORD, out, name])
            self.assertEqual(rc, 0, err)
            self.assertEqual(data, self.contents[name], name)
        rc, _, _ = run(["unzip", "-p", "-P", "wrong", out, "manifest.xml"])
        self.assertNotEqual(rc, 0)

    def test_plain_archive_without_header(self):
        out = self.work.file("out/plain.zip")
        self.write(out, 9, package=None)
        with open(out, "rb") as f:
            self.assertEqual(f.read(4), b"PK\x03\x04")
        self.check_with_unzip(out, None)
        self.check_with_zipfile(out, None)

    def test_version_header_format(self):
        out = self.work.file("out/v.zel")
        rc, _, err = tool("write", "--package", "6.0", out, "manifest.xml", self.sources["manifest.xml"])
        self.assertEqual(rc, 0, err)
        with open(out, "rb") as f:
            self.assertEqual(f.read(13), b"(ZEL V06.00)PK"[:13])


if __name__ == "__main__":
    unittest.main(verbosity=2)
