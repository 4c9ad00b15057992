"""Decodes a PNG test set made by independent encoders and compares pixels.

Pillow draws each image; ImageMagick stores it in the wanted colour type,
bit depth and interlacing, with or without a gAMA chunk. `zel image convert`
reads it through the PNG codec and writes it again; Pillow then reads both
files, and the codec's output must hold the pixels the codec delivers
(16-bit samples cut to 8, gray alpha dropped, low gray depths scaled to 8
bits). Every file the codec writes must pass pngcheck and read back the
same through the codec again.
"""

import json
import os
import struct
import subprocess
import tempfile
import unittest

from PIL import Image

ZEL = os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel")
IM = "/usr/bin/convert-im6.q16"
W, H = 23, 17


def zel(*args):
    return subprocess.run([ZEL, *args], capture_output=True, text=True, timeout=60)


def header(path):
    """(bit depth, colour type, interlace, chunk types) of a PNG file."""
    data = open(path, "rb").read()
    depth, ctype, _, _, interlace = struct.unpack(">BBBBB", data[24:29])
    chunks, at = [], 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        chunks.append(data[at + 4:at + 8].decode("latin-1"))
        at += 12 + length
    return depth, ctype, interlace, chunks


def pattern(x, y, c):
    return (x * 11 + y * 15 + c * 67 + x * y * 3) % 256


def rgb_source(alpha):
    im = Image.new("RGBA" if alpha else "RGB", (W, H))
    n = 4 if alpha else 3
    im.putdata([tuple(pattern(x, y, c) for c in range(n)) for y in range(H) for x in range(W)])
    return im


