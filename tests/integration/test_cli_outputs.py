"""Every writing command treats what stands at its output path soundly: a
character device or a FIFO gets the bytes written into it (and a failed
write there is an error), a symbolic link is written through, a directory
is refused, an input is never its own output, and an interrupted command
leaves no partial file. Devices are made with mknod in a temporary folder
(as root only), never the system's."""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

from PIL import Image

sys.path.insert(0, os.path.dirname(__file__))
from thumbnail_packages import image_bytes, write_package  # noqa: E402
import test_merge_packages as merging  # noqa: E402

BIN = os.environ.get("ZEL_BIN", "build/bin")
ZEL = os.path.abspath(os.path.join(BIN, "zel"))
THUMBNAILER = os.path.abspath(os.path.join(BIN, "zel-thumbnailer"))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def leftovers(folder):
    return [f for f in os.listdir(folder) if "zel-partial" in f or f.endswith(".tmp")]


class Outputs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-outputs-")
        self.picture = os.path.join(self.dir, "in.png")
        Image.new("RGB", (16, 12), (200, 40, 10)).save(self.picture)
        self.package = os.path.join(self.dir, "p.zel")
        write_package(self.package, [("a", ["a\\t.png"])],
                      {"a\\t.png": image_bytes(Image.open(self.picture), "PNG")})
        self.mergeable = os.path.join(self.dir, "m.zel")
        merging.first_input(self.mergeable)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def commands(self, output):
        """Each writing command, writing to `output`; the extension of the
        output decides the format where a command needs one."""
        return {
            "extract": [ZEL, "extract", self.package, "manifest.xml", "-o", output],
            "thumbnail": [ZEL, "thumbnail", self.package, output + ".png"],
            "convert": [ZEL, "image", "convert", self.picture, output + ".bmp"],
            "merge": [ZEL, "merge", "--quiet", "-o", output + ".zel", self.mergeable],
            "thumbnailer": [THUMBNAILER, "-s", "32", self.package, output + ".png"],
        }

    def run_tool(self, args, **kw):
        return subprocess.run(args, capture_output=True, timeout=120, **kw)

    def make_device(self, path, minor):
        try:
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, minor))
        except PermissionError:
            self.skipTest("device nodes need root")

    def test_a_character_device_is_written_into_and_stays_a_device(self):
        for name in self.commands("x"):
            with self.subTest(name=name):
                target = os.path.join(self.dir, "null-" + name)
                args = self.commands(target)[name]
                self.make_device(args[-1] if name != "merge" else args[4], 3)
                r = self.run_tool(args)
                self.assertEqual(r.returncode, 0, r.stderr)
                written = args[4] if name == "merge" else args[-1]
                self.assertTrue(stat.S_ISCHR(os.lstat(written).st_mode), "the device was replaced")
                self.assertEqual(leftovers(self.dir), [])

    def test_a_device_named_without_extension_is_merged_into_as_named(self):
        null = os.path.join(self.dir, "null")
        self.make_device(null, 3)
        fifo = os.path.join(self.dir, "pipe")
        os.mkfifo(fifo)
        got = []
        reader = threading.Thread(target=lambda: got.append(read(fifo)), daemon=True)
        reader.start()
        for target in (null, fifo):
            r = self.run_tool([ZEL, "merge", "--quiet", "-o", target, self.mergeable])
            self.assertEqual(r.returncode, 0, r.stderr)
        reader.join(60)
        self.assertEqual(got[0][:6], b"(ZEL V")
        self.assertFalse(os.path.exists(null + ".zel"))
        self.assertFalse(os.path.exists(fifo + ".zel"))

    def test_a_full_device_is_a_reported_failure(self):
        for name in self.commands("x"):
            with self.subTest(name=name):
                target = os.path.join(self.dir, "full-" + name)
                args = self.commands(target)[name]
                written = args[4] if name == "merge" else args[-1]
                self.make_device(written, 7)
                r = self.run_tool(args)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn(b"disk full", r.stderr)
                self.assertIn(os.path.basename(written).encode(), r.stderr)
                self.assertTrue(stat.S_ISCHR(os.lstat(written).st_mode))

    def test_a_fifo_with_a_reader_gets_every_byte(self):
        for name in self.commands("x"):
            with self.subTest(name=name):
                target = os.path.join(self.dir, "fifo-" + name)
                args = self.commands(target)[name]
                written = args[4] if name == "merge" else args[-1]
                os.mkfifo(written)
                got = []
                reader = threading.Thread(target=lambda: got.append(read(written)), daemon=True)
                reader.start()
                r = self.run_tool(args)
                reader.join(60)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertTrue(stat.S_ISFIFO(os.lstat(written).st_mode))
                data = got[0]
                if name == "extract":
                    with zipfile.ZipFile(self.package) as z:
                        self.assertEqual(data, z.read("manifest.xml"))
                elif name == "merge":
                    self.assertEqual(data[:6], b"(ZEL V")
                else:
                    self.assertGreater(len(data), 50)
                self.assertEqual(leftovers(self.dir), [])

    def test_a_link_is_written_through_and_a_directory_refused(self):
        for name in self.commands("x"):
            with self.subTest(name=name, kind="link"):
                target = os.path.join(self.dir, "link-" + name)
                args = self.commands(target)[name]
                written = args[4] if name == "merge" else args[-1]
                real = os.path.join(self.dir, "real-" + name + os.path.splitext(written)[1])
                write(real, b"old")
                os.symlink(os.path.basename(real), written)
                r = self.run_tool(args)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertTrue(os.path.islink(written))
                self.assertNotEqual(read(real), b"old")
            with self.subTest(name=name, kind="directory"):
                target = os.path.join(self.dir, "dir-" + name)
                args = self.commands(target)[name]
                written = args[4] if name == "merge" else args[-1]
                os.mkdir(written)
                r = self.run_tool(args)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn(b"is a directory", r.stderr)
                self.assertEqual(os.listdir(written), [])
        self.assertEqual(leftovers(self.dir), [])

    def test_an_input_is_never_its_own_output(self):
        alias = os.path.join(self.dir, "alias")
        cases = {
            "extract": ([ZEL, "extract", self.package, "manifest.xml", "-o", alias + ".zel"], self.package),
            "thumbnail": ([ZEL, "thumbnail", alias + ".png", alias + ".png"], None),
            "convert": ([ZEL, "image", "convert", self.picture, alias + ".png"], self.picture),
            "merge": ([ZEL, "merge", "-o", alias + ".zel", self.mergeable], self.mergeable),
        }
        for name, (args, victim) in cases.items():
            with self.subTest(name=name):
                for f in (alias + ".zel", alias + ".png"):
                    if os.path.lexists(f):
                        os.unlink(f)
                if victim is None:
                    # A package named like a picture, given as both.
                    shutil.copy(self.package, alias + ".png")
                    victim = alias + ".png"
                else:
                    os.symlink(victim, args[-1] if name != "merge" else args[3])
                before = read(victim)
                r = self.run_tool(args)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn(b"nothing was written", r.stderr)
                self.assertEqual(read(victim), before)


