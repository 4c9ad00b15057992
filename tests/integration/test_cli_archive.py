"""zel list, zel test and zel extract against independent readers and
writers of archives: list agrees with Python's zipfile on archives written
by Info-ZIP and by zel merge; test passes good packages and names the entry
of a flipped data byte; extract picks the entry stored under the exact name
and writes nothing outside its folder for a hostile archive."""

import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
import test_merge_packages as merging  # noqa: E402

ZEL = os.path.abspath(os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel"))
MANIFEST = ('<zel:Manifest xmlns:zel="ZEL-Manifest:6.11" version="6.11" objectId="PKG">'
            '<zel:Sections/></zel:Manifest>')


def package_bytes(entries, header=b"(ZEL V06.11)"):
    """entries: (ZipInfo or name, bytes)."""
    data = io.BytesIO()
    data.write(header)
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        for info, content in entries:
            z.writestr(info, content)
    return data.getvalue()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Archive(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-archive-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def zel(self, *args):
        return subprocess.run([ZEL] + list(args), capture_output=True, timeout=60)

    def assert_list_agrees(self, path):
        r = self.zel("list", "--json", path)
        self.assertEqual(r.returncode, 0, r.stderr)
        listed = json.loads(r.stdout)["entries"]
        with zipfile.ZipFile(path) as z:
            infos = z.infolist()
        self.assertEqual(len(listed), len(infos))
        for got, info in zip(listed, infos):
            self.assertEqual(got["name"], info.filename)
            self.assertEqual(got["size"], info.file_size)
            self.assertEqual(got["compressedSize"], info.compress_size)
            self.assertEqual(got["method"], info.compress_type)
            self.assertEqual(got["crc32"], info.CRC)
            self.assertEqual(got["time"], "%04d-%02d-%02d %02d:%02d:%02d" % info.date_time)
        return listed

    def test_list_agrees_with_zipfile_on_info_zip_and_merged_archives(self):
        tree = os.path.join(self.dir, "tree")
        os.makedirs(os.path.join(tree, "Sheet_1"))
        write(os.path.join(tree, "manifest.xml"), MANIFEST.encode())
        write(os.path.join(tree, "Sheet_1", "big.bin"), bytes(range(256)) * 400)
        write(os.path.join(tree, "Sheet_1", "noise.bin"), os.urandom(3000))
        write(os.path.join(tree, "empty.txt"), b"")
        infozip = os.path.join(self.dir, "infozip.zip")
        subprocess.run(["zip", "-q", "-r", "-X", infozip, "."], cwd=tree, check=True)
        methods = {e["name"]: e["methodName"] for e in self.assert_list_agrees(infozip)}
        self.assertEqual(methods["Sheet_1/big.bin"], "deflated")
        self.assertEqual(methods["empty.txt"], "stored")

        source = os.path.join(self.dir, "in.zel")
        merging.first_input(source)
        merged = os.path.join(self.dir, "merged.zel")
        r = self.zel("merge", "--quiet", "-o", merged, source)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("manifest.xml", [e["name"] for e in self.assert_list_agrees(merged)])

        text = self.zel("list", merged)
        self.assertEqual(text.returncode, 0)
        self.assertIn(b" manifest.xml\n", text.stdout)

    def test_test_passes_good_packages_and_names_a_damaged_entry(self):
        source = os.path.join(self.dir, "in.zel")
        merging.first_input(source)
        merged = os.path.join(self.dir, "merged.zel")
        self.assertEqual(self.zel("merge", "--quiet", "-o", merged, source).returncode, 0)
        for good in (source, merged):
            with self.subTest(good=good):
                r = self.zel("test", good)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, b"")

        # Flip one data byte of a stored entry in the middle of the archive.
        entries = [("manifest.xml", MANIFEST.encode())]
        stored = zipfile.ZipInfo("Sheet_1\\data.bin")
        stored.compress_type = zipfile.ZIP_STORED
        entries += [(stored, b"0123456789" * 50), ("last.txt", b"tail")]
        data = bytearray(package_bytes(entries))
        at = bytes(data).index(b"0123456789") + 7
        data[at] ^= 0x01
        bad = os.path.join(self.dir, "bad.zel")
        write(bad, data)
        r = self.zel("test", bad)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"bad.zel", r.stderr)
        self.assertIn(b"'Sheet_1\\data.bin'", r.stderr)
        self.assertIn(b"CRC", r.stderr)
        self.assertEqual(subprocess.run(["unzip", "-tqq", bad], capture_output=True).returncode != 0, True)

        # A manifest that stops early is found too.
        cut = os.path.join(self.dir, "cut.zel")
        write(cut, package_bytes([("manifest.xml", MANIFEST[:60].encode())]))
        r = self.zel("test", cut)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"manifest.xml", r.stderr)

    def test_lookup_prefers_the_exact_name_and_refuses_ambiguity(self):
        path = os.path.join(self.dir, "two.zel")
        write(path, package_bytes([("manifest.xml", MANIFEST.encode()), ("x/y.txt", b"slash"),
                                   ("x\\y.txt", b"backslash")]))
        for name, expected in (("x\\y.txt", b"backslash"), ("x/y.txt", b"slash")):
            with self.subTest(name=name):
                r = self.zel("extract", path, name)
                self.assertEqual((r.returncode, r.stdout), (0, expected), r.stderr)
        r = self.zel("extract", path, "X/Y.TXT")
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"matches both", r.stderr)
        r = self.zel("extract", path, "nothere.txt")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr.decode(), "zel: %s: no entry 'nothere.txt' in %s\n" % (path, path))

    def test_extract_into_a_folder_writes_nothing_outside_it(self):
        link = zipfile.ZipInfo("evil_link")
        link.create_system = 3
        link.external_attr = (0o120777 << 16)
        hostile = [
            ("manifest.xml", MANIFEST.encode()),
            ("Sheet_1\\thumb.png", b"picture"),
            ("folder/inner.txt", b"inner"),
            ("../x", b"climbs"),
            ("/abs", b"absolute"),
            ("a\\..\\..\\b", b"climbs by backslash"),
            (link, b"../../outside"),
            ("through/escape.txt", b"through a planted link"),
        ]
        archive = os.path.join(self.dir, "hostile.zel")
        write(archive, package_bytes(hostile))
        root = os.path.join(self.dir, "box")
        target = os.path.join(root, "DIR")
        os.makedirs(target)
        outside = os.path.join(root, "outside")
        os.mkdir(outside)
        os.symlink(outside, os.path.join(target, "through"))
        before = sorted(os.listdir(self.dir))

        r = self.zel("extract", archive, "-d", target)
        self.assertEqual(r.returncode, 1)
        for name in (b"'../x'", b"'/abs'", b"'a\\..\\..\\b'", b"'evil_link'", b"'through'"):
            self.assertIn(name, r.stderr)
        self.assertEqual(os.listdir(outside), [])
        self.assertEqual(sorted(os.listdir(self.dir)), before)
        self.assertEqual(sorted(os.listdir(root)), ["DIR", "outside"])
        self.assertEqual(read(os.path.join(target, "Sheet_1", "thumb.png")), b"picture")
        self.assertEqual(read(os.path.join(target, "folder", "inner.txt")), b"inner")
        self.assertEqual(read(os.path.join(target, "manifest.xml")), MANIFEST.encode())
        self.assertFalse(os.path.lexists(os.path.join(target, "evil_link")))
        for dirpath, _, files in os.walk(target):
            self.assertFalse([f for f in files if "zel-partial" in f], dirpath)

        # Patterns select by stored name; a pattern that matches nothing fails.
        picked = os.path.join(self.dir, "picked")
        r = self.zel("extract", archive, "-d", picked, "Sheet_1*", "*.xml")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(os.listdir(picked)), ["Sheet_1", "manifest.xml"])
        r = self.zel("extract", archive, "-d", picked, "*.nothing")
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"no entry matches '*.nothing'", r.stderr)

        # An entry that would land on the package itself is refused.
        inside = os.path.join(self.dir, "inside")
        os.mkdir(inside)
        self_named = os.path.join(inside, "self.zel")
        write(self_named, package_bytes([("manifest.xml", MANIFEST.encode()), ("self.zel", b"replaced")]))
        before = read(self_named)
        r = self.zel("extract", self_named, "-d", inside)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"nothing was written", r.stderr)
        self.assertEqual(read(self_named), before)

        # No folder is made for a package that cannot be read.
        never = os.path.join(self.dir, "never")
        r = self.zel("extract", os.path.join(self.dir, "missing.zel"), "-d", never)
        self.assertEqual(r.returncode, 1)
        self.assertFalse(os.path.exists(never))


if __name__ == "__main__":
    unittest.main()
