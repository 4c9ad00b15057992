"""Archives written by Info-ZIP's zip and by Python's zipfile read back byte
for byte through the library's ZIP classes, as they are, behind arbitrary
leading bytes, and behind a header that their offsets count."""

import io
import os
import shutil
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tools"))
from zip_interop import WorkDir, run, sample_bytes, tool  # noqa: E402

PASSWORD = "s3cret"


class Unseekable(io.RawIOBase):
    """A write-only file object that cannot seek, so zipfile streams its
    entries with data descriptors."""

    def __init__(self, sink):
        self.sink = sink

    def writable(self):
        return True

    def write(self, b):
        return self.sink.write(b)


class ForeignArchives(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = WorkDir()
        cls.src = cls.work.file("src")
        os.makedirs(cls.src)
        cls.contents = {
            "a.txt": b"plain text\n" * 50,
            "b.bin": sample_bytes(1_500_000, 7),
            "c.bin": sample_bytes(300_000, 8, compressible=False),
            "empty": b"",
        }
        for name, data in cls.contents.items():
            with open(os.path.join(cls.src, name), "wb") as f:
                f.write(data)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def info_zip(self, name, *flags, password=None):
        out = self.work.file(f"zips/{name}.zip")
        args = ["zip", "-q", "-X", *flags] + (["-P", password] if password else []) + [out, *self.contents]
        subprocess.run(args, cwd=self.src, check=True)
        return out

    def info_zip_streamed(self, name):
        # zip writing to a pipe cannot seek back: every entry gets a data
        # descriptor.
        out = self.work.file(f"zips/{name}.zip")
        with open(out, "wb") as f:
            p = subprocess.Popen(["zip", "-q", "-X", "-", *self.contents], cwd=self.src, stdout=subprocess.PIPE)
            shutil.copyfileobj(p.stdout, f)
            p.stdout.close()
            self.assertEqual(p.wait(), 0)
        return out

    def python_zip(self, name, compression, streamed=False):
        out = self.work.file(f"zips/{name}.zip")
        with open(out, "wb") as raw:
            target = Unseekable(raw) if streamed else raw
            with zipfile.ZipFile(target, "w", compression=compression) as z:
                for entry, data in self.contents.items():
                    if streamed:
                        with z.open(entry, "w") as w:
                            w.write(data)
                    else:
                        z.writestr(entry, data)
        return out

    def variants(self, path):
        """The archive as is, behind 100 arbitrary bytes (offsets count
        from the ZIP data) and behind a package header that its offsets
        count (adjusted with zip -A)."""
        with open(path, "rb") as f:
            data = f.read()
        junk = self.work.file(os.path.basename(path) + ".junk", bytes(range(100)))
        with open(junk, "ab") as f:
            f.write(data)
        forms = {"as is": path, "leading bytes": junk}
        header = self.work.file(os.path.basename(path) + ".zel", b"(ZEL V06.11)" + data)
        # zip -A cannot adjust archives with 64-bit end records.
        if run(["zip", "-A", "-q", header])[0] == 0:
            forms["header counted"] = header
        return forms

    def check_reads_back(self, path, password=None, names=None):
        for form, variant in self.variants(path).items():
            for name in names or self.contents:
                with self.subTest(archive=os.path.basename(path), form=form, entry=name):
                    args = ["cat"] + (["--password", password] if password else []) + [variant, name]
                    rc, out, err = tool(*args)
                    self.assertEqual(rc, 0, err)
                    # The entry "-" holds b.bin, read from standard input.
                    self.assertEqual(out, self.contents.get(name, self.contents["b.bin"]))

    def test_info_zip_deflated_and_stored(self):
        self.check_reads_back(self.info_zip("deflated", "-6"))
        self.check_reads_back(self.info_zip("best", "-9"))
        self.check_reads_back(self.info_zip("stored", "-0"))

    def test_info_zip_with_data_descriptors(self):
        path = self.info_zip("descriptors", "-fd")
        with zipfile.ZipFile(path) as z:
            self.assertTrue(all(i.flag_bits & 8 for i in z.infolist()))
        self.check_reads_back(path)
        self.check_reads_back(self.info_zip_streamed("streamed"))

    def test_info_zip_from_standard_input(self):
        out = self.work.file("zips/stdin.zip")
        with open(os.path.join(self.src, "b.bin"), "rb") as f:
            subprocess.run(["zip", "-q", "-X", out, "-"], stdin=f, check=True)
        self.check_reads_back(out, names=["-"])

    def test_info_zip_encrypted(self):
        for level in ("-6", "-0"):
            path = self.info_zip("encrypted" + level, level, password=PASSWORD)
            self.check_reads_back(path, password=PASSWORD)
            for wrong in ("", "S3cret"):
                rc, out, err = tool("cat", "--password", wrong, path, "b.bin")
                self.assertEqual(rc, 1, f"{level} {wrong!r} read {len(out)} bytes")
                self.assertIn("Bad password provided", err)

    def test_python_zipfile(self):
        self.check_reads_back(self.python_zip("py-deflated", zipfile.ZIP_DEFLATED))
        self.check_reads_back(self.python_zip("py-stored", zipfile.ZIP_STORED))
        self.check_reads_back(self.python_zip("py-streamed", zipfile.ZIP_DEFLATED, streamed=True))

    def test_damaged_entry_is_reported(self):
        path = self.info_zip("damaged", "-0")
        with open(path, "r+b") as f:
            data = f.read()
            at = data.index(self.contents["a.txt"][:20]) + 5
            f.seek(at)
            f.write(b"X")
        rc, out, err = tool("cat", path, "a.txt")
        self.assertEqual(rc, 1)
        self.assertIn("CRC-32 mismatch", err)


if __name__ == "__main__":
    unittest.main(verbosity=2)
