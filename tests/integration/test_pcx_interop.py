"""PCX files from independent encoders decode to the pixels pcxtoppm gives.

ppmtopcx (16 colours planar and packed, 8-bit, 24-bit, an origin left of
zero, black and white), Pillow and ImageMagick write the test set; one file
whose runs cross scan-line ends is built here. `zel image convert` reads
each one through the PCX codec and writes a BMP, which bmptopnm must decode
to what pcxtoppm decodes from the source. Files the PCX writer makes must
decode with pcxtoppm to their source's pixels and read back to the same
file. Hostile headers must get an answer quickly.
"""

import io
import os
import struct
import subprocess
import tempfile
import time
import unittest

from PIL import Image

ZEL = os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel")
IM = "/usr/bin/convert-im6.q16"
W, H = 23, 17


def zel(*args):
    return subprocess.run([ZEL, *args], capture_output=True, text=True, timeout=60)


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def decoded(tool, path):
    """(size, RGB pixels) as an independent decoder decodes the file."""
    out = subprocess.run([tool, path], capture_output=True, timeout=60, check=True).stdout
    im = Image.open(io.BytesIO(out)).convert("RGB")
    return im.size, list(im.getdata())


def pattern(x, y, c):
    return (x * 11 + y * 15 + c * 67 + x * y * 3) % 256


def colour_source(w=W, h=H):
    im = Image.new("RGB", (w, h))
    im.putdata([tuple(pattern(x, y, c) for c in range(3)) for y in range(h) for x in range(w)])
    return im


def pcx(width, height, coded, bytes_per_line, bits=8, planes=1, table=None):
    """A version 5 file around already coded scan lines."""
    head = struct.pack("<BBBBhhhhHH", 10, 5, 1, bits, 0, 0, width - 1, height - 1, 72, 72)
    head += bytes(48) + b"\0" + bytes([planes]) + struct.pack("<HH", bytes_per_line, 1)
    data = head.ljust(128, b"\0") + bytes(coded)
    if table is not None:
        data += b"\x0c" + bytes(table)
    return data


class PcxInterop(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def sources(self):
        made = []
        src = colour_source()
        ppm16 = self.path("16.ppm")
        src.quantize(colors=16).convert("RGB").save(ppm16)
        bw = self.path("bw.ppm")
        src.convert("1").convert("RGB").save(bw)
        ppm = self.path("full.ppm")
        src.save(ppm)
        for name, args, image in (("ppm-planar", [], ppm16), ("ppm-packed", ["-packed"], ppm16),
                                  ("ppm-8bit", ["-8bit"], ppm16), ("ppm-24bit", ["-24bit"], ppm),
                                  ("ppm-xpos", ["-xpos=-5"], ppm16), ("ppm-bw", [], bw)):
            made.append((name, self.path(name + ".pcx")))
            with open(made[-1][1], "wb") as out:
                subprocess.run(["ppmtopcx", *args, image], stdout=out, stderr=subprocess.DEVNULL, check=True,
                               timeout=60)
        for name, image in (("pil-1", src.convert("1")), ("pil-gray", src.convert("L")),
                            ("pil-palette", src.quantize(colors=100)), ("pil-rgb", src)):
            made.append((name, self.path(name + ".pcx")))
            image.save(made[-1][1])
        for name, args in (("im-rgb", []), ("im-palette", ["-type", "palette"]), ("im-bilevel", ["-type", "bilevel"])):
            made.append((name, self.path(name + ".pcx")))
            subprocess.run([IM, ppm, *args, made[-1][1]], check=True, timeout=60)
        # Runs that cross the ends of 5-pixel scan lines (6 bytes each, one
        # of padding): rows 1 2 3 4 9 9 / 9 9 10 11 200 200 / 200 200 200 5 6 7.
        made.append(("crossing-runs", self.path("crossing.pcx")))
        table = [v for i in range(256) for v in (i, 255 - i, (7 * i) % 256)]
        with open(made[-1][1], "wb") as f:
            f.write(pcx(5, 3, [1, 2, 3, 4, 0xC4, 9, 10, 11, 0xC5, 200, 5, 6, 7], 6, table=table))
        return made

    def test_decodes_what_pcxtoppm_decodes(self):
        for name, src in self.sources():
            with self.subTest(name):
                bmp = self.path(name + ".bmp")
                result = zel("image", "convert", src, bmp)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(decoded("bmptopnm", bmp), decoded("pcxtoppm", src))

    def test_writes_every_kind_at_odd_sizes(self):
        for w, h in ((1, 1), (1, 5), (9, 2), (W, H)):
            src = colour_source(w, h)
            images = {"1": src.convert("1"), "L": src.convert("L"), "P16": src.quantize(colors=16),
                      "P256": src.quantize(colors=256)}
            for kind, image in images.items():
                with self.subTest(kind=kind, size=(w, h)):
                    png = self.path("%s-%dx%d.png" % (kind, w, h))
                    out = png[:-4] + ".pcx"
                    image.save(png)
                    result = zel("image", "convert", png, out)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(decoded("pcxtoppm", out), ((w, h), list(image.convert("RGB").getdata())))
                    again = png[:-4] + "-again.pcx"
                    self.assertEqual(zel("image", "convert", out, again).returncode, 0)
                    self.assertEqual(contents(again), contents(out))

    def test_hostile_headers_answer_quickly(self):
        cases = {
            # Scan lines of 65535 bytes for 8 pixels, over 4000 rows; the
            # data ends in the first.
            "wide-lines": (pcx(8, 4000, [0xC8, 5], 65535), "truncated after row 0 of 4000"),
            # The file ends inside a run.
            "mid-run": (pcx(40, 40, [0xFF, 7, 0xFF], 40), "truncated after row 1 of 40"),
            "xmax-below-xmin": (pcx(-3, 2, [], 8), None),
            "2-bit": (pcx(4, 4, [], 1, bits=2), None),
        }
        for name, (data, truncated) in cases.items():
            with self.subTest(name):
                path = self.path(name + ".pcx")
                with open(path, "wb") as f:
                    f.write(data)
                began = time.monotonic()
                result = zel("image", "convert", path, self.path(name + ".bmp"))
                self.assertLess(time.monotonic() - began, 10)
                self.assertEqual(result.returncode, 1, result.stderr)
                if truncated:
                    self.assertIn(truncated, result.stderr.decode() if isinstance(result.stderr, bytes) else result.stderr)
                    kept = zel("image", "convert", "--allow-damaged", path, self.path(name + "-kept.bmp"))
                    self.assertEqual(kept.returncode, 0, kept.stderr)
                else:
                    self.assertIn("PCX: unsupported variant", zel("image", "info", path).stderr)


if __name__ == "__main__":
    unittest.main()
