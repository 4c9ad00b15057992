"""The Windows component under Wine, used through COM by host.exe as the
file manager uses it: registration with regsvr32, thumbnails compared
pixel for pixel with the Linux build's `zel thumbnail`, and the
component's interfaces. Needs the Wine prefix of the build folder
(tools/windows/wine-session.sh start) and the Linux build's tools."""

import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

SOURCE = os.environ["ZEL_SOURCE_DIR"]
BUILD = os.environ["ZEL_BUILD_DIR"]
LINUX_BIN = os.environ.get("ZEL_LINUX_BIN", os.path.join(SOURCE, "build", "bin"))
WINE_RUN = os.path.join(SOURCE, "tools", "windows", "wine-run.sh")
HOST = os.path.join(BUILD, "bin", "host.exe")
sys.path.insert(0, os.path.join(SOURCE, "tests", "integration"))
import thumbnail_packages  # noqa: E402
import test_merge_packages as merge_fixtures  # noqa: E402

CLASS_ID = "{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}"
BOXES = {"square": (64, 64), "tall": (40, 90), "wide": (90, 40)}


def windows_path(path):
    """The Wine name of a Unix path (drive Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine(*args, check=True):
    # Output goes through files, not pipes: a helper process that Wine
    # starts may hold a pipe open after the program has ended.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run([WINE_RUN, *args], stdout=out, stderr=err, timeout=120).returncode
        out.seek(0)
        err.seek(0)
        text = [f.read().decode("utf-8", "replace").replace("\r\n", "\n") for f in (out, err)]
        result = subprocess.CompletedProcess(args, code, *text)
    if check and result.returncode != 0:
        raise AssertionError("%s failed (%d): %s%s" % (args, result.returncode, result.stdout, result.stderr))
    return result


COMPONENT_FILES = ("ZELShellExtension.dll", "ZELShellExtensionRes.dll", "TessaFormatsRes.dll",
                   "ZELThumbnailWorker.exe")


def place_component(folder, names=COMPONENT_FILES):
    """Copies the component's files of the build into `folder` (made when
    missing) and answers the module's Windows path."""
    os.makedirs(folder, exist_ok=True)
    for name in names:
        shutil.copy(os.path.join(BUILD, "bin", name), folder)
    return windows_path(os.path.join(folder, "ZELShellExtension.dll"))


