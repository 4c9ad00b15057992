"""zel thumbnail --component on packages made by an independent script: the
first decodable thumbnail, fitted exactly as the component does, and the
fallback for everything else, quickly."""

import os
import re
import shutil
import subprocess
import sys
import io
import tempfile
import time
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(__file__))
from hostile_packages import write_hostile_set  # noqa: E402
from thumbnail_packages import fitted, image_bytes, write_package  # noqa: E402

BIN = os.environ["ZEL_BIN"]
ZEL = os.path.join(BIN, "zel")
IMAGEMAGICK = "/usr/bin/convert-im6.q16"
RESOURCES = os.path.join(BIN, "..", "share", "zel", "ZELShellExtensionRes.txt")
WHITE = (255, 255, 255)


def fallback_size():
    with open(RESOURCES, encoding="utf-8") as f:
        match = re.search(r"^\s*bitmap 110 (\d+) (\d+)", f.read(), re.M)
    return int(match.group(1)), int(match.group(2))


def nearest(source, width, height):
    """The source scaled by taking, for each target pixel, the source pixel
    nearest its centre."""
    w, h = source.size
    out = Image.new("RGB", (width, height))
    for y in range(height):
        sy = min(h - 1, int((y + 0.5) * h / height))
        for x in range(width):
            sx = min(w - 1, int((x + 0.5) * w / width))
            out.putpixel((x, y), source.getpixel((sx, sy)))
    return out


