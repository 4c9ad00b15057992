"""Our installed thumbnailer entry as the desktops' own thumbnail services
use it: XFCE's tumblerd over D-Bus (in a private session bus), and GNOME's
thumbnail factory, which runs the thumbnailer in its bubblewrap sandbox.

Run with --tumbler-client or --gnome-client, this file is the client that
the tests start inside the session bus or the private mount namespace."""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

TUMBLERD = "/usr/lib/x86_64-linux-gnu/tumbler-1/tumblerd"
THUMBNAILER1 = "org.freedesktop.thumbnails.Thumbnailer1"
SYSTEM_PYTHON = "/usr/bin/python3"  # the one that has Debian's gi
MIME = "application/x-zel"


def tumbler_client(flavor, uris):
    """Starts tumblerd on this session bus, queues `uris` and prints the
    signals it answers with, as JSON, until it says the request finished."""
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    events = []
    loop = GLib.MainLoop()

    def on_signal(_conn, _sender, _path, _iface, name, params):
        events.append([name] + list(params.unpack()))
        if name == "Finished":
            loop.quit()

    bus.signal_subscribe(None, THUMBNAILER1, None, "/org/freedesktop/thumbnails/Thumbnailer1", None, 0, on_signal)
    daemon = subprocess.Popen([TUMBLERD])
    try:
        for _ in range(200):
            owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", (THUMBNAILER1,)), None, 0, -1, None)
            if owned.unpack()[0]:
                break
            time.sleep(0.05)
        reply = bus.call_sync(THUMBNAILER1, "/org/freedesktop/thumbnails/Thumbnailer1", THUMBNAILER1, "Queue",
                              GLib.Variant("(asasssu)", (uris, [MIME] * len(uris), flavor, "default", 0)),
                              None, 0, -1, None)
        events.append(["Queued", reply.unpack()[0]])
        GLib.timeout_add_seconds(30, loop.quit)
        loop.run()
    finally:
        daemon.terminate()
        daemon.wait()
    print(json.dumps(events))


def gnome_client(size, pairs):
    """Asks GNOME's thumbnail factory for each (uri, output) and prints, as
    JSON, the error message per uri, or null where it wrote the picture."""
    import gi

    gi.require_version("GnomeDesktop", "3.0")
    from gi.repository import GnomeDesktop

    kind = GnomeDesktop.DesktopThumbnailSize.LARGE if size == 256 else GnomeDesktop.DesktopThumbnailSize.NORMAL
    factory = GnomeDesktop.DesktopThumbnailFactory.new(kind)
    answers = {}
    for uri, out in pairs:
        try:
            factory.generate_thumbnail(uri, MIME).savev(out, "png", [], [])
            answers[uri] = None
        except Exception as e:  # GLib.Error: the thumbnailer failed
            answers[uri] = str(e)
    print(json.dumps(answers))


if __name__ == "__main__" and len(sys.argv) > 1 and sys.argv[1] == "--tumbler-client":
    tumbler_client(sys.argv[2], sys.argv[3:])
    sys.exit(0)
if __name__ == "__main__" and len(sys.argv) > 1 and sys.argv[1] == "--gnome-client":
    gnome_client(int(sys.argv[2]), list(zip(sys.argv[3::2], sys.argv[4::2])))
    sys.exit(0)

from PIL import Image  # noqa: E402

sys.path.insert(0, os.path.dirname(__file__))
from thumbnail_packages import image_bytes, write_package  # noqa: E402

BUILD = os.environ["ZEL_BUILD_DIR"]
HERE = os.path.abspath(__file__)


