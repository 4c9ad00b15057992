"""The pictures users expect from zel thumbnail (by default) and
zel-thumbnailer: each pixel the mean of the source area it covers, as
Pillow's box filter computes it, for every codec and in square, tall and
wide boxes; thin lines that survive; transparency on white; Exif
orientation applied."""

import io
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageDraw, ImageFilter, ImageOps

sys.path.insert(0, os.path.dirname(__file__))
from thumbnail_packages import fitted, image_bytes, write_package  # noqa: E402

BIN = os.environ["ZEL_BIN"]
ZEL = os.path.join(BIN, "zel")
THUMBNAILER = os.path.join(BIN, "zel-thumbnailer")
BOXES = ((96, 96), (50, 150), (200, 60))


def drawing(w, h):
    """A design-document-like picture: a soft ground, thin lines, an ellipse."""
    im = Image.new("RGB", (w, h))
    im.putdata([((x * 255) // w, (y * 255) // h, ((x + y) * 127) // (w + h) + 64) for y in range(h) for x in range(w)])
    d = ImageDraw.Draw(im)
    for x in range(0, w, 17):
        d.line((x, 0, x, h), fill=(0, 0, 0))
    d.ellipse((w // 5, h // 5, w * 4 // 5, h * 4 // 5), outline=(255, 255, 255))
    return im


def worst(a, b):
    return max(abs(p - q) for s, t in zip(a.getdata(), b.getdata()) for p, q in zip(s, t))


def psnr(a, b):
    err = sum((p - q) ** 2 for s, t in zip(a.getdata(), b.getdata()) for p, q in zip(s, t))
    return float("inf") if err == 0 else 10 * math.log10(255 ** 2 * 3 * a.size[0] * a.size[1] / err)


class ThumbnailPicturesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="zel-thumbnail-pictures-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def package(self, data, name="t.img"):
        path = os.path.join(self.dir, "p.zel")
        write_package(path, [("a", ["a\\" + name])], {"a\\" + name: data})
        return path

    def zel(self, package, box, *options):
        out = os.path.join(self.dir, "out.png")
        r = subprocess.run([ZEL, "thumbnail", *options, "--size", f"{box[0]}x{box[1]}", package, out],
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        with Image.open(out) as im:
            return im.convert("RGB")

    def thumbnailer(self, package, size):
        out = os.path.join(self.dir, "out.png")
        r = subprocess.run([THUMBNAILER, "-s", str(size), package, out], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        with Image.open(out) as im:
            return im.convert("RGB")

    def test_every_codec_agrees_with_a_box_resize_of_the_whole_picture(self):
        source = drawing(301, 203)
        tiff = io.BytesIO()
        source.save(tiff, "TIFF", compression="tiff_deflate")
        files = {
            "png": image_bytes(source, "PNG"),
            "palette png": image_bytes(source.quantize(200), "PNG"),
            "gray png": image_bytes(source.convert("L"), "PNG"),
            "gif": image_bytes(source.quantize(128), "GIF"),
            "bmp": image_bytes(source, "BMP"),
            "targa": image_bytes(source, "TGA"),
            "pcx": image_bytes(source, "PCX"),
            "tiff": tiff.getvalue(),
        }
        for name, data in files.items():
            whole = Image.open(io.BytesIO(data)).convert("RGB")
            package = self.package(data)
            for box in BOXES:
                with self.subTest(name, box=box):
                    width, height, dx, dy = fitted(*box, *whole.size)
                    got = self.zel(package, box)
                    self.assertEqual(got.size, (width - dx, height - dy))
                    self.assertLessEqual(worst(got, whole.resize(got.size, Image.BOX)), 2)
            with self.subTest(name, thumbnailer=True):
                got = self.thumbnailer(package, 128)
                self.assertLessEqual(worst(got, whole.resize(got.size, Image.BOX)), 2)

    def test_jpeg_agrees_within_its_reduced_decode(self):
        # A photograph-like picture: the reduced decode of sharp one-pixel
        # lines rings (djpeg -scale 1/2 of the drawing itself is 23 dB from
        # the box resize), which is the format's own difference.
        source = drawing(1203, 805).filter(ImageFilter.GaussianBlur(2))
        data = image_bytes(source, "JPEG")
        whole = Image.open(io.BytesIO(data)).convert("RGB")
        package = self.package(data, "t.jpg")
        for box in BOXES + ((256, 256),):
            with self.subTest(box=box):
                got = self.zel(package, box)
                self.assertGreaterEqual(psnr(got, whole.resize(got.size, Image.BOX)), 35)
        got = self.thumbnailer(package, 256)
        self.assertGreaterEqual(psnr(got, whole.resize(got.size, Image.BOX)), 35)

    def test_a_thin_grid_keeps_all_its_lines(self):
        grid = Image.new("L", (1600, 1200), 255)
        d = ImageDraw.Draw(grid)
        for x in range(0, 1600, 50):
            d.line((x, 0, x, 1199), fill=0)
        for y in range(0, 1200, 50):
            d.line((0, y, 1599, y), fill=0)
        package = self.package(image_bytes(grid, "PNG"))
        for shown in (self.zel(package, (200, 150)), self.thumbnailer(package, 200)):
            self.assertEqual(shown.size, (200, 150))
            middle = [shown.getpixel((x, 75 + 3))[0] for x in range(200)]
            dark = [x for x in range(1, 200) if middle[x] < 240 and middle[x - 1] >= 240] + ([0] if middle[0] < 240 else [])
            self.assertEqual(len(dark), 32, middle)
        # The component keeps its nearest-pixel picture, which drops lines.
        component = self.zel(package, (200, 150), "--component")
        row = [component.getpixel((x, 78))[0] for x in range(200)]
        self.assertLess(sum(1 for v in row if v < 240), 32)

    def test_transparent_ground_shows_white(self):
        picture = Image.new("RGBA", (120, 80), (0, 0, 0, 0))
        d = ImageDraw.Draw(picture)
        for x in range(0, 120, 10):
            d.line((x, 0, x, 79), fill=(0, 0, 0, 255), width=2)
        package = self.package(image_bytes(picture, "PNG"))
        flat = Image.new("RGB", picture.size, (255, 255, 255))
        flat.paste(picture, mask=picture.getchannel("A"))
        for options in ((), ("--component",)):
            with self.subTest(options):
                got = self.zel(package, (60, 60), *options)
                self.assertEqual(got.getpixel((got.size[0] - 1, got.size[1] - 1))[0] > 200, True)
                values = [v[0] for v in got.getdata()]
                self.assertGreater(max(values), 200, "the ground is white")
                self.assertLess(min(values), 100, "the lines are dark")
        got = self.zel(package, (60, 60))
        self.assertLessEqual(worst(got, flat.resize(got.size, Image.BOX)), 2)

    def test_exif_orientation_turns_a_photograph_upright(self):
        stored = drawing(320, 200).filter(ImageFilter.GaussianBlur(2))
        ImageDraw.Draw(stored).rectangle((0, 0, 60, 40), fill=(255, 0, 0))  # marks the stored top left
        for value in (3, 6, 8, 2):
            with self.subTest(orientation=value):
                exif = Image.Exif()
                exif[0x0112] = value
                out = io.BytesIO()
                stored.save(out, "JPEG", quality=95, exif=exif.tobytes())
                upright = ImageOps.exif_transpose(Image.open(io.BytesIO(out.getvalue()))).convert("RGB")
                package = self.package(out.getvalue(), "t.jpg")
                width, height, dx, dy = fitted(96, 96, *upright.size)
                for options in ((), ("--component",)):
                    got = self.zel(package, (96, 96), *options)
                    if options:  # the component's margins come off; its pixels are picked, not averaged
                        self.assertEqual(got.size, (width, height))
                        got = got.crop((dx, dy, width, height))
                    self.assertEqual(got.size, (width - dx, height - dy))
                    self.assertGreaterEqual(psnr(got, upright.resize(got.size, Image.BOX)), 25 if options else 35)

    def test_padded_box_centres_the_picture(self):
        source = drawing(200, 100)
        package = self.package(image_bytes(source, "PNG"))
        got = self.zel(package, (96, 96), "--pad")
        self.assertEqual(got.size, (96, 96))
        self.assertEqual({got.getpixel((x, y)) for x in range(96) for y in list(range(24)) + list(range(72, 96))},
                         {(255, 255, 255)})
        inner = got.crop((0, 24, 96, 72))
        self.assertLessEqual(worst(inner, source.resize((96, 48), Image.BOX)), 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