def gray_source(depth):
    levels = (1 << min(depth, 8)) - 1
    im = Image.new("L", (W, H))
    im.putdata([(pattern(x, y, 0) % (levels + 1)) * 255 // levels for y in range(H) for x in range(W)])
    return im


def gray_alpha_source():
    return Image.merge("LA", (gray_source(8), gray_source(8).transpose(Image.FLIP_LEFT_RIGHT)))


def palette_source(depth):
    entries = 1 << depth
    im = Image.new("P", (W, H))
    im.putpalette([v for i in range(entries) for v in ((i * 70 + 5) % 256, (i * 30) % 256, (255 - i * 20) % 256)])
    im.putdata([pattern(x, y, 0) % entries for y in range(H) for x in range(W)])
    return im


# name, source maker, colour type, bit depth, Pillow save options
VARIANTS = [
    ("rgb8", lambda: rgb_source(False), 2, 8, {}),
    ("rgb16", lambda: rgb_source(False), 2, 16, {}),
    ("rgba8", lambda: rgb_source(True), 6, 8, {}),
    ("rgba16", lambda: rgb_source(True), 6, 16, {}),
    ("gray1", lambda: gray_source(1), 0, 1, {}),
    ("gray2", lambda: gray_source(2), 0, 2, {}),
    ("gray4", lambda: gray_source(4), 0, 4, {}),
    ("gray8", lambda: gray_source(8), 0, 8, {}),
    ("gray16", lambda: gray_source(8), 0, 16, {}),
    ("grayalpha8", gray_alpha_source, 4, 8, {}),
    ("grayalpha16", gray_alpha_source, 4, 16, {}),
    ("palette1", lambda: palette_source(1), 3, 1, {}),
    ("palette2", lambda: palette_source(2), 3, 2, {}),
    ("palette4", lambda: palette_source(4), 3, 4, {}),
    ("palette8", lambda: palette_source(8), 3, 8, {}),
    ("rgb8-trns", lambda: rgb_source(False), 2, 8, {"transparency": (pattern(0, 0, 0), pattern(0, 0, 1), pattern(0, 0, 2))}),
    ("gray8-trns", lambda: gray_source(8), 0, 8, {"transparency": pattern(0, 0, 0)}),
    # ImageMagick drops a palette's tRNS: this one is Pillow's own file.
    ("palette4-trns", lambda: palette_source(4), 3, 4, {"transparency": 3, "bits": 4}),
    ("rgb8-phys", lambda: rgb_source(False), 2, 8, {"dpi": (300, 300)}),
]


def expected_pixels(path):
    """What the codec delivers, as Pillow sees the file: mode and pixels."""
    im = Image.open(path)
    im.load()
    if header(path)[1] == 4:
        # Gray with alpha (Pillow opens the 16-bit kind as RGBA).
        return "L", list(im.getchannel(0).getdata())
    if im.mode == "P":
        return "P", list(im.convert("RGB").getdata())
    if im.mode == "1":
        return "L", list(im.convert("L").getdata())
    if im.mode in ("I", "I;16", "I;16B"):
        return "L", [v >> 8 for v in im.getdata()]
    if im.mode in ("RGB", "RGBA", "L"):
        return im.mode, list(im.getdata())
    raise AssertionError("unexpected Pillow mode " + im.mode)


def delivered_pixels(path):
    im = Image.open(path)
    im.load()
    if im.mode == "P":
        return "P", list(im.convert("RGB").getdata())
    if im.mode == "1":
        return "L", list(im.convert("L").getdata())
    return im.mode, list(im.getdata())


class PngDecodeTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def make(self, name, source, ctype, depth, options, interlace, gamma):
        drawn = self.path(name + "-drawn.png")
        source().save(drawn, **options)
        if "bits" in options:
            return drawn if not interlace and not gamma else None
        out = self.path("%s-%s-%s.png" % (name, "adam7" if interlace else "plain", "gama" if gamma else "nogama"))
        excluded = "date,tIME,bKGD" + ("" if gamma else ",gAMA,cHRM")
        # Low-depth gray is asked for by depth alone: ImageMagick refuses the
        # explicit colour type there.
        layout = ["-depth", str(depth)]
        if ctype != 0 or depth >= 8:
            layout += ["-define", "png:color-type=%d" % ctype, "-define", "png:bit-depth=%d" % depth]
        subprocess.run([IM, drawn, "-interlace", "PNG" if interlace else "none",
                        "-define", "png:exclude-chunks=" + excluded, *layout, out],
                       check=True, capture_output=True)
        got_depth, got_type, got_interlace, chunks = header(out)
        self.assertEqual((got_depth, got_type, got_interlace), (depth, ctype, 1 if interlace else 0),
                         "the test image has the wanted layout")
        self.assertEqual("gAMA" in chunks, gamma)
        for key, chunk in (("transparency", "tRNS"), ("dpi", "pHYs")):
            if key in options:
                self.assertIn(chunk, chunks, "ImageMagick kept " + chunk)
        return out

    def test_every_variant_decodes_to_the_independent_decoders_pixels(self):
        for name, source, ctype, depth, options in VARIANTS:
            for interlace in (False, True):
                for gamma in (False, True):
                    with self.subTest(variant=name, interlace=interlace, gamma=gamma):
                        original = self.make(name, source, ctype, depth, options, interlace, gamma)
                        if original is None:
                            continue
                        converted = self.path("converted.png")
                        result = zel("image", "convert", original, converted)
                        self.assertEqual(result.returncode, 0, result.stderr)
                        self.assertEqual(expected_pixels(original), delivered_pixels(converted))
                        check = subprocess.run(["pngcheck", "-q", converted], capture_output=True, text=True)
                        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

                        again = self.path("again.png")
                        self.assertEqual(zel("image", "convert", converted, again).returncode, 0)
                        self.assertEqual(delivered_pixels(converted), delivered_pixels(again))

                        if "transparency" in options:
                            self.assertEqual(Image.open(converted).info.get("transparency"),
                                             Image.open(original).info.get("transparency"))
                        if "dpi" in options:
                            dpi = Image.open(converted).info.get("dpi")
                            self.assertAlmostEqual(dpi[0], 300, delta=0.1)

    def test_info_reports_the_frame_and_its_chunks(self):
        original = self.make("palette4", lambda: palette_source(4), 3, 4, {}, True, True)
        result = zel("image", "info", "--json", original)
        self.assertEqual(result.returncode, 0, result.stderr)
        info = json.loads(result.stdout)
        self.assertEqual((info["format"], info["frames"], info["width"], info["height"]), ("PNG", 1, W, H))
        self.assertEqual((info["colour"], info["bits"], info["palette_entries"]), ("palette", 4, 16))
        names = [p["name"] for p in info["properties"]]
        self.assertEqual(names[0], "Gamma")
        self.assertAlmostEqual(info["properties"][0]["value"], 0.45455, places=4)

        text = zel("image", "info", original)
        self.assertEqual(text.returncode, 0)
        self.assertIn("size:         %d x %d" % (W, H), text.stdout)

    def test_errors_are_one_line_and_fail(self):
        junk = self.path("junk.png")
        with open(junk, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + b"\x00" * 40)
        cases = [
            (["image", "info", junk], 1),
            (["image", "info", self.path("missing.png")], 1),
            (["image", "convert", junk, self.path("out.png")], 1),
            (["image", "convert", junk, self.path("out.xyz")], 2),
            (["image", "frobnicate"], 2),
            (["image", "info"], 2),
        ]
        for args, code in cases:
            with self.subTest(args=args):
                result = zel(*args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertTrue(result.stderr.startswith("zel"), result.stderr)
        self.assertFalse(os.path.exists(self.path("out.png")))
        self.assertEqual(sorted(os.listdir(self.dir)), ["junk.png"], "no partial output is left")


if __name__ == "__main__":
    unittest.main()