def pattern(w, h):
    """A picture whose every pixel differs from its neighbours."""
    im = Image.new("RGB", (w, h))
    for y in range(h):
        for x in range(w):
            im.putpixel((x, y), ((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256))
    return im


class PackageThumbnailTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-thumbnail-packages-")
        self.env = dict(os.environ, TMPDIR=self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def thumbnail(self, package, box, out="out.bmp"):
        out = self.path(out)
        r = subprocess.run([ZEL, "thumbnail", "--component", "--size", f"{box[0]}x{box[1]}", package, out],
                           capture_output=True,
                           text=True, env=self.env, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual([f for f in os.listdir(self.dir) if f.startswith(("TempZEL", "IMG"))], [],
                         "no scratch copy or page file is left")
        with Image.open(out) as im:
            return im.convert("RGB")

    def thumbnailer(self, package, size):
        out = self.path("out.png")
        r = subprocess.run([os.path.join(BIN, "zel-thumbnailer"), "-s", str(size), package, out],
                           capture_output=True, text=True, env=self.env, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        with Image.open(out) as im:
            return im.convert("RGB")

    def assert_fitted(self, got, source, box, margins=True):
        width, height, dx, dy = fitted(*box, *source.size)
        if not margins:
            width, height, dx, dy = width - dx, height - dy, 0, 0
        self.assertEqual(got.size, (width, height))
        expected = Image.new("RGB", (width, height), WHITE)
        expected.paste(nearest(source.convert("RGB"), width - dx, height - dy), (dx, dy))
        self.assertEqual(list(got.getdata()), list(expected.getdata()))

    def assert_averaged(self, got, source, box):
        """The tight picture, as Pillow's box filter shrinks the source."""
        width, height, dx, dy = fitted(*box, *source.size)
        self.assertEqual(got.size, (width - dx, height - dy))
        want = source.convert("RGB").resize(got.size, Image.BOX)
        worst = max(abs(a - b) for p, q in zip(got.getdata(), want.getdata()) for a, b in zip(p, q))
        self.assertLessEqual(worst, 2)

    def no_package(self):
        path = self.path("junk.zel")
        with open(path, "wb") as f:
            f.write(b"no package at all")
        return path

    def test_worked_examples_are_fitted_exactly(self):
        cases = [((96, 96), (200, 100)), ((96, 96), (100, 200)), ((96, 96), (300, 300)), ((100, 50), (3, 1)),
                 ((96, 96), (1, 200))]
        for box, size in cases:
            with self.subTest(box=box, size=size):
                picture = pattern(*size)
                package = self.path("p.zel")
                write_package(package, [("a", ["a\\t.png"])], {"a\\t.png": image_bytes(picture, "PNG")})
                self.assert_fitted(self.thumbnail(package, box), picture, box)

    def test_every_colour_kind_shows_upright_in_its_colours(self):
        base = pattern(60, 30)
        bitonal = Image.new("1", (60, 30), 1)
        for x in range(0, 60, 3):
            bitonal.putpixel((x, x % 30), 0)
        for mode, picture in (("palette", base.quantize(16)), ("gray", base.convert("L")), ("bitonal", bitonal),
                              ("rgba", base.convert("RGBA"))):
            with self.subTest(mode):
                package = self.path("p.zel")
                write_package(package, [("a", ["a\\t.png"])], {"a\\t.png": image_bytes(picture, "PNG")})
                self.assert_fitted(self.thumbnail(package, (60, 60)), picture, (60, 60))

    def test_bottom_up_pictures_are_turned_upright(self):
        picture = pattern(40, 20)
        gif = image_bytes(picture.quantize(64), "GIF")
        for name, data, reference in (("bottom-up targa", image_bytes(picture, "TGA"), picture),
                                      ("run-length targa", self.rle_targa(picture), picture),
                                      ("interlaced gif", gif, Image.open(io.BytesIO(gif)))):
            with self.subTest(name):
                package = self.path("p.zel")
                write_package(package, [("a", ["a\\t.img"])], {"a\\t.img": data})
                self.assert_fitted(self.thumbnail(package, (96, 96)), reference, (96, 96))
                self.assert_averaged(self.thumbnailer(package, 96), reference, (96, 96))

    def rle_targa(self, picture):
        out = io.BytesIO()
        picture.save(out, "TGA", compression="tga_rle")
        return out.getvalue()

    def test_first_decodable_thumbnail_wins(self):
        red, blue = Image.new("RGB", (40, 20), (250, 10, 10)), Image.new("RGB", (40, 20), (10, 10, 250))
        cases = [
            ("second section after an undecodable one", [("a", ["a\\x.png"]), ("b", ["b\\t.png"])],
             {"a\\x.png": b"junk", "b\\t.png": image_bytes(red, "PNG")}, red),
            ("second resource of a section", [("a", ["a\\x.png", "a\\t.png"])],
             {"a\\x.png": b"\x89PNG\r\n\x1a\n damaged", "a\\t.png": image_bytes(blue, "PNG")}, blue),
            ("first section wins", [("a", ["a\\t.png"]), ("b", ["b\\t.png"])],
             {"a\\t.png": image_bytes(blue, "PNG"), "b\\t.png": image_bytes(red, "PNG")}, blue),
        ]
        for what, sections, files, expected in cases:
            with self.subTest(what):
                package = self.path("p.zel")
                write_package(package, sections, files)
                self.assert_fitted(self.thumbnail(package, (96, 96)), expected, (96, 96))

    def test_imagemagick_thumbnails_and_png_output(self):
        source = self.path("im.png")
        subprocess.run([IMAGEMAGICK, "-size", "120x60", "gradient:red-blue", "-depth", "8", source], check=True)
        with open(source, "rb") as f:
            data = f.read()
        package = self.path("p.zel")
        write_package(package, [("a", ["a\\t.png"])], {"a\\t.png": data})
        with Image.open(source) as picture:
            self.assert_fitted(self.thumbnail(package, (96, 96), "out.png"), picture, (96, 96))

    def test_everything_else_gets_the_fallback_quickly(self):
        hostile = write_hostile_set(self.dir, image_bytes(Image.new("RGB", (8, 8)), "PNG"))
        hostile["missing entry"] = self.path("missing.zel")
        write_package(hostile["missing entry"], [("a", ["a\\gone.png"])], {})
        hostile["no thumbnail"] = self.path("none.zel")
        write_package(hostile["no thumbnail"], [("a", [])], {})
        # Formats that are identified but not decoded: PICT and CALS.
        for kind in ("PICT", "CALS"):
            picture = self.path("x." + kind.lower())
            subprocess.run([IMAGEMAGICK, "-size", "8x8", "xc:red", f"{kind}:{picture}"], check=True)
            with open(picture, "rb") as f:
                hostile[kind] = self.path(kind + ".zel")
                write_package(hostile[kind], [("a", ["a\\t.img"])], {"a\\t.img": f.read()})
        reference = list(self.thumbnail(self.no_package(), (96, 96)).getdata())
        self.assertEqual(len(reference), fitted(96, 96, *fallback_size())[0] * fitted(96, 96, *fallback_size())[1])
        for name, package in hostile.items():
            with self.subTest(name):
                start = time.monotonic()
                got = self.thumbnail(package, (96, 96))
                self.assertLess(time.monotonic() - start, 5)
                self.assertEqual(list(got.getdata()), reference)

    def test_without_a_writable_temporary_folder_the_fallback_is_written(self):
        picture = pattern(20, 10)
        package = self.path("p.zel")
        write_package(package, [("a", ["a\\t.png"])], {"a\\t.png": image_bytes(picture, "PNG")})
        reference = list(self.thumbnail(self.no_package(), (96, 96)).getdata())
        self.env["TMPDIR"] = self.path("no-such-folder")
        self.assertEqual(list(self.thumbnail(package, (96, 96)).getdata()), reference)


if __name__ == "__main__":
    unittest.main(verbosity=2)
