"""Packages whose thumbnails are BMP or PCX files get those pictures.

Each package holds one thumbnail in one format, drawn by Pillow in a single
colour with a black square in one corner; `zel thumbnail` must show it
fitted into the box (not the fallback picture) and write its .bmp output
through the BMP codec, which Pillow reads back.
"""

import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from thumbnail_packages import image_bytes, write_package  # noqa: E402

ZEL = os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel")


class BmpPcxThumbnails(unittest.TestCase):
    def test_thumbnails_of_both_formats_show(self):
        with tempfile.TemporaryDirectory() as tmp:
            for fmt, mode, colour in (("BMP", "RGB", (200, 30, 40)), ("BMP", "P", (20, 160, 40)),
                                      ("PCX", "P", (30, 40, 220)), ("PCX", "L", (128, 128, 128))):
                with self.subTest(fmt=fmt, mode=mode):
                    picture = Image.new("RGB", (40, 40), colour)
                    picture.paste((0, 0, 0), (0, 0, 10, 10))
                    picture = picture.quantize(colors=4) if mode == "P" else picture.convert(mode)
                    name = "thumb." + fmt.lower()
                    package = os.path.join(tmp, "%s-%s.zel" % (fmt, mode))
                    write_package(package, [("s", [name])], {name: image_bytes(picture, fmt)})
                    out = package + ".bmp"
                    result = subprocess.run([ZEL, "thumbnail", "--component", "--size", "80x80", package, out],
                                            capture_output=True, text=True, timeout=60)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    with Image.open(out) as shown:
                        self.assertEqual(shown.size, (80, 80))
                        rgb = shown.convert("RGB")
                        want = picture.convert("RGB").getpixel((20, 20))
                        self.assertEqual(rgb.getpixel((60, 60)), want)
                        self.assertEqual(rgb.getpixel((5, 5)), (0, 0, 0))


if __name__ == "__main__":
    unittest.main()
