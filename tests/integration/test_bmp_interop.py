"""BMP files from independent encoders decode to the pixels bmptopnm gives.

ImageMagick, ppmtobmp and Pillow write the test set (every bit count and
header kind, top-down copies made here by flipping the rows). `zel image
convert` reads each one through the BMP codec and writes it again through
the BMP writer; bmptopnm then decodes the source and the copy, which must
hold the same pixels (16-bit files within 1). A second pass through the
codec must give the same file again. Variants the codec does not read, and
files cut short, are checked through `zel image info`.
"""

import io
import os
import struct
import subprocess
import tempfile
import unittest

from PIL import Image

ZEL = os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel")
IM = "/usr/bin/convert-im6.q16"
W, H = 23, 17


def run(*cmd, stdout=None):
    return subprocess.run(list(cmd), check=True, capture_output=stdout is None, stdout=stdout, timeout=60)


def zel(*args):
    return subprocess.run([ZEL, *args], capture_output=True, text=True, timeout=60)


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def decoded(path):
    """(size, RGB pixels) as bmptopnm decodes the file."""
    out = subprocess.run(["bmptopnm", path], capture_output=True, timeout=60, check=True).stdout
    im = Image.open(io.BytesIO(out)).convert("RGB")
    return im.size, list(im.getdata())


def pattern(x, y, c):
    return (x * 11 + y * 15 + c * 67 + x * y * 3) % 256


def colour_source(w=W, h=H):
    im = Image.new("RGB", (w, h))
    im.putdata([tuple(pattern(x, y, c) for c in range(3)) for y in range(h) for x in range(w)])
    return im


def top_down(src, dst):
    """Copies a bottom-up BMP with its rows reversed and its height negated."""
    data = bytearray(contents(src))
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bits, = struct.unpack_from("<H", data, 28)
    stride = (bits * width + 31) // 32 * 4
    rows = [data[offset + r * stride:offset + (r + 1) * stride] for r in range(height)]
    struct.pack_into("<i", data, 22, -height)
    data[offset:offset + height * stride] = b"".join(reversed(rows))
    with open(dst, "wb") as f:
        f.write(bytes(data))


def rgb555(dst, w=W, h=H):
    """A 16-bit file without masks: 5-5-5, as the format's default."""
    stride = (16 * w + 31) // 32 * 4
    rows = []
    for y in reversed(range(h)):
        row = b"".join(struct.pack("<H", (pattern(x, y, 0) >> 3) << 10 | (pattern(x, y, 1) >> 3) << 5 |
                                   pattern(x, y, 2) >> 3) for x in range(w))
        rows.append(row.ljust(stride, b"\0"))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 16, 0, len(pixels), 2835, 2835, 0, 0)
    head = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    with open(dst, "wb") as f:
        f.write(head + info + pixels)