def running_workers():
    """Processes of the thumbnail worker still running in this run's prefix
    (none should be); other prefixes' runs on the machine are not ours."""
    prefix = os.environ.get("ZEL_WINE_PREFIX", "").encode()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read()
            with open("/proc/%s/environ" % pid, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue  # ended meanwhile, or not ours to read
        if b"ZELThumbnailWorker" in command and (not prefix or b"WINEPREFIX=" + prefix in environment):
            found.append(command.replace(b"\0", b" ").decode("utf-8", "replace"))
    return found


def asymmetric_picture(width=48, height=30):
    """Four differently coloured quadrants and a gradient: a flipped row order
    or swapped channels change the pixels."""
    image = Image.new("RGB", (width, height))
    for y in range(height):
        for x in range(width):
            if y < height // 2:
                colour = (220, 30, 40) if x < width // 2 else (30, 200, 60)
            else:
                colour = (20, 40, 210) if x < width // 2 else (250, 240, 20)
            image.putpixel((x, y), tuple(min(255, c + (x * 3 + y) % 16) for c in colour))
    return image


def picture_bytes(fmt):
    image = asymmetric_picture()
    out = io.BytesIO()
    if fmt == "GIF":
        image.convert("P", palette=Image.ADAPTIVE, colors=64).save(out, "GIF")
    elif fmt == "JPEG":
        image.save(out, "JPEG", quality=95)
    else:
        image.save(out, fmt)
    return out.getvalue()


@unittest.skipUnless(os.path.exists(os.path.join(LINUX_BIN, "zel")), "the Linux build's zel is needed")
class WindowsHostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="zel-windows-", dir=BUILD)
        # The module's full path holds a space and a letter outside ASCII.
        cls.module = place_component(os.path.join(cls.dir, "Zel Prüfung ü"))
        wine("regsvr32", "/s", cls.module)
        cls.packages = {}
        for name, fmt in (("png", "PNG"), ("jfif", "JPEG"), ("bmp", "BMP"), ("tiff", "TIFF"), ("gif", "GIF")):
            path = os.path.join(cls.dir, name + ".zel")
            thumbnail_packages.write_package(path, [("s", ["t.img"])], {"t.img": picture_bytes(fmt)})
            cls.packages[name] = path
        none = os.path.join(cls.dir, "none.zel")
        thumbnail_packages.write_package(none, [("s", [])], {})
        cls.packages["none"] = none
        damaged = os.path.join(cls.dir, "damaged.zel")
        thumbnail_packages.write_package(damaged, [("s", ["t.img"])], {"t.img": picture_bytes("PNG")[:60]})
        cls.packages["damaged"] = damaged

    @classmethod
    def tearDownClass(cls):
        wine("regsvr32", "/u", "/s", cls.module, check=False)
        shutil.rmtree(cls.dir, ignore_errors=True)

    def registry(self):
        lines = wine(HOST, "registry").stdout.splitlines()
        return dict(line.split(" = ", 1) if " = " in line else (line.rsplit(": ", 1)[0], line.rsplit(": ", 1)[1])
                    for line in lines if " = " in line or ": " in line)

    def thumbnail(self, package, box, *options):
        out = os.path.join(self.dir, "out.ppm")
        result = wine(HOST, "thumbnail", windows_path(package), str(box[0]), str(box[1]), windows_path(out),
                      *options)
        self.assertIn(" 32\n", result.stdout)
        with Image.open(out) as image:
            return image.convert("RGB").copy()

    def linux_thumbnail(self, package, box):
        out = os.path.join(self.dir, "linux.png")
        # The bitmap the component gives: nearest pixel, margins left and top.
        subprocess.run([os.path.join(LINUX_BIN, "zel"), "thumbnail", "--component", "--size", "%dx%d" % box,
                        package, out], check=True, capture_output=True, timeout=60)
        with Image.open(out) as image:
            return image.convert("RGB").copy()

    def test_registration_writes_the_table(self):
        keys = self.registry()
        clsid = "CLSID\\" + CLASS_ID
        expected = {
            "ZELShellExtension.ZELShellExt.1": "ZELShellExt Class",
            "ZELShellExtension.ZELShellExt.1\\CLSID": CLASS_ID,
            "ZELShellExtension.ZELShellExt": "ZELShellExt Class",
            "ZELShellExtension.ZELShellExt\\CLSID": CLASS_ID,
            "ZELShellExtension.ZELShellExt\\CurVer": "ZELShellExtension.ZELShellExt.1",
            clsid: "ZELShellExt Class",
            clsid + "\\ProgID": "ZELShellExtension.ZELShellExt.1",
            clsid + "\\VersionIndependentProgID": "ZELShellExtension.ZELShellExt",
            clsid + "\\InprocServer32": self.module,
            clsid + "\\TypeLib": "{C2946E1D-7A35-4B08-8F6C-D15E0A93B2E7}",
            "*\\shellex\\ContextMenuHandlers\\Kestrane.ZEL.ContextMenu": CLASS_ID,
            ".zel\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}": CLASS_ID,
            "ThreadingModel": "Apartment",
        }
        for key, value in expected.items():
            self.assertEqual(keys.get(key), value, key)
        self.assertNotEqual(keys.get(clsid + "\\Programmable", "absent"), "absent")
        out = wine(HOST, "registry").stdout
        self.assertIn("LoadRegTypeLib 0x00000000", out)
        self.assertIn('library "ZELShellExtension 1.0 Type Library"', out)

    def test_thumbnails_match_the_linux_thumbnailer(self):
        for name, package in self.packages.items():
            for box_name, box in BOXES.items():
                with self.subTest(package=name, box=box_name):
                    windows = self.thumbnail(package, box)
                    linux = self.linux_thumbnail(package, box)
                    self.assertEqual(windows.size, linux.size)
                    self.assertEqual(windows.tobytes(), linux.tobytes())
        self.assertEqual(running_workers(), [])

    def test_thumbnail_with_a_temporary_folder_named_outside_the_code_page(self):
        tmp = os.path.join(self.dir, "tmp ✓")
        os.makedirs(tmp)
        box = BOXES["wide"]
        windows = self.thumbnail(self.packages["png"], box, "--tmp", windows_path(tmp))
        self.assertEqual(windows.tobytes(), self.linux_thumbnail(self.packages["png"], box).tobytes())
        # The page file and the thumbnail copy are gone with the module.
        self.assertEqual([n for n in os.listdir(tmp) if n.startswith(("IMG", "TempZELThumbnail"))], [])

    def test_the_component_answers_as_its_type_library_says(self):
        out = wine(HOST, "interfaces").stdout
        self.assertIn("IPersist 0x80004002", out)
        self.assertIn("GetTypeInfoCount 0x00000000 1", out)
        self.assertIn('interface IZELShellExt "IZELShellExt Interface"', out)
        self.assertIn("interface identifier ok", out)
        self.assertIn("DllCanUnloadNow 0x00000000", out)

    def test_without_the_resource_library_thumbnails_still_come(self):
        module = place_component(os.path.join(self.dir, "alone"), ("ZELShellExtension.dll", "ZELThumbnailWorker.exe"))
        try:
            wine("regsvr32", "/s", module)
            picture = self.thumbnail(self.packages["none"], BOXES["square"])
            self.assertGreaterEqual(picture.size[0], 1)
        finally:
            wine("regsvr32", "/s", self.module)

    def test_a_module_path_past_260_characters_is_not_registered(self):
        deep = os.path.join(self.dir, "d" * 120, "e" * 120)
        module = place_component(deep, ("ZELShellExtension.dll", "ZELThumbnailWorker.exe"))
        self.assertGreater(len(module), 260)
        try:
            wine("regsvr32", "/u", "/s", self.module)
            # 5: the module loaded and its DllRegisterServer failed.
            self.assertEqual(wine("regsvr32", "/s", module, check=False).returncode, 5)
            keys = self.registry()
            self.assertEqual(keys.get("CLSID\\" + CLASS_ID), "absent")
            self.assertEqual(keys.get(".zel\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}"), "absent")
        finally:
            wine("regsvr32", "/s", self.module)

    def sheet_package(self, name, title):
        """A package of one sheet with its descriptor, as the merge takes it."""
        m = merge_fixtures
        path = os.path.join(self.dir, name + ".zel")
        sections = [m.section(m.FOLIO, name, title, [("descriptor", "text/xml", name + "\\descriptor.xml")])]
        m.write_package(path, [("manifest.xml", m.manifest(sections, [])),
                               (name + "\\descriptor.xml", m.page(name, title, ""))])
        return path

    def test_the_context_menu_merges_packages_that_linux_zel_reads(self):
        merged = os.path.join(self.dir, "merged.zel")
        selection = [windows_path(self.sheet_package("A", "Sheet A")), windows_path(self.sheet_package("B", "Sheet B"))]
        out = wine(HOST, "menu", "--merge", windows_path(merged), *selection).stdout
        self.assertIn("Initialize 0x00000000", out)
        # Success with the count of command offsets the menu reserves.
        self.assertIn("QueryContextMenu 0x00000064\n", out)
        self.assertIn('item 12 "Send ZEL Packages by Mail"\nseparator\n', out)
        self.assertIn("InvokeCommand 0x00000000 dialog answered", out)
        info = json.loads(subprocess.run([os.path.join(LINUX_BIN, "zel"), "info", "--json", merged], check=True,
                                         capture_output=True, text=True, timeout=60).stdout)
        # The merge names each section afresh; the titles are the inputs'.
        self.assertEqual([s["title"] for s in info["sections"]], ["Sheet A", "Sheet B"])

    def test_unregistration_removes_what_it_wrote(self):
        try:
            wine("regsvr32", "/u", "/s", self.module)
            keys = self.registry()
            for key in ("ZELShellExtension.ZELShellExt.1", "ZELShellExtension.ZELShellExt", "CLSID\\" + CLASS_ID,
                        "*\\shellex\\ContextMenuHandlers\\Kestrane.ZEL.ContextMenu",
                        ".zel\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}"):
                self.assertEqual(keys.get(key), "absent", key)
            for key in ("*\\shellex", "CLSID", ".zel"):
                self.assertNotEqual(keys.get(key, "absent"), "absent", key)
            self.assertNotIn("LoadRegTypeLib 0x00000000", wine(HOST, "registry").stdout)
        finally:
            wine("regsvr32", "/s", self.module)


