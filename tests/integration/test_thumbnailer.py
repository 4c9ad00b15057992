"""zel-thumbnailer as the desktop runs it: installed into a staging prefix,
called the way its .thumbnailer entry says, and inside the bubblewrap
sandbox that GNOME runs thumbnailers in."""

import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

from PIL import Image

sys.path.insert(0, os.path.dirname(__file__))
from hostile_packages import write_hostile_set  # noqa: E402
from thumbnail_packages import image_bytes, write_package  # noqa: E402

BUILD = os.environ["ZEL_BUILD_DIR"]
PREFIX = "/usr/local"  # the staged tree is mounted here inside the sandbox
SANDBOX_INPUT = "/tmp/gnome-desktop-file-to-thumbnail.zel"


def png_header(path):
    """Bit depth, colour type and interlace method from the IHDR chunk."""
    with open(path, "rb") as f:
        head = f.read(33)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR"
    _w, _h, depth, colour, _c, _f, interlace = struct.unpack(">IIBBBBB", head[16:29])
    return depth, colour, interlace


class ThumbnailerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="zel-thumbnailer-")
        cls.stage = os.path.join(cls.dir, "stage")
        env = dict(os.environ, DESTDIR=cls.stage)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", PREFIX], check=True, env=env,
                       capture_output=True, timeout=120)
        cls.root = cls.stage + PREFIX
        cls.picture = Image.new("RGB", (200, 100), (20, 120, 220))
        for x in range(100):
            cls.picture.putpixel((x, 50), (255, 0, 0))
        cls.package = os.path.join(cls.dir, "good.zel")
        write_package(cls.package, [("a", ["a\\t.png"])], {"a\\t.png": image_bytes(cls.picture, "PNG")})
        cls.empty = os.path.join(cls.dir, "none.zel")
        write_package(cls.empty, [("a", [])], {})

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def entry(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(os.path.join(self.root, "share", "thumbnailers", "zel.thumbnailer"))
        return parser["Thumbnailer Entry"]

    def exec_line(self, size, infile, outfile, staged=False):
        """The entry's command; with `staged`, its program is taken from the
        staging tree instead of the prefix it names."""
        args = self.entry()["Exec"].split()
        if staged and args[0].startswith(PREFIX + "/"):
            args[0] = self.root + args[0][len(PREFIX):]
        return [{"%s": str(size), "%i": infile, "%o": outfile}.get(a, a) for a in args]

    def test_installs_tools_module_resources_and_desktop_files(self):
        for relative in ("bin/zel", "bin/zel-thumbnailer", "lib/ZELShellExtension.so",
                         "share/zel/ZELShellExtensionRes.txt", "share/thumbnailers/zel.thumbnailer",
                         "share/mime/packages/zel.xml"):
            self.assertTrue(os.path.exists(os.path.join(self.root, relative)), relative)
        # The KDE plugin, where this build made it, goes into Qt's plugin
        # folder under the prefix.
        kde_plugin = os.path.join("lib", "qt5", "plugins", "kf5", "thumbcreator", "zelthumbnail.so")
        if os.path.exists(os.path.join(BUILD, kde_plugin)):
            self.assertTrue(os.path.exists(os.path.join(self.root, kde_plugin)), kde_plugin)
        entry = self.entry()
        # Named by the absolute path it is installed to, not by DESTDIR's.
        self.assertEqual(entry["TryExec"], PREFIX + "/bin/zel-thumbnailer")
        self.assertEqual(entry["Exec"], PREFIX + "/bin/zel-thumbnailer -s %s %i %o")
        self.assertIn("application/x-zel", entry["MimeType"].split(";"))

        ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
        mime = ET.parse(os.path.join(self.root, "share", "mime", "packages", "zel.xml")).getroot()
        kind = mime.find("m:mime-type", ns)
        self.assertEqual(kind.get("type"), "application/x-zel")
        self.assertEqual(kind.find("m:glob", ns).get("pattern"), "*.zel")
        match = kind.find("m:magic/m:match", ns)
        self.assertEqual((match.get("type"), match.get("value"), match.get("offset")), ("string", "(ZEL V", "0"))

    def run_staged(self, size, infile, outfile):
        env = {"PATH": os.path.join(self.root, "bin") + ":/usr/bin:/bin", "TMPDIR": self.dir}
        return subprocess.run(self.exec_line(size, infile, outfile, staged=True), capture_output=True, text=True, env=env,
                              timeout=60)

    def assert_thumbnail(self, path, size):
        with Image.open(path) as im:
            self.assertEqual(im.size, (size, size // 2), "fitted, without margins")
            self.assertEqual(png_header(path)[0], 8)
            self.assertEqual(png_header(path)[2], 0, "not interlaced")
            rgb = im.convert("RGB")
            self.assertEqual(rgb.getpixel((size - 1, 0)), (20, 120, 220))
            # Pixels averaged as Pillow's box filter does: the thin red
            # half-row stays visible instead of being dropped or kept whole.
            want = self.picture.resize(im.size, Image.BOX)
            worst = max(abs(a - b) for p, q in zip(rgb.getdata(), want.getdata()) for a, b in zip(p, q))
            self.assertLessEqual(worst, 2)
            self.assertNotEqual(rgb.getpixel((0, size // 4)), (20, 120, 220))

    def test_runs_as_its_entry_says(self):
        for size in (128, 256):
            with self.subTest(size=size):
                out = os.path.join(self.dir, f"out{size}.png")
                r = self.run_staged(size, self.package, out)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assert_thumbnail(out, size)
        out = os.path.join(self.dir, "none.png")
        r = self.run_staged(128, self.empty, out)
        self.assertEqual(r.returncode, 1)
        self.assertIn("no usable thumbnail", r.stderr)
        self.assertFalse(os.path.exists(out))

    def test_writes_into_the_output_file_its_caller_holds_open(self):
        # As tumbler does: make OUTPUT, keep it open, read the picture back
        # through that handle once the thumbnailer is done.
        out = os.path.join(self.dir, "held.png")
        with open(out, "wb") as f:
            f.write(b"old contents, longer than nothing" * 100)
        with open(out, "rb") as held:
            before = os.fstat(held.fileno()).st_ino
            r = self.run_staged(128, self.package, out)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(os.stat(out).st_ino, before, "the same file, not a new one renamed over it")
            with Image.open(held) as im:
                self.assertEqual(im.size, (128, 64))
        with open(out, "rb") as f:
            self.assertTrue(f.read().endswith(b"IEND\xaeB`\x82"), "truncated: nothing old after the picture")
        self.assertEqual([f for f in os.listdir(self.dir) if f.startswith("zel-thumbnailer-")], [])

    def test_writes_into_the_callers_output_file(self):
        # The caller made OUTPUT (a desktop makes its own temporary file):
        # the thumbnail goes into that very file, which is truncated first.
        out = os.path.join(self.dir, "given.png")
        with open(out, "wb") as f:
            f.write(b"x" * 100000)
        os.chmod(out, 0o640)
        inode = os.stat(out).st_ino
        r = self.run_staged(128, self.package, out)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(os.stat(out).st_ino, inode)
        self.assertEqual(os.stat(out).st_mode & 0o777, 0o640)
        self.assert_thumbnail(out, 128)
        self.assertEqual([f for f in os.listdir(self.dir) if f.startswith("given")], ["given.png"])
        r = self.run_staged(128, self.package, os.path.join(self.dir, "no", "such", "out.png"))
        self.assertEqual(r.returncode, 1)
        self.assertIn("No such file or directory", r.stderr)

    def test_hostile_inputs_exit_cleanly_and_quickly(self):
        hostile = os.path.join(self.dir, "hostile")
        os.makedirs(hostile, exist_ok=True)
        for name, path in write_hostile_set(hostile, image_bytes(self.picture, "PNG")).items():
            with self.subTest(name):
                out = os.path.join(hostile, name + ".png")
                start = time.monotonic()
                r = self.run_staged(128, path, out)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertLess(time.monotonic() - start, 5)
                self.assertFalse(os.path.exists(out))
                self.assertEqual([f for f in os.listdir(self.dir) if f.startswith(("TempZEL", "IMG"))], [])

    def sandbox(self, *args, out_dir, infile):
        """Runs in a GNOME-style sandbox: /usr read-only, the staged tree over
        /usr/local, no home, only /tmp writable, no network."""
        return subprocess.run(
            ["bwrap", "--ro-bind", "/usr", "/usr", "--ro-bind", self.root, PREFIX,
             "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64", "/lib64", "--symlink", "usr/bin", "/bin",
             "--proc", "/proc", "--dev", "/dev", "--bind", out_dir, "/tmp", "--ro-bind", infile, SANDBOX_INPUT,
             "--unshare-all", "--die-with-parent", "--clearenv", "--setenv", "PATH", PREFIX + "/bin:/usr/bin",
             "--chdir", "/", *args],
            capture_output=True, text=True, timeout=60)

    def test_works_inside_the_desktop_sandbox(self):
        probe = subprocess.run(["bwrap", "--ro-bind", "/usr", "/usr", "--symlink", "usr/lib", "/lib",
                                "--symlink", "usr/lib64", "/lib64",
                                "--unshare-all", "/usr/bin/true"], capture_output=True)
        if probe.returncode != 0:
            self.skipTest("bubblewrap cannot make a sandbox here: " + probe.stderr.decode(errors="replace"))
        for infile, expected in ((self.package, 0), (self.empty, 1)):
            with self.subTest(infile=os.path.basename(infile)):
                out_dir = tempfile.mkdtemp(dir=self.dir)
                r = self.sandbox(*self.exec_line(256, SANDBOX_INPUT, "/tmp/out.png"), out_dir=out_dir,
                                 infile=infile)
                self.assertEqual(r.returncode, expected, r.stderr)
                out = os.path.join(out_dir, "out.png")
                if expected == 0:
                    self.assert_thumbnail(out, 256)
                else:
                    self.assertFalse(os.path.exists(out))
                left = [f for f in os.listdir(out_dir) if f not in ("out.png", os.path.basename(SANDBOX_INPUT))]
                self.assertEqual(left, [], "nothing is left in /tmp")


if __name__ == "__main__":
    unittest.main(verbosity=2)
