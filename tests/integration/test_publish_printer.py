"""zel publish through the printer route, against stubs of CUPS's lpstat,
lpoptions and lp first on PATH (the lp stub plays the package printer: it
reads the path from the registry store and writes there, in pieces with
pauses, a package made by Python's zipfile), and zel publish --mail through
Debian's xdg-email with a recording xdg-email-hook.sh."""

import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
STUBS = os.path.join(HERE, "publish_stubs")
sys.path.insert(0, STUBS)
import stub_config  # noqa: E402

ZEL = os.path.abspath(os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel"))
GUID = re.compile(r"^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$")
WRITER_INFO = "Kestrane ZEL Writer for 2D"
WRITER_DRIVER = "Kestrane ZEL Writer for 2D Virtual Printer Driver"


def zipfile_package(path, title):
    manifest = ('<zel:Manifest xmlns:zel="ZEL-Manifest:6.0" version="6.0"><zel:Sections>'
                '<zel:Section type="com.kestrane.zel.eFolio" name="S" title="%s"><zel:Toc>'
                '<zel:Resource role="descriptor" mime="text/xml" href="S\\descriptor.xml"/>'
                '</zel:Toc></zel:Section></zel:Sections></zel:Manifest>' % title)
    page = '<eFolio:Page xmlns:eFolio="ZEL-eFolio:1.0" version="1.0" name="%s"/>' % title
    data = io.BytesIO()
    data.write(b"(ZEL V06.00)")
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("manifest.xml", manifest)
        z.writestr("S\\descriptor.xml", page)
        z.writestr("S\\padding.bin", os.urandom(3000))  # so that the pieces are several
    with open(path, "wb") as f:
        f.write(data.getvalue())


class PublishPrinter(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-publish-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.config_home = os.path.join(self.dir, "config")
        self.store = os.path.join(self.config_home, "zel", "registry.reg")
        self.log = os.path.join(self.dir, "calls.jsonl")
        self.mail_log = os.path.join(self.dir, "mail.log")
        self.package = os.path.join(self.dir, "printed.pkg")
        zipfile_package(self.package, "notes")
        self.notes = os.path.join(self.dir, "notes.txt")
        with open(self.notes, "w") as f:
            f.write("notes\n")
        self.configure({"office": {"info": "Office Laser", "model": "HP LaserJet 4"},
                        "zelwriter": {"info": WRITER_INFO, "model": WRITER_DRIVER}})

    def configure(self, queues, default="office", write="pieces"):
        self.stub_config = os.path.join(self.dir, "stubs.json")
        with open(self.stub_config, "w") as f:
            json.dump({"queues": queues, "default": default, "write": write, "log": self.log,
                       "store": self.store, "package": self.package}, f)

    def run_zel(self, *args):
        env = dict(os.environ)
        env.update({
            "PATH": STUBS + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_CACHE_HOME": os.path.join(self.dir, "cache"),
            "XDG_DATA_HOME": os.path.join(self.dir, "data"),
            "HOME": self.dir,
            "ZEL_STUB_CONFIG": self.stub_config,
            "ZEL_MAIL_LOG": self.mail_log,
        })
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.run([ZEL, "publish"] + list(args), cwd=self.dir, env=env, capture_output=True,
                              text=True, timeout=120)

    def calls(self, program):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            entries = [json.loads(line) for line in f]
        return [e for e in entries if e.get("program") == program]

    def writer_values(self):
        return stub_config.store_values(self.store, stub_config.WRITER_KEY)

    def test_prints_the_package_path_once_it_is_complete(self):
        result = self.run_zel("notes.txt")
        self.assertEqual(result.returncode, 0, result.stderr)
        output = os.path.join(self.dir, "notes.zel")
        self.assertEqual(result.stdout, output + "\n")
        # The printer had finished writing before zel answered.
        self.assertEqual(len(self.calls("printer")), 1)
        with open(output, "rb") as f, open(self.package, "rb") as g:
            self.assertEqual(f.read(), g.read())
        self.assertEqual(subprocess.run(["unzip", "-t", output], capture_output=True).returncode, 0)
        with zipfile.ZipFile(output) as z:
            self.assertIsNone(z.testzip())
        lp = self.calls("lp")
        self.assertEqual(len(lp), 1)
        self.assertEqual(lp[0]["argv"], ["-d", "zelwriter", "-t", "notes.txt", "--", self.notes])
        self.assertRegex(lp[0]["values"]["PublishAndEmail"], GUID)
        self.assertEqual(lp[0]["values"]["PublishPathName"], output)
        self.assertEqual(self.writer_values()["PublishAndEmail"], "")

    def test_a_printer_that_never_writes_ends_at_the_timeout(self):
        self.configure({"zelwriter": {"info": WRITER_INFO, "model": WRITER_DRIVER}}, default="", write="never")
        result = self.run_zel("--timeout", "2", "notes.txt")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
        self.assertIn("notes.txt", result.stderr)
        self.assertEqual(self.writer_values()["PublishAndEmail"], "")
        self.assertEqual(len(self.calls("lp")), 1)

    def test_without_a_package_printer_message_112(self):
        self.configure({"office": {"info": "Office Laser", "model": "HP LaserJet 4"}})
        result = self.run_zel("notes.txt")
        self.assertEqual(result.returncode, 1)
        self.assertIn("package printer is not installed", result.stderr)
        self.assertEqual(self.calls("lp"), [])

    def test_a_matching_driver_under_another_name_fails(self):
        self.configure({"office": {"info": "Office Laser", "model": "HP LaserJet 4"},
                        "zel": {"info": "ZEL Writer", "model": WRITER_DRIVER}})
        result = self.run_zel("notes.txt")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
        self.assertEqual(self.calls("lp"), [])
        self.assertFalse(os.path.exists(os.path.join(self.dir, "notes.zel")))

    def test_mail_attaches_the_new_package_and_keeps_it(self):
        result = self.run_zel("--mail", "notes.txt")
        self.assertEqual(result.returncode, 0, result.stderr)
        output = os.path.join(self.dir, "notes.zel")
        with open(self.mail_log) as f:
            uris = f.read().splitlines()
        self.assertEqual(len(uris), 1)
        uri = urllib.parse.urlsplit(uris[0])
        self.assertEqual(uri.scheme, "mailto")
        self.assertEqual(uri.path, "")
        query = urllib.parse.parse_qs(uri.query)
        self.assertEqual(query["attach"], [output])
        self.assertEqual(query["subject"], ["notes.zel"])
        # xdg-email only handed it over: the package stays for the client.
        self.assertTrue(os.path.exists(output))
        with zipfile.ZipFile(output) as z:
            self.assertIsNone(z.testzip())

    def test_usage_errors_exit_2_and_missing_documents_1(self):
        for args in [[], ["--timeout", "0", "notes.txt"], ["--mail", "-o", "x.zel", "notes.txt"],
                     ["-o", "x.zel", "notes.txt", "notes.txt"], ["--bogus", "notes.txt"]]:
            self.assertEqual(self.run_zel(*args).returncode, 2, args)
        self.assertEqual(self.run_zel("--help").returncode, 0)
        missing = self.run_zel("missing.txt")
        self.assertEqual(missing.returncode, 1)
        self.assertEqual(missing.stderr, "zel: missing.txt: no such file\n")
        self.assertEqual(self.calls("lpstat"), [])

    def test_a_drawing_without_its_application_fails_with_message_127(self):
        drawing = os.path.join(self.dir, "plan.krd")
        with open(drawing, "w") as f:
            f.write("drawing")
        result = self.run_zel(drawing)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot be started", result.stderr)


if __name__ == "__main__":
    unittest.main()
