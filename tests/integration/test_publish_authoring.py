"""zel publish through the authoring routes, against the doubles of both
applications as an in-process server that the class store names: layout
packages made by Python's zipfile are merged model layout first into the
drawing's package (read with zipfile and zel info) and then deleted; a
user's own stale layout package is neither merged nor deleted; a layout name
leaving the folder is refused; a failed save fails; --mail hands the 3D
package to xdg-email."""

import io
import json
import os
import shutil
import subprocess
import tempfile
import unittest
import urllib.parse
import zipfile

BIN = os.path.abspath(os.environ.get("ZEL_BIN", "build/bin"))
ZEL = os.path.join(BIN, "zel")
DOUBLES = os.path.join(os.path.dirname(BIN), "lib", "zel_authoring_doubles.so")
STUBS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "publish_stubs")
CAD = "{5D8A2E61-3B7C-4F09-8E14-A96C0B7D2F35}"
DESIGN = "{A4C71B93-0E5D-4862-B3F0-7D19E25C8A46}"


def zipfile_package(path, title):
    manifest = ('<zel:Manifest xmlns:zel="ZEL-Manifest:6.0" version="6.0"><zel:Sections>'
                '<zel:Section type="com.kestrane.zel.eFolio" name="S" title="%s"><zel:Toc>'
                '<zel:Resource role="descriptor" mime="text/xml" href="S\\descriptor.xml"/>'
                '</zel:Toc></zel:Section></zel:Sections></zel:Manifest>' % title)
    data = io.BytesIO()
    data.write(b"(ZEL V06.00)")
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("manifest.xml", manifest)
        z.writestr("S\\descriptor.xml",
                   '<eFolio:Page xmlns:eFolio="ZEL-eFolio:1.0" version="1.0" name="%s"/>' % title)
    with open(path, "wb") as f:
        f.write(data.getvalue())


class PublishAuthoring(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-authoring-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                        XDG_CACHE_HOME=os.path.join(self.dir, "cache"), HOME=self.dir,
                        ZEL_AUTHORING_DOUBLES=os.path.join(self.dir, "doubles.txt"),
                        ZEL_MAIL_LOG=os.path.join(self.dir, "mail.log"))
        self.env["PATH"] = STUBS + os.pathsep + self.env.get("PATH", "/usr/bin:/bin")
        self.env.pop("DISPLAY", None)
        self.log = os.path.join(self.dir, "calls.log")
        for clsid in (CAD, DESIGN):
            subprocess.run([ZEL, "registry", "set", "HKEY_CLASSES_ROOT\\CLSID\\%s\\InprocServer32" % clsid, "@",
                            DOUBLES], env=self.env, check=True)
        self.drawing = os.path.join(self.dir, "plan.krd")
        with open(self.drawing, "w") as f:
            f.write("drawing")

    def doubles(self, *lines):
        with open(self.env["ZEL_AUTHORING_DOUBLES"], "w") as f:
            f.write("log %s\n" % self.log)
            for line in lines:
                f.write(line + "\n")

    def layout(self, name, kind):
        source = os.path.join(self.dir, "source-%s.pkg" % name)
        zipfile_package(source, name)
        return "layout %s %s %s" % (name, kind, source)

    def calls(self):
        with open(self.log) as f:
            return f.read().splitlines()

    def run_zel(self, *args):
        return subprocess.run([ZEL, "publish"] + list(args), env=self.env, cwd=self.dir, capture_output=True,
                              text=True, timeout=60)

    def test_merges_the_layouts_model_first_and_deletes_them(self):
        self.doubles(self.layout("Sheet1", "sheet"), self.layout("Model", "model"), self.layout("Sheet2", "sheet"))
        result = self.run_zel("plan.krd")
        self.assertEqual(result.returncode, 0, result.stderr)
        output = os.path.join(self.dir, "plan.zel")
        self.assertEqual(result.stdout, output + "\n")
        with zipfile.ZipFile(output) as z:
            self.assertIsNone(z.testzip())
        info = json.loads(subprocess.run([ZEL, "info", "--json", output], capture_output=True, text=True,
                                         check=True).stdout)
        self.assertEqual([s["title"] for s in info["sections"]], ["Model", "Sheet1", "Sheet2"])
        for name in ("Model", "Sheet1", "Sheet2"):
            self.assertFalse(os.path.exists(os.path.join(self.dir, "plan-%s.zel" % name)))
        calls = self.calls()
        self.assertIn("Application.put_Visible true", calls)
        self.assertIn("Documents.Open %s missing missing" % self.drawing, calls)
        self.assertEqual(calls[-2:], ["Document.Close missing missing", "Application.Quit"])

    def test_a_stale_layout_package_is_neither_merged_nor_deleted(self):
        self.doubles(self.layout("Model", "model"), "layout Sheet1 sheet -")
        zipfile_package(os.path.join(self.dir, "plan-Sheet1.zel"), "Users")
        with open(os.path.join(self.dir, "plan-Sheet1.zel"), "rb") as f:
            before = f.read()
        result = self.run_zel("plan.krd")
        self.assertEqual(result.returncode, 1)
        self.assertIn("plan-Sheet1.zel", result.stderr)
        with open(os.path.join(self.dir, "plan-Sheet1.zel"), "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "plan.zel")))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "plan-Model.zel")))

    def test_a_layout_name_leaving_the_folder_is_refused(self):
        self.doubles("layout ../x sheet -")
        result = self.run_zel("plan.krd")
        self.assertEqual(result.returncode, 1)
        self.assertIn("../x", result.stderr)
        self.assertFalse(any(c.startswith("Plot.PlotToFile") for c in self.calls()))

    def test_a_failed_save_fails_and_lists_nothing(self):
        part = os.path.join(self.dir, "part.spa")
        with open(part, "w") as f:
            f.write("part")
        source = os.path.join(self.dir, "part.pkg")
        zipfile_package(source, "Part")
        self.doubles("package " + source, "fail Document.SaveCopy")
        result = self.run_zel("--mail", "part.spa")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        self.assertFalse(os.path.exists(self.env["ZEL_MAIL_LOG"]))

    def test_mail_hands_the_saved_3d_package_to_xdg_email(self):
        part = os.path.join(self.dir, "part.spa")
        with open(part, "w") as f:
            f.write("part")
        source = os.path.join(self.dir, "part.pkg")
        zipfile_package(source, "Part")
        self.doubles("package " + source)
        result = self.run_zel("--mail", "part.spa")
        self.assertEqual(result.returncode, 0, result.stderr)
        output = os.path.join(self.dir, "part.zel")
        with open(self.env["ZEL_MAIL_LOG"]) as f:
            uri = urllib.parse.urlsplit(f.read().splitlines()[0])
        self.assertEqual(urllib.parse.parse_qs(uri.query)["attach"], [output])
        self.assertTrue(os.path.exists(output))  # only handed over
        self.assertEqual(self.calls()[-3:], ["Document.Dirty false", "Document.Close true", "Application.Quit"])


if __name__ == "__main__":
    unittest.main()