class BmpInterop(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.png = self.path("colour.png")
        colour_source().save(self.png)
        self.few = self.path("few.png")
        colour_source().quantize(colors=14).convert("RGB").save(self.few)

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def sources(self):
        """(name, path) of the test set."""
        made = []

        def magick(name, *args, src=None):
            made.append((name, self.path(name + ".bmp")))
            run(IM, src or self.png, *args, made[-1][1])

        def netpbm(name, *args, src=None):
            made.append((name, self.path(name + ".bmp")))
            ppm = subprocess.run([IM, src or self.png, "ppm:-"], capture_output=True, check=True).stdout
            with open(made[-1][1], "wb") as out:
                subprocess.run(["ppmtobmp", *args], input=ppm, stdout=out, stderr=subprocess.DEVNULL, check=True,
                               timeout=60)

        def pillow(name, image):
            made.append((name, self.path(name + ".bmp")))
            image.save(made[-1][1])

        magick("im-default")
        for prefix in ("BMP3", "BMP2"):
            made.append(("im-" + prefix.lower(), self.path(prefix.lower() + ".bmp")))
            run(IM, self.png, prefix + ":" + made[-1][1])
        magick("im-565", "-define", "bmp:subtype=RGB565")
        magick("im-palette-16", "-type", "palette", src=self.few)
        magick("im-gray", "-type", "grayscale")
        magick("im-bilevel", "-type", "bilevel")
        netpbm("ppm-24", "-bpp=24")
        netpbm("ppm-8", "-bpp=8", src=self.few)
        netpbm("ppm-4", "-bpp=4", src=self.few)
        netpbm("ppm-1", "-bpp=1", src=self.path("bw.png"))
        netpbm("ppm-os2", "-os2")
        src = Image.open(self.png)
        pillow("pil-1", src.convert("1"))
        pillow("pil-gray", src.convert("L"))
        pillow("pil-palette", src.convert("P", palette=Image.ADAPTIVE, colors=200))
        pillow("pil-24", src)
        pillow("pil-32", src.convert("RGBA"))
        made.append(("rgb555", self.path("rgb555.bmp")))
        rgb555(made[-1][1])
        for name in ("im-bmp3", "ppm-8", "pil-1"):
            made.append((name + "-top-down", self.path(name + "-td.bmp")))
            top_down(dict(made)[name], made[-1][1])
        return made

    def test_decodes_what_bmptopnm_decodes(self):
        Image.open(self.png).convert("1").save(self.path("bw.png"))
        for name, src in self.sources():
            with self.subTest(name):
                copy = self.path(name + "-copy.bmp")
                result = zel("image", "convert", src, copy)
                self.assertEqual(result.returncode, 0, result.stderr)
                (size, want), (got_size, got) = decoded(src), decoded(copy)
                self.assertEqual(got_size, size)
                tolerance = 1 if name in ("im-565", "rgb555") else 0
                worst = max(abs(a - b) for p, q in zip(want, got) for a, b in zip(p, q))
                self.assertLessEqual(worst, tolerance)
                again = self.path(name + "-again.bmp")
                self.assertEqual(zel("image", "convert", copy, again).returncode, 0)
                self.assertEqual(contents(again), contents(copy))

    def test_writes_every_kind_at_odd_sizes(self):
        for w, h in ((1, 1), (1, 5), (9, 2), (W, H)):
            src = colour_source(w, h)
            images = {"1": src.convert("1"), "L": src.convert("L"), "RGB": src, "RGBA": src.convert("RGBA"),
                      "P4": src.quantize(colors=16), "P8": src.quantize(colors=256)}
            for kind, image in images.items():
                with self.subTest(kind=kind, size=(w, h)):
                    png = self.path("%s-%dx%d.png" % (kind, w, h))
                    bmp = png[:-4] + ".bmp"
                    image.save(png)
                    result = zel("image", "convert", png, bmp)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(decoded(bmp), ((w, h), list(image.convert("RGB").getdata())))

    def test_refuses_run_length_and_alpha_bit_fields(self):
        for name, args in (("rle", ["-type", "palette", "-compress", "RLE"]), ("alpha", ["-alpha", "on"])):
            with self.subTest(name):
                path = self.path(name + ".bmp")
                run(IM, self.few if name == "rle" else self.png, *args, path)
                result = zel("image", "info", path)
                self.assertEqual(result.returncode, 1)
                self.assertIn("BMP: unsupported variant (compression", result.stderr)

    def test_cut_files_answer_truncated_and_read_black_rows(self):
        src = self.path("full.bmp")
        run(IM, self.png, "BMP3:" + src)
        stride = (24 * W + 31) // 32 * 4
        cut = self.path("cut.bmp")
        with open(cut, "wb") as out:
            run("head", "-c", str(os.path.getsize(src) - 2 * stride - 5), src, stdout=out)
        info = zel("image", "info", "--json", cut)
        self.assertEqual(info.returncode, 0, info.stderr)
        self.assertIn('"identification": "truncated"', info.stdout)
        copy = self.path("cut-copy.bmp")
        refused = zel("image", "convert", cut, copy)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("truncated after row %d of %d" % (H - 3, H), str(refused.stderr))
        self.assertFalse(os.path.exists(copy))
        self.assertEqual(zel("image", "convert", "--allow-damaged", cut, copy).returncode, 0)
        _, want = decoded(src)
        _, got = decoded(copy)
        # The top two rows are gone, and the last 5 bytes of the third.
        self.assertEqual(got[:2 * W], [(0, 0, 0)] * (2 * W))
        self.assertEqual(got[2 * W:3 * W - 2], want[2 * W:3 * W - 2])
        self.assertEqual(got[3 * W:], want[3 * W:])


if __name__ == "__main__":
    unittest.main()