def pattern(width, height):
    image = Image.new("RGB", (width, height))
    image.putdata([(x * 255 // width, y * 255 // height, (x * 7 + y * 13) & 255)
                   for y in range(height) for x in range(width)])
    return image


def make_inputs(folder):
    """Two packages (a wide and a tall picture) and a non-package, by path."""
    packages = []
    for name, size in (("wide", (300, 120)), ("tall", (90, 240))):
        path = os.path.join(folder, name + ".zel")
        write_package(path, [("a", ["a\\t.png"])], {"a\\t.png": image_bytes(pattern(*size), "PNG")})
        packages.append(path)
    other = os.path.join(folder, "text.zel")
    with open(other, "w") as f:
        f.write("not a package\n")
    return packages, other


def uri(path):
    return "file://" + path


def thumbnailer_pixels(program, package, size, folder):
    out = os.path.join(folder, f"expected-{os.path.basename(package)}-{size}.png")
    subprocess.run([program, "-s", str(size), package, out], check=True, timeout=60)
    with Image.open(out) as im:
        return im.size, list(im.convert("RGB").getdata())


def pixels(path):
    with Image.open(path) as im:
        return im.size, list(im.convert("RGB").getdata())


class TumblerTest(unittest.TestCase):
    """tumblerd takes our entry from XDG_DATA_DIRS and runs the program it
    names; the prefix's bin is never on PATH here."""

    @classmethod
    def setUpClass(cls):
        for tool in (TUMBLERD, shutil.which("dbus-run-session")):
            if not tool or not os.path.exists(tool):
                raise unittest.SkipTest("tumbler or dbus-run-session is not installed")
        cls.dir = tempfile.mkdtemp(prefix="zel-tumbler-")
        cls.prefix = os.path.join(cls.dir, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True, capture_output=True,
                       timeout=120)
        cls.packages, cls.other = make_inputs(cls.dir)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def queue(self, flavor, paths, path_variable):
        cache = tempfile.mkdtemp(dir=self.dir, prefix="cache-")
        scratch = tempfile.mkdtemp(dir=self.dir, prefix="tmp-")
        env = {"PATH": path_variable, "HOME": self.dir, "TMPDIR": scratch, "XDG_CACHE_HOME": cache,
               "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
               "XDG_DATA_DIRS": os.path.join(self.prefix, "share") + ":/usr/share"}
        r = subprocess.run(["dbus-run-session", "--", SYSTEM_PYTHON, HERE, "--tumbler-client", flavor,
                            *[uri(p) for p in paths]], capture_output=True, text=True, env=env, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(os.listdir(scratch), [], "nothing is left in TMPDIR")
        return json.loads(r.stdout.strip().splitlines()[-1]), cache

    def test_queue_answers_ready_with_cached_pictures_and_error_for_a_non_package(self):
        self.assertNotIn(os.path.join(self.prefix, "bin"), os.environ.get("PATH", "").split(":"))
        for flavor, size in (("normal", 128), ("large", 256)):
            with self.subTest(flavor=flavor):
                events, cache = self.queue(flavor, self.packages + [self.other], "/usr/bin:/bin")
                names = [e[0] for e in events]
                self.assertEqual(names[-1], "Finished", events)
                ready = [u for e in events if e[0] == "Ready" for u in e[2]]
                failed = [u for e in events if e[0] == "Error" for u in e[2]]
                self.assertEqual(sorted(ready), sorted(uri(p) for p in self.packages), events)
                self.assertEqual(failed, [uri(self.other)], events)
                for package in self.packages:
                    name = hashlib.md5(uri(package).encode()).hexdigest() + ".png"
                    cached = os.path.join(cache, "thumbnails", flavor, name)
                    with Image.open(cached) as im:
                        self.assertEqual(im.info.get("Thumb::URI"), uri(package))
                        # tumbler writes the time with its fraction.
                        mtime = float(im.info.get("Thumb::MTime", "nan"))
                        self.assertEqual(int(mtime), int(os.stat(package).st_mtime))
                    expected = thumbnailer_pixels(os.path.join(self.prefix, "bin", "zel-thumbnailer"), package,
                                                  size, self.dir)
                    self.assertEqual(pixels(cached), expected, package)
                self.assertFalse(os.path.exists(os.path.join(cache, "thumbnails", flavor,
                                                             hashlib.md5(uri(self.other).encode()).hexdigest()
                                                             + ".png")))


class GnomeFactoryTest(unittest.TestCase):
    """GNOME's thumbnail factory runs the thumbnailer in a sandbox that shows
    the system tree (/usr, so /usr/local too) and a private /tmp. The
    /usr/local install happens in a private mount namespace, on a tmpfs over
    /usr/local: the machine's own /usr/local is never touched."""

    @classmethod
    def setUpClass(cls):
        probe = subprocess.run([SYSTEM_PYTHON, "-c", "import gi; gi.require_version('GnomeDesktop', '3.0'); "
                                "from gi.repository import GnomeDesktop"], capture_output=True)
        if probe.returncode != 0:
            raise unittest.SkipTest("GNOME's thumbnail factory (gir1.2-gnomedesktop-3.0) is not installed")
        probe = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                                "mount -t tmpfs tmpfs /usr/local && bwrap --ro-bind /usr /usr --symlink usr/lib /lib "
                                "--symlink usr/lib64 /lib64 --unshare-all /usr/bin/true"], capture_output=True)
        if probe.returncode != 0:
            raise unittest.SkipTest("no private mount namespace or sandbox here: " + probe.stderr.decode())
        cls.dir = tempfile.mkdtemp(prefix="zel-gnome-")
        cls.stage = os.path.join(cls.dir, "stage")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", "/usr/local"], check=True, capture_output=True,
                       env=dict(os.environ, DESTDIR=cls.stage), timeout=120)
        cls.elsewhere = os.path.join(cls.dir, "elsewhere")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.elsewhere], check=True, capture_output=True,
                       timeout=120)
        cls.packages, cls.other = make_inputs(cls.dir)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def generate(self, size, paths, data_dirs, in_usr_local):
        outs = [os.path.join(self.dir, f"gnome-{size}-{os.path.basename(p)}.png") for p in paths]
        client = [SYSTEM_PYTHON, HERE, "--gnome-client", str(size)]
        for p, o in zip(paths, outs):
            client += [uri(p), o]
        # No TMPDIR: the factory passes it into the sandbox, where a folder
        # of ours would not exist; there the sandbox's /tmp is the caller's.
        # LeakSanitizer, in sanitized builds, needs ptrace, which the
        # sandbox's seccomp filter forbids.
        env = {"PATH": "/usr/bin:/bin", "HOME": self.dir, "XDG_DATA_DIRS": data_dirs,
               "XDG_CACHE_HOME": os.path.join(self.dir, "cache"), "ASAN_OPTIONS": "detect_leaks=0"}
        if in_usr_local:
            # $0 is the staged /usr/local; the rest is the client.
            script = 'mount -t tmpfs tmpfs /usr/local && cp -a "$0"/. /usr/local/ && exec "$@"'
            command = ["unshare", "-m", "--propagation", "private", "sh", "-c", script,
                       os.path.join(self.stage, "usr", "local"), *client]
        else:
            command = client
        r = subprocess.run(command, capture_output=True, text=True, env=env, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        return json.loads(r.stdout.strip().splitlines()[-1]), outs

    def test_gives_the_thumbnailers_pixels_from_a_usr_local_install(self):
        program = os.path.join(BUILD, "bin", "zel-thumbnailer")
        for size in (128, 256):
            with self.subTest(size=size):
                answers, outs = self.generate(size, self.packages + [self.other], "/usr/local/share:/usr/share",
                                              True)
                for package, out in zip(self.packages, outs):
                    self.assertIsNone(answers[uri(package)])
                    self.assertEqual(pixels(out), thumbnailer_pixels(program, package, size, self.dir))
                self.assertIsNotNone(answers[uri(self.other)])

    def test_a_prefix_outside_the_system_tree_is_hidden_by_the_sandbox(self):
        answers, _ = self.generate(128, self.packages[:1], os.path.join(self.elsewhere, "share") + ":/usr/share",
                                   False)
        self.assertIsNotNone(answers[uri(self.packages[0])], "the sandbox shows only the system tree")


if __name__ == "__main__":
    unittest.main(verbosity=2)
