"""Packages made by hand with Python's zipfile behind the 12-byte header are
read completely by `zel info --json --descriptors`, and `zel extract` gives
every resource byte for byte. Hostile packages fail cleanly or are read
safely."""

import io
import json
import os
import subprocess
import tempfile
import unittest
import zipfile

ZEL = os.path.abspath(os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel"))

FOLIO = "com.kestrane.zel.eFolio"
VOLUME = "com.kestrane.zel.eVolume"
FOLIO_GLOBAL = "com.kestrane.zel.eFolioGlobal"
VOLUME_GLOBAL = "com.kestrane.zel.eVolumeGlobal"


def package(path, entries, header=b"(ZEL V06.11)"):
    data = io.BytesIO()
    data.write(header)
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in entries:
            archive.writestr(name, content)
    with open(path, "wb") as f:
        f.write(data.getvalue())


def section(kind, name, title, resources, source=""):
    toc = "".join('<zel:Resource role="%s" mime="%s" href="%s"/>' % r for r in resources)
    return ('<zel:Section type="%s" name="%s" title="%s">%s<zel:Toc>%s</zel:Toc></zel:Section>'
            % (kind, name, title, source, toc))


def manifest(sections, extra=""):
    return ('<zel:Manifest xmlns:zel="ZEL-Manifest:6.11" version="6.11" objectId="PKG-1">'
            '<zel:Interfaces>'
            '<zel:Interface objectId="9B06E4F3-2C58-4A17-BD39-E0F6A2C8571D" name="eVolume" href="v"/>'
            '<zel:Interface objectId="4E27B19C-83A5-4D6F-9C02-B5E1F7A3D860" name="eFolio" href="f"/>'
            '</zel:Interfaces>'
            '<zel:Properties><zel:Property name="SourceProductName" value="Test &amp; Co" '
            'category="" type="text" units=""/></zel:Properties>'
            '%s<zel:Sections>%s</zel:Sections></zel:Manifest>' % (extra, "".join(sections)))


PAGE = ('<eFolio:Page xmlns:eFolio="ZEL-eFolio:1.0" version="1.0" objectId="PAGE-OBJ" '
        'name="Sheet One" plotOrder="2" color="10 20 30">'
        '<eFolio:Paper units="in" width="11" height="8.5" color="250 250 240" clip="1 1 10 7"/>'
        '<eFolio:Properties><eFolio:Property name="Scale" value="1:50" category="drawing"/>'
        '</eFolio:Properties><eFolio:Resources>'
        '<eFolio:Resource role="thumbnail" mime="image/png" href="F\\thumb.png" title="Thumb" '
        'size="4" objectId="TH"/>'
        '<eFolio:GraphicResource role="2d streaming graphics" mime="application/x-g2d" '
        'href="F\\page.g2d" zOrder="2" show="no" extents="0 0 11 8.5" author="K"/>'
        '<eFolio:ImageResource role="texture" mime="image/png" href="F\\scan.png" '
        'scanned="true" scannedResolution="300" colorDepth="8"/>'
        '<eFolio:FontResource role="font" mime="application/x-font" href="F\\font.ef_" '
        'privilege="editable" characterCode="unicode" logfontName="Arial"/>'
        '<eFolio:Resource role="object definition" mime="text/xml" href="F\\objects.xml"/>'
        '</eFolio:Resources></eFolio:Page>')

SPACE = ('<eVolume:Space xmlns:eVolume="ZEL-eVolume:1.0" version="1.0" name="Model" '
         'plotOrder="1"><eVolume:Units type="metric"/><eVolume:Resources>'
         '<eVolume:Resource role="3d streaming graphics" mime="application/x-g3d" '
         'href="V\\model.g3d"/></eVolume:Resources></eVolume:Space>')

GLOBAL = ('<eFolio:Global xmlns:eFolio="ZEL-eFolio:1.0" version="1.0" objectId="G" '
          'name="GF"><eFolio:Properties><eFolio:Property name="Project" value="P7"/>'
          '</eFolio:Properties><eFolio:Bookmark><eFolio:Bookmark name="Top" href="F">'
          '<eFolio:Bookmark name="Child" href="F#1"/></eFolio:Bookmark>'
          '<eFolio:Bookmark name="Second" href="V"/></eFolio:Bookmark></eFolio:Global>')

OBJECTS = ('<PageObjectDefinition version="1"><Properties id="common">'
           '<Property name="layer" value="0"/></Properties>'
           '<Objects><Object id="door"><Properties refs="common"/><Properties>'
           '<Property name="width" value="0.9"/></Properties></Object></Objects>'
           '<Instances><Instance id="i1" object="door" nodes="n1 n2"/></Instances>'
           '</PageObjectDefinition>')

BLOBS = {
    "F\\thumb.png": b"\x89PNG fake",
    "F\\page.g2d": bytes(range(256)) * 40,
    "F\\scan.png": b"scan",
    "F\\font.ef_": b"\x00\x01font\xff",
    "V\\model.g3d": os.urandom(70000),
    "V\\descriptor.xml": SPACE.encode(),
}


def full_package(path):
    sections = [
        section(FOLIO, "F", "manifest title", [
            ("descriptor", "text/xml", "F\\descriptor.xml"),
            ("thumbnail", "image/png", "F\\thumb.png")],
            source='<zel:Source href="a.drawing" provider="cad" objectId="SRC"/>'),
        section(VOLUME, "V", "model", [("descriptor", "text/xml", "V\\descriptor.xml")]),
        section(FOLIO_GLOBAL, "GF", "", [("descriptor", "text/xml", "GF\\descriptor.xml")]),
        section(VOLUME_GLOBAL, "GV", "", []),
    ]
    entries = [("manifest.xml", manifest(sections)),
               ("F\\descriptor.xml", PAGE), ("F\\objects.xml", OBJECTS),
               ("GF\\descriptor.xml", GLOBAL)]
    entries += list(BLOBS.items())
    package(path, entries)


def zel(*args):
    return subprocess.run([ZEL] + list(args), capture_output=True, timeout=120)


class PackageReading(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "p.zel")

    def tearDown(self):
        self.dir.cleanup()

    def info(self, *options):
        result = zel("info", "--json", *options, self.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_every_kept_value_is_shown(self):
        full_package(self.path)
        info = self.info("--descriptors")
        self.assertEqual(info["version"], 6.11)
        # Numbers are shown as short as they read back: 6.11, not 6.1100000000000003.
        self.assertIn(b"\nversion   6.11\n", zel("info", self.path).stdout)
        self.assertIn(b'"version": 6.11,', zel("info", "--json", self.path).stdout)
        self.assertEqual(info["objectId"], "PKG-1")
        self.assertEqual([i["name"] for i in info["interfaces"]], ["eFolio", "eVolume"])
        self.assertEqual(info["properties"][0]["value"], "Test & Co")
        self.assertEqual(info["properties"][0]["type"], "text")

        sections = {s["name"]: s for s in info["sections"]}
        self.assertEqual([s["global"] for s in info["sections"]], [True, True, False, False])
        folio = sections["F"]
        self.assertEqual(folio["source"], {"href": "a.drawing", "provider": "cad", "objectId": "SRC"})
        d = folio["descriptor"]
        self.assertEqual((d["title"], d["objectId"], d["plotOrder"], d["color"]),
                         ("Sheet One", "PAGE-OBJ", 2, "#0A141E"))
        self.assertEqual(d["paper"]["units"], "inches")
        self.assertEqual(d["paper"]["clip"], [1, 1, 10, 7])
        self.assertEqual(d["properties"][0]["category"], "drawing")
        self.assertEqual(d["objectDefinition"]["objects"][0]["propertyRefs"], ["common"])
        self.assertEqual(d["objectDefinition"]["instances"][0]["nodes"], "n1 n2")

        resources = {r["href"]: r for r in folio["resources"]}
        self.assertEqual(resources["F\\thumb.png"]["title"], "Thumb")
        self.assertEqual(resources["F\\thumb.png"]["size"], len(BLOBS["F\\thumb.png"]))
        graphic = resources["F\\page.g2d"]
        self.assertEqual((graphic["kind"], graphic["show"], graphic["zOrder"]), ("graphic", False, 2))
        self.assertEqual(graphic["transform"][0], 1)
        self.assertEqual(resources["F\\scan.png"]["scannedResolution"], 300)
        self.assertEqual(resources["F\\font.ef_"]["privilege"], "editable")

        self.assertEqual(sections["V"]["descriptor"]["units"], "metric")
        bookmarks = sections["GF"]["descriptor"]["bookmarks"]
        self.assertEqual([b["name"] for b in bookmarks], ["Top", "Second"])
        self.assertEqual(bookmarks[0]["children"][0]["href"], "F#1")
        self.assertEqual(sections["GF"]["descriptor"]["title"], "GF")
        # A section without a descriptor says so.
        self.assertFalse(sections["GV"]["descriptor"]["read"])

    def test_extract_gives_every_resource_byte_for_byte(self):
        full_package(self.path)
        for href, content in BLOBS.items():
            result = zel("extract", self.path, href)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout, content, href)
        out = os.path.join(self.dir.name, "out.bin")
        self.assertEqual(zel("extract", self.path, "V/model.g3d", "-o", out).returncode, 0)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), BLOBS["V\\model.g3d"])
        missing = zel("extract", self.path, "F\\none.png", "-o", out)
        self.assertEqual(missing.returncode, 1)
        self.assertEqual(missing.stderr.decode(),
                         "zel: %s: no entry 'F\\none.png' in %s\n" % (self.path, self.path))
        with open(out, "rb") as f:
            self.assertEqual(f.read(), BLOBS["V\\model.g3d"], "failed extract kept the old file")

    def test_entry_names_never_choose_where_bytes_go(self):
        names = ["../escape.txt", "/abs/path.txt", "a\\..\\..\\b.txt"]
        package(self.path, [("manifest.xml", manifest([section(
            FOLIO, "S", "t", [("thumbnail", "image/png", n) for n in names])]))] +
            [(n, n.encode()) for n in names])
        work = os.path.join(self.dir.name, "work")
        os.mkdir(work)
        before = set(os.listdir(self.dir.name))
        for name in names:
            result = subprocess.run([ZEL, "extract", self.path, name], cwd=work,
                                    capture_output=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout, name.encode())
        self.assertEqual(os.listdir(work), [])
        self.assertEqual(set(os.listdir(self.dir.name)), before)
        self.assertEqual(len(self.info()["sections"][0]["resources"]), 3)

    def test_hostile_packages_fail_cleanly(self):
        deep = "<a>" * 100000 + "</a>" * 100000
        bomb = ('<!DOCTYPE m [<!ENTITY a "aaaaaaaaaa">' +
                "".join('<!ENTITY %s "%s">' % (chr(98 + i), ("&%s;" % chr(97 + i)) * 10)
                        for i in range(10)) + ']><zel:Manifest version="&k;"/>')
        cases = {
            "malformed": ("<zel:Manifest><zel:Sections></zel:Manifest>", 1),
            "deep": (manifest([]).replace("<zel:Sections>", "<zel:Sections>" + deep), 0),
            "huge attribute": (manifest([section(FOLIO, "x" * (4 << 20), "t", [])]), 0),
            "entity bomb": (bomb, 1),
            "not xml": ("garbage <<>>", 1),
            "many sections": (manifest([section(FOLIO, "s%d" % i, "", [
                ("thumbnail", "image/png", "s%d\\t.png" % i)]) for i in range(3000)]), 0),
        }
        for label, (text, code) in cases.items():
            with self.subTest(label):
                package(self.path, [("manifest.xml", text)])
                result = zel("info", "--json", self.path)
                self.assertEqual(result.returncode, code, result.stderr)
                if code:
                    self.assertTrue(result.stderr.startswith(b"zel: "), result.stderr)
                    self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                else:
                    json.loads(result.stdout)

        for label, data in {"not a zip": b"(ZEL V06.11)hello", "empty": b"",
                            "truncated": open_full_truncated(self.path)}.items():
            with self.subTest(label):
                with open(self.path, "wb") as f:
                    f.write(data)
                result = zel("info", self.path)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertTrue(result.stderr.startswith(b"zel: "))

        # A directory or a FIFO is no package: refused at once, neither searched
        # for an end record nor waited on for a writer.
        fifo = self.path + ".fifo"
        os.mkfifo(fifo)
        for command in (["info"], ["image", "info"]):
            for path in (os.path.dirname(self.path), fifo):
                result = subprocess.run([ZEL] + command + [path], capture_output=True, timeout=20)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertTrue(result.stderr.startswith(b"zel: "))

    def test_a_huge_attribute_does_not_stall_the_reader(self):
        # Fed in fixed small chunks, expat rescans an open token on every
        # chunk: this one took minutes before the chunks grew.
        package(self.path, [("manifest.xml", manifest([section(FOLIO, "a", "x" * (48 << 20), [])]))])
        result = subprocess.run([ZEL, "info", "--json", self.path], capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_damaged_descriptor_is_reported_with_the_rest_shown(self):
        package(self.path, [
            ("manifest.xml", manifest([
                section(FOLIO, "F", "t", [("descriptor", "text/xml", "F\\descriptor.xml")]),
                section(VOLUME, "V", "v", [("descriptor", "text/xml", "V\\descriptor.xml")])])),
            ("F\\descriptor.xml", "<eFolio:Page name='x'>\n<oops></eFolio:Page>"),
            ("V\\descriptor.xml", SPACE)])
        result = zel("info", "--json", "--descriptors", self.path)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
        sections = {s["name"]: s for s in json.loads(result.stdout)["sections"]}
        self.assertEqual(sections["F"]["descriptor"]["error"], "mismatched tag [line: 2]")
        self.assertEqual(sections["V"]["descriptor"]["units"], "metric")

    def test_a_manifest_that_stops_early_is_an_error(self):
        whole = manifest([section(FOLIO, "F", "t", [("descriptor", "text/xml", "F\\descriptor.xml")])])
        for cut in (len(whole) - 1, len(whole) // 2):
            with self.subTest(cut=cut):
                package(self.path, [("manifest.xml", whole[:cut])])
                result = zel("info", self.path)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertTrue(result.stderr.startswith(b"zel: " + self.path.encode() + b": "), result.stderr)
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)

    def test_usage_errors(self):
        self.assertEqual(zel("info").returncode, 2)
        self.assertEqual(zel("extract", "only-one").returncode, 2)
        self.assertEqual(zel("info", "--bogus", "x").returncode, 2)
        self.assertEqual(zel("extract", "--help").returncode, 0)


def open_full_truncated(path):
    full_package(path)
    with open(path, "rb") as f:
        data = f.read()
    return data[: len(data) // 2]


if __name__ == "__main__":
    unittest.main()
