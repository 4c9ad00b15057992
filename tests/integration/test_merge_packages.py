"""zel merge: packages made with Python's zipfile merge into one package that
Python and Info-ZIP read whole, with every section, descriptor and resource
carried; a failing merge leaves the output as it was and never harms an
input."""

import hashlib
import io
import json
import os
import pty
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

from PIL import Image

ZEL = os.path.abspath(os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel"))

FOLIO = "com.kestrane.zel.eFolio"
VOLUME = "com.kestrane.zel.eVolume"
FOLIO_GLOBAL = "com.kestrane.zel.eFolioGlobal"
FOLIO_ID = "4E27B19C-83A5-4D6F-9C02-B5E1F7A3D860"
VOLUME_ID = "9B06E4F3-2C58-4A17-BD39-E0F6A2C8571D"
ZEL_NS = "ZEL-Manifest:6.0"


def png(colour):
    data = io.BytesIO()
    Image.new("RGB", (8, 6), colour).save(data, "PNG")
    return data.getvalue()


def write_package(path, entries):
    data = io.BytesIO()
    data.write(b"(ZEL V06.11)")
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in entries:
            archive.writestr(name, content)
    with open(path, "wb") as f:
        f.write(data.getvalue())


def section(kind, name, title, resources):
    toc = "".join('<zel:Resource role="%s" mime="%s" href="%s"/>' % r for r in resources)
    return ('<zel:Section type="%s" name="%s" title="%s"><zel:Source provider="cad"/>'
            '<zel:Toc>%s</zel:Toc></zel:Section>' % (kind, name, title, toc))


def manifest(sections, properties):
    props = "".join('<zel:Property name="%s" value="%s"/>' % p for p in properties)
    return ('<zel:Manifest xmlns:zel="ZEL-Manifest:6.11" version="6.11" objectId="PKG">'
            '<zel:Interfaces><zel:Interface objectId="%s" name="eFolio" href="f"/></zel:Interfaces>'
            '<zel:Properties>%s</zel:Properties><zel:Sections>%s</zel:Sections></zel:Manifest>'
            % (FOLIO_ID, props, "".join(sections)))


def page(name, title, resources):
    return ('<eFolio:Page xmlns:eFolio="ZEL-eFolio:1.0" version="1.0" objectId="OBJ-%s" '
            'name="%s" plotOrder="7" color="10 20 30">'
            '<eFolio:Paper units="mm" width="420" height="297.5" clip="1 2 3 4"/>'
            '<eFolio:Properties><eFolio:Property name="Scale" value="1:50" category="drawing"/>'
            '</eFolio:Properties><eFolio:Resources>%s</eFolio:Resources></eFolio:Page>'
            % (name, title, resources))


def space(title, resources):
    return ('<eVolume:Space xmlns:eVolume="ZEL-eVolume:1.0" version="1.0" name="%s" plotOrder="1">'
            '<eVolume:Units type="metric"/><eVolume:Resources>%s</eVolume:Resources></eVolume:Space>'
            % (title, resources))


OBJECTS = ('<PageObjectDefinition version="1"><Objects><Object id="door"/></Objects>'
           '</PageObjectDefinition>')


def first_input(path):
    """Two sheets (thumbnails, font, graphic, image, object definitions) and
    an eFolio global section."""
    blobs = {
        "A\\thumb.png": png((255, 0, 0)), "A\\thumb2.png": png((0, 255, 0)),
        "A\\font.ttf": b"\x00\x01font\xff" * 10, "A\\page.g2d": os.urandom(50000),
        "A\\scan.png": png((1, 2, 3)), "A\\objects.xml": OBJECTS.encode(),
        "B\\thumb.png": png((0, 0, 255)),
    }
    a_resources = (
        '<eFolio:Resource role="thumbnail" mime="image/png" href="A\\thumb.png" objectId="th1"/>'
        '<eFolio:Resource role="thumbnail" mime="image/png" href="A\\thumb2.png" objectId="th2"/>'
        '<eFolio:FontResource role="font" mime="application/x-font-ttf" href="A\\font.ttf" '
        'privilege="editable" logfontName="Sans"/>'
        '<eFolio:GraphicResource role="2d streaming graphics" mime="application/x-g2d" '
        'href="A\\page.g2d" zOrder="2" show="no" extents="0 0 11 8.5"/>'
        '<eFolio:ImageResource role="preview" mime="image/png" href="A\\scan.png" '
        'scanned="true" colorDepth="24"/>'
        '<eFolio:Resource role="object definition" mime="text/xml" href="A\\objects.xml"/>')
    b_resources = ('<eFolio:Resource role="thumbnail" mime="image/png" href="B\\thumb.png" '
                   'objectId="tb"/>')
    sections = [
        section(FOLIO_GLOBAL, "G", "", [("descriptor", "text/xml", "G\\descriptor.xml")]),
        section(FOLIO, "A", "Sheet A &amp; &lt;one&gt;", [("descriptor", "text/xml", "A\\descriptor.xml"),
                                        ("thumbnail", "image/png", "A\\thumb.png")]),
        section(FOLIO, "B", "Sheet B", [("descriptor", "text/xml", "B\\descriptor.xml")]),
    ]
    entries = [("manifest.xml", manifest(sections, [("SourceProductName", "First"),
                                                    ("SourceProductVendor", "Vendor 1")])),
               ("G\\descriptor.xml", '<eFolio:Global xmlns:eFolio="ZEL-eFolio:1.0" version="1.0" '
                                     'name="G"/>'),
               ("A\\descriptor.xml", page("A", "Sheet A (descriptor)", a_resources)),
               ("B\\descriptor.xml", page("B", "Sheet B", b_resources))]
    write_package(path, entries + list(blobs.items()))
    return blobs


def second_input(path, sheet_name="A"):
    """A model and a sheet whose name repeats one of the first input's."""
    blobs = {"M\\model.g3d": os.urandom(70000), sheet_name + "\\thumb.png": png((9, 9, 9))}
    sections = [
        section(VOLUME, "M", "Model", [("descriptor", "text/xml", "M\\descriptor.xml")]),
        section(FOLIO, sheet_name, "Again", [("descriptor", "text/xml",
                                              sheet_name + "\\descriptor.xml")]),
    ]
    entries = [("manifest.xml", manifest(sections, [("SourceProductVendor", "Vendor 2")])),
               ("M\\descriptor.xml", space("Model", '<eVolume:GraphicResource '
                'role="3d streaming graphics" mime="application/x-g3d" href="M\\model.g3d"/>')),
               (sheet_name + "\\descriptor.xml", page(sheet_name, "Again",
                '<eFolio:Resource role="thumbnail" mime="image/png" href="%s\\thumb.png"/>'
                % sheet_name))]
    write_package(path, entries + list(blobs.items()))
    return blobs


def zel(*args):
    return subprocess.run([ZEL] + list(args), capture_output=True, timeout=120)


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def tag(element):
    return element.tag.split("}")[-1].split(":")[-1]


def children(element, name):
    return [c for c in element if tag(c) == name]


def parse(data):
    return ET.fromstring(data)


class MergedPackage(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.a = os.path.join(self.dir.name, "a.zel")
        self.b = os.path.join(self.dir.name, "b.zel")
        self.out = os.path.join(self.dir.name, "out.zel")
        self.blobs = first_input(self.a)
        self.second_blobs = second_input(self.b)

    def tearDown(self):
        self.dir.cleanup()

    def merge(self, *args, expect=0):
        result = zel("merge", "--quiet", *args)
        self.assertEqual(result.returncode, expect, result.stderr.decode())
        return result

    def check_package(self, path):
        """Archive, order, names, XML and hrefs; answers (archive, manifest)."""
        self.assertEqual(subprocess.run(["unzip", "-t", path], capture_output=True).returncode, 0)
        with open(path, "rb") as f:
            self.assertEqual(f.read(12), b"(ZEL V06.01)")
        archive = zipfile.ZipFile(path)
        self.assertIsNone(archive.testzip())
        names = archive.namelist()
        self.assertEqual(names[0], FOLIO_ID + ".TYPEINFO")
        self.assertEqual(archive.read(names[0]), b"")
        self.assertEqual(names[1], "manifest.xml")
        self.assertEqual(len(names), len(set(names)))
        documents = {}
        for name in names:
            if name == "manifest.xml" or name.endswith("\\descriptor.xml"):
                documents[name] = parse(archive.read(name))
        root = documents["manifest.xml"]
        for element in root.iter():
            if tag(element) == "Resource":
                self.assertIn(element.get("href"), names)
        for name, document in documents.items():
            if name.endswith("descriptor.xml"):
                for element in document.iter():
                    if element.get("href") is not None and tag(element).endswith("Resource"):
                        self.assertIn(element.get("href"), names)
        return archive, root

    def test_merged_package_holds_every_section_in_order(self):
        self.merge("-o", self.out, self.a, self.b)
        archive, root = self.check_package(self.out)
        sections = children(children(root, "Sections")[0], "Section")
        self.assertEqual([s.get("type") for s in sections], [FOLIO, FOLIO, VOLUME, FOLIO])
        self.assertEqual([s.get("title") for s in sections],
                         ["Sheet A & <one>", "Sheet B", "Model", "Again"])
        self.assertEqual(len({s.get("name") for s in sections}), 4)
        for s in sections:
            self.assertTrue(s.get("name").startswith(s.get("type") + "_"))

        plot_orders = []
        for s in sections:
            descriptor = parse(archive.read(s.get("name") + "\\descriptor.xml"))
            plot_orders.append(descriptor.get("plotOrder"))
        self.assertEqual(plot_orders, ["1", "2", "3", "4"])

        properties = [(p.get("name"), p.get("value"), p.get("category"))
                      for p in children(children(root, "Properties")[0], "Property")]
        self.assertEqual(properties, [
            ("SourceProductVendor", "Vendor 2", None), ("ZELToolkitVersion", "7.1.0.278", None),
            ("2D", "6", "ZEL Version Tests"), ("3D", "2", "ZEL Version Tests"),
            ("Typeinfo", "Yes", "ZEL Version Tests"), ("Version", "ZEL 6.6", "ZEL Version Tests")])
        self.assertEqual([i.get("objectId") for i in children(children(root, "Interfaces")[0],
                                                              "Interface")], [FOLIO_ID, VOLUME_ID])

        # Entries of the first sheet: descriptor, thumbnails in order, font,
        # graphics, then the rest; every byte as in the source.
        first = sections[0].get("name")
        entries = [n for n in archive.namelist() if n.startswith(first + "\\")]
        self.assertEqual(entries[0], first + "\\descriptor.xml")
        self.assertEqual(entries[1:3], [first + "\\th1.png", first + "\\th2.png"])
        descriptor = parse(archive.read(first + "\\descriptor.xml"))
        self.assertEqual(descriptor.get("name"), "Sheet A & <one>")
        by_title = {}
        for element in descriptor.iter():
            if tag(element).endswith("Resource"):
                by_title[element.get("href")] = element
        sources = {"th1": "A\\thumb.png", "th2": "A\\thumb2.png"}
        for href, element in by_title.items():
            object_id = element.get("objectId")
            source = sources.get(object_id)
            if source:
                self.assertEqual(archive.read(href), self.blobs[source])
        font = [e for e in by_title.values() if tag(e) == "FontResource"][0]
        self.assertEqual(archive.read(font.get("href")), self.blobs["A\\font.ttf"])
        self.assertEqual(font.get("privilege"), "editable")
        graphic = [e for e in by_title.values() if tag(e) == "GraphicResource"][0]
        self.assertEqual(archive.read(graphic.get("href")), self.blobs["A\\page.g2d"])
        self.assertEqual(graphic.get("show"), "false")
        image = [e for e in by_title.values() if tag(e) == "ImageResource"][0]
        self.assertEqual(image.get("colorDepth"), "24")
        self.assertEqual(archive.read(image.get("href")), self.blobs["A\\scan.png"])
        model = [n for n in archive.namelist() if n.endswith(".g3d")]
        self.assertEqual(len(model), 1)
        self.assertEqual(archive.read(model[0]), self.second_blobs["M\\model.g3d"])

    def test_merged_package_reads_back_and_merges_again(self):
        self.merge("-o", self.out, self.a, self.b)
        info = zel("info", "--json", "--descriptors", self.out)
        self.assertEqual(info.returncode, 0, info.stderr)
        sections = json.loads(info.stdout)["sections"]
        self.assertEqual([s["descriptor"]["plotOrder"] for s in sections], [1, 2, 3, 4])
        sheet = sections[0]["descriptor"]
        self.assertEqual((sheet["title"], sheet["objectId"], sheet["color"]),
                         ("Sheet A & <one>", "OBJ-A", "#0A141E"))
        self.assertEqual(sheet["paper"]["units"], "millimeters")
        self.assertEqual((sheet["paper"]["height"], sheet["paper"]["clip"]), (297.5, [1, 2, 3, 4]))
        self.assertEqual(sheet["properties"][0]["value"], "1:50")
        self.assertEqual(sheet["objectDefinition"]["objects"][0]["id"], "door")
        graphic = [r for r in sections[0]["resources"] if r["kind"] == "graphic"][0]
        self.assertEqual((graphic["show"], graphic["zOrder"], graphic["extents"]),
                         (False, 2, [0, 0, 11, 8.5]))
        again = os.path.join(self.dir.name, "again")
        result = zel("merge", "--json", "-o", again, self.out, self.a)
        self.assertEqual(result.returncode, 0, result.stderr)
        summary = json.loads(result.stdout)
        self.assertEqual(summary["sections"], 6)
        self.assertEqual(summary["output"], again + ".zel")
        self.check_package(again + ".zel")

    def test_global_sections_are_noted_and_not_carried(self):
        result = zel("merge", "-o", self.out, self.a)
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"global section 'G'", result.stderr)
        _, root = self.check_package(self.out)
        types = [s.get("type") for s in children(children(root, "Sections")[0], "Section")]
        self.assertNotIn(FOLIO_GLOBAL, types)

    def test_an_output_that_is_an_input_is_refused(self):
        before = sha(self.a)
        link = os.path.join(self.dir.name, "link.zel")
        hard = os.path.join(self.dir.name, "hard.zel")
        os.symlink(self.a, link)
        os.link(self.a, hard)
        for output in [os.path.join(self.dir.name, ".", "a.zel"), link, hard,
                       os.path.join(self.dir.name, "a")]:
            result = self.merge("-o", output, self.a, self.b, expect=1)
            self.assertIn(b"nothing was written", result.stderr)
            self.assertEqual(sha(self.a), before)

    def test_a_failing_merge_leaves_the_output_as_it_was(self):
        bad_crc = os.path.join(self.dir.name, "crc.zel")
        with open(self.a, "rb") as f:
            data = bytearray(f.read())
        archive = zipfile.ZipFile(self.a)
        info = archive.getinfo("A\\page.g2d")
        # Flip a byte of the stored data: the entry's CRC no longer matches.
        offset = info.header_offset + 12 + 30 + len(info.filename.encode()) + 100
        data[offset] ^= 0xFF
        with open(bad_crc, "wb") as f:
            f.write(bytes(data))
        missing = os.path.join(self.dir.name, "missing.zel")
        write_package(missing, [("manifest.xml", manifest([section(
            FOLIO, "A", "A", [("descriptor", "text/xml", "A\\descriptor.xml")])], []))])
        not_package = os.path.join(self.dir.name, "plain.zel")
        with open(not_package, "wb") as f:
            f.write(b"this is no package at all" * 10)

        with open(self.out, "wb") as f:
            f.write(b"previous output")
        for bad in [bad_crc, missing, not_package]:
            result = self.merge("-o", self.out, self.b, bad, expect=1)
            self.assertTrue(result.stderr.startswith(b"zel: " + bad.encode() + b": "), result.stderr)
            with open(self.out, "rb") as f:
                self.assertEqual(f.read(), b"previous output")
            self.assertEqual(sorted(os.listdir(self.dir.name)),
                             sorted(["a.zel", "b.zel", "out.zel", "crc.zel", "missing.zel",
                                     "plain.zel"]))
        fresh = os.path.join(self.dir.name, "fresh.zel")
        self.merge("-o", fresh, self.a, bad_crc, expect=1)
        self.assertFalse(os.path.exists(fresh))

    def test_merges_that_carry_no_section_fail_with_one_line(self):
        only_global = os.path.join(self.dir.name, "global.zel")
        write_package(only_global, [("manifest.xml", manifest([section(
            FOLIO_GLOBAL, "G", "G", [("descriptor", "text/xml", "G\\descriptor.xml")])], []))])
        no_sections = os.path.join(self.dir.name, "none.zel")
        write_package(no_sections, [("manifest.xml", manifest([], []))])
        unclosed = os.path.join(self.dir.name, "unclosed.zel")
        write_package(unclosed, [("manifest.xml", manifest([section(
            FOLIO, "A", "A", [("descriptor", "text/xml", "A\\descriptor.xml")])], [])[:-40])])
        with open(self.out, "wb") as f:
            f.write(b"previous output")
        listing = sorted(os.listdir(self.dir.name))
        for bad in (only_global, no_sections, unclosed):
            with self.subTest(bad=os.path.basename(bad)):
                result = self.merge("-o", self.out, bad, expect=1)
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                self.assertTrue(result.stderr.startswith(b"zel: "), result.stderr)
                with open(self.out, "rb") as f:
                    self.assertEqual(f.read(), b"previous output")
                self.assertEqual(sorted(os.listdir(self.dir.name)), listing)
        result = self.merge("-o", self.out, unclosed, expect=1)
        self.assertIn(b"unclosed.zel: unclosed token", result.stderr)

    def test_a_merged_section_keeps_its_manifest_title(self):
        titled = os.path.join(self.dir.name, "titled.zel")
        write_package(titled, [
            ("manifest.xml", manifest([section(FOLIO, "A", "ManifestTitle",
                                               [("descriptor", "text/xml", "A\\descriptor.xml")])], [])),
            ("A\\descriptor.xml", page("A", "DescName", ""))])
        self.merge("-o", self.out, titled)
        _, root = self.check_package(self.out)
        sections = children(children(root, "Sections")[0], "Section")
        self.assertEqual([s.get("title") for s in sections], ["ManifestTitle"])

    def test_progress_never_reaches_standard_output(self):
        # Not at a terminal: no progress anywhere; the summary alone on stdout.
        result = zel("merge", "-o", self.out, self.b)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.count(b"\n"), 1, result.stdout)
        self.assertNotIn(b"\r", result.stdout + result.stderr)
        self.assertNotIn(b"resources", result.stdout + result.stderr)

        # At a terminal the progress shows there, on standard error only.
        leader, follower = pty.openpty()
        try:
            run = subprocess.run([ZEL, "merge", "-o", self.out, self.b], stdout=subprocess.PIPE,
                                 stderr=follower, timeout=120)
            os.close(follower)
            follower = None
            shown = b""
            while True:
                try:
                    chunk = os.read(leader, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
        finally:
            if follower is not None:
                os.close(follower)
            os.close(leader)
        self.assertEqual(run.returncode, 0)
        self.assertIn(b"resources", shown)
        self.assertEqual(run.stdout.count(b"\n"), 1, run.stdout)
        self.assertNotIn(b"resources", run.stdout)

    def test_a_write_cut_short_leaves_no_file(self):
        fresh = os.path.join(self.dir.name, "fresh.zel")
        result = subprocess.run(["bash", "-c", 'ulimit -f 40; exec "$@"', "zel", ZEL, "merge",
                                 "--quiet", "-o", fresh, self.a, self.b], capture_output=True)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertTrue(result.stderr.startswith(b"zel: " + fresh.encode()), result.stderr)
        self.assertIn(b"File too large", result.stderr)
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["a.zel", "b.zel"])

    def test_hostile_object_ids_give_a_package_read_whole(self):
        ids = ["..\\x", "/x", "C:x", "y" * 300, "descriptor", "dup", "dup"]
        resources = "".join(
            '<eFolio:Resource role="preview" mime="%s" href="H\\r%d" objectId="%s"/>'
            % ("text/xml" if i == "descriptor" else "image/png", n, i) for n, i in enumerate(ids))
        hostile = os.path.join(self.dir.name, "hostile.zel")
        entries = [("manifest.xml", manifest([section(FOLIO, "H", "H", [
            ("descriptor", "text/xml", "H\\descriptor.xml")])], [])),
                   ("H\\descriptor.xml", page("H", "H", resources))]
        entries += [("H\\r%d" % n, b"bytes %d" % n) for n in range(len(ids))]
        write_package(hostile, entries)
        self.merge("-o", self.out, hostile)
        archive, root = self.check_package(self.out)
        name = children(children(root, "Sections")[0], "Section")[0].get("name")
        stored = sorted(archive.read(n) for n in archive.namelist()
                        if n.startswith(name + "\\") and not n.endswith("descriptor.xml"))
        self.assertEqual(stored, sorted(b"bytes %d" % n for n in range(len(ids))))
        for n in archive.namelist():
            self.assertNotIn("..", n)
            self.assertLessEqual(len(n.encode()), 255)
        info = zel("info", "--json", "--descriptors", self.out)
        self.assertEqual(info.returncode, 0, info.stderr)
        for n in archive.namelist():
            self.assertEqual(zel("extract", self.out, n).stdout, archive.read(n))

    def test_replacing_keeps_permissions_and_follows_a_link(self):
        real = os.path.join(self.dir.name, "real.zel")
        with open(real, "wb") as f:
            f.write(b"old")
        os.chmod(real, 0o640)
        link = os.path.join(self.dir.name, "link.zel")
        os.symlink("real.zel", link)
        self.merge("-o", link, self.a)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(os.stat(real).st_mode & 0o777, 0o640)
        self.check_package(real)

    def test_usage_errors(self):
        self.assertEqual(zel("merge", self.a).returncode, 2)
        self.assertEqual(zel("merge", "-o", self.out).returncode, 2)
        self.assertEqual(zel("merge", "--bogus", "-o", self.out, self.a).returncode, 2)


if __name__ == "__main__":
    unittest.main()