MAPI_OVERRIDES = "HKCU\\Software\\Wine\\AppDefaults\\%s\\DllOverrides"


@unittest.skipUnless(os.path.exists(os.path.join(LINUX_BIN, "zel")), "the Linux build's zel is needed")
class WindowsMailTest(unittest.TestCase):
    """The context menu's mail command through Simple MAPI: host.exe copied
    beside a recording double named MAPI32.DLL, which Wine is told to take
    before its own, and once with no MAPI32.DLL at all."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="zel-windows-mail-", dir=BUILD)
        cls.module = place_component(os.path.join(cls.dir, "Zel Post ü"))
        wine("regsvr32", "/s", cls.module)
        # Hosts of names of their own, so that the overrides are theirs.
        cls.hosts = {"double": ("zelmailhost.exe", "native"), "none": ("zelnomailhost.exe", "")}
        for kind, (name, order) in cls.hosts.items():
            folder = os.path.join(cls.dir, kind)
            os.makedirs(folder)
            shutil.copy(HOST, os.path.join(folder, name))
            wine("reg", "add", MAPI_OVERRIDES % name, "/v", "mapi32", "/d", order, "/f")
        shutil.copy(os.path.join(BUILD, "bin", "zel_mapi_double.dll"), os.path.join(cls.dir, "double", "MAPI32.DLL"))
        cls.record = os.path.join(cls.dir, "record.txt")

    @classmethod
    def tearDownClass(cls):
        wine("regsvr32", "/u", "/s", cls.module, check=False)
        for name, _ in cls.hosts.values():
            wine("reg", "delete", MAPI_OVERRIDES % name, "/f", check=False)
        shutil.rmtree(cls.dir, ignore_errors=True)

    def package(self, name):
        path = os.path.join(self.dir, name)
        thumbnail_packages.write_package(path, [("s", [])], {})
        return path

    def mail(self, packages, kind="double", result=None):
        """Runs the mail command; answers the messages shown and what the
        double received (None when it was not called)."""
        if os.path.exists(self.record):
            os.remove(self.record)
        environment = {"ZEL_MAPI_DOUBLE_RECORD": windows_path(self.record)}
        if result is not None:
            environment["ZEL_MAPI_DOUBLE_RESULT"] = str(result)
        saved = {k: os.environ.get(k) for k in ("ZEL_MAPI_DOUBLE_RECORD", "ZEL_MAPI_DOUBLE_RESULT")}
        os.environ.update(environment)
        try:
            host = os.path.join(self.dir, kind, self.hosts[kind][0])
            out = wine(host, "mail", *[windows_path(p) for p in packages]).stdout
        finally:
            for key, value in saved.items():
                if value is None:
                    os.environ.pop(key, None)
                else:
                    os.environ[key] = value
        self.assertIn("Initialize 0x00000000\n", out)
        self.assertIn("InvokeCommand 0x00000000\n", out)
        messages = [line[len('message "'):-1] for line in out.splitlines() if line.startswith("message ")]
        received = None
        if os.path.exists(self.record):
            with open(self.record, "rb") as f:
                received = f.read().decode("cp1252").splitlines()
        return messages, received

    def test_the_mail_command_attaches_both_packages(self):
        a, b = self.package("a.zel"), self.package("b.zel")
        messages, received = self.mail([a, b])
        self.assertEqual(messages, [])
        self.assertEqual(received, [
            "sizeof 40",
            "call session 0 ui 0 flags 9 reserved 0",
            "subject a.zel",
            "note The attached ZEL packages were sent from the file manager.",
            "recipients 0 originator none",
            "files 2",
            "file 0 reserved 0 flags 0 position 4294967295 type none",
            "path 0 " + windows_path(a),
            "name 0 " + windows_path(a),
            "file 1 reserved 0 flags 0 position 4294967295 type none",
            "path 1 " + windows_path(b),
            "name 1 " + windows_path(b),
        ])
        self.assertTrue(os.path.exists(a) and os.path.exists(b))

    def test_a_path_outside_the_code_page_is_left_out(self):
        # Wine's code page under C.UTF-8 is 1252, which has no check mark.
        check, b = self.package("\u2713.zel"), self.package("b.zel")
        cannot = "This file cannot be attached to the mail: " + windows_path(check)
        messages, received = self.mail([check, b])
        self.assertEqual(messages, [cannot])
        self.assertIn("subject b.zel", received)
        self.assertIn("files 1", received)
        self.assertEqual([line for line in received if line.startswith("path ")], ["path 0 " + windows_path(b)])
        # With no other file, nothing goes to the client.
        self.assertEqual(self.mail([check]), ([cannot], None))
        self.assertTrue(os.path.exists(check) and os.path.exists(b))

    def test_without_a_mail_client_nothing_is_shown(self):
        a = self.package("a.zel")
        self.assertEqual(self.mail([a, self.package("\u2713.zel")], kind="none"), ([], None))
        self.assertTrue(os.path.exists(a))

    def test_a_message_the_user_discards_leaves_the_packages(self):
        a, b = self.package("a.zel"), self.package("b.zel")
        messages, received = self.mail([a, b], result=1)  # the user's abort
        self.assertEqual(messages, [])
        self.assertIn("files 2", received)
        self.assertTrue(os.path.exists(a) and os.path.exists(b))


@unittest.skipUnless(os.path.exists(os.path.join(LINUX_BIN, "zel")), "the Linux build's zel is needed")
class WorkerEndsTest(unittest.TestCase):
    """The component with the worker double in place of its worker: a worker
    that aborts, faults, hangs or takes memory past the component's bound
    gives the fallback picture within the time limit, and none is left."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="zel-windows-worker-", dir=BUILD)
        cls.module = place_component(cls.dir, COMPONENT_FILES[:-1])
        shutil.copy(os.path.join(BUILD, "bin", "zel_worker_double.exe"), os.path.join(cls.dir, "ZELThumbnailWorker.exe"))
        wine("regsvr32", "/s", cls.module)
        cls.package = os.path.join(cls.dir, "png.zel")
        thumbnail_packages.write_package(cls.package, [("s", ["t.img"])], {"t.img": picture_bytes("PNG")})
        cls.none = os.path.join(cls.dir, "none.zel")
        thumbnail_packages.write_package(cls.none, [("s", [])], {})

    @classmethod
    def tearDownClass(cls):
        wine("regsvr32", "/u", "/s", cls.module, check=False)
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_a_worker_that_ends_badly_gives_the_fallback(self):
        box = BOXES["square"]
        fallback = WindowsHostTest.linux_thumbnail(self, self.none, box)
        out = os.path.join(self.dir, "out.ppm")
        # The component's time limit is 10 seconds; only the hang waits for it.
        for mode, most in (("a", 8), ("c", 8), ("m", 8), ("h", 20)):
            with self.subTest(mode=mode):
                os.environ["ZEL_WORKER_DOUBLE"] = mode
                try:
                    start = time.monotonic()
                    result = wine(HOST, "thumbnail", windows_path(self.package), str(box[0]), str(box[1]),
                                  windows_path(out))
                    took = time.monotonic() - start
                finally:
                    del os.environ["ZEL_WORKER_DOUBLE"]
                self.assertIn(" 32\n", result.stdout)
                with Image.open(out) as image:
                    self.assertEqual(image.convert("RGB").tobytes(), fallback.tobytes())
                self.assertLess(took, most)
                self.assertEqual(running_workers(), [])


if __name__ == "__main__":
    unittest.main()