class Interrupted(unittest.TestCase):
    """SIGINT, SIGTERM or SIGHUP while a large output is being written: the
    partial file goes, the old output stays, and the command dies by that
    signal."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-interrupted-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def interrupt(self, args, output, sig):
        write(output, b"old")
        p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.time() + 60
        while not leftovers(self.dir) and p.poll() is None and time.time() < deadline:
            time.sleep(0.005)
        if p.poll() is not None:
            self.skipTest("finished before it could be interrupted")
        p.send_signal(sig)
        p.wait(60)
        self.assertEqual(p.returncode, -sig, p.stderr.read())
        p.stderr.close()
        self.assertEqual(leftovers(self.dir), [])
        self.assertEqual(read(output), b"old")

    def test_a_large_convert(self):
        big = os.path.join(self.dir, "big.bmp")
        Image.frombytes("RGB", (3000, 3000), os.urandom(3000 * 3000 * 3)).save(big)
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(sig=sig):
                out = os.path.join(self.dir, "out.png")
                self.interrupt([ZEL, "image", "convert", big, out], out, sig)

    def test_a_large_merge(self):
        package = os.path.join(self.dir, "big.zel")
        merging.first_input(package)
        with zipfile.ZipFile(package) as z:
            entries = [(i, z.read(i)) for i in z.namelist()]
        graphic = next(n for n, _ in entries if n.lower().endswith(".png") and "thumb" not in n.lower())
        entries = [(n, os.urandom(60 << 20) if n == graphic else d) for n, d in entries]
        merging.write_package(package, entries)
        out = os.path.join(self.dir, "out.zel")
        self.interrupt([ZEL, "merge", "--quiet", "-o", out, package], out, signal.SIGINT)


if __name__ == "__main__":
    unittest.main()
