"""Pictures cut short are errors of `zel image convert`, unless asked for.

ImageMagick, Pillow and gdal_translate (a TIFF with its directory before the
pixels) write whole files of every codec that reads; each is cut in the
middle of its pixel data, and a BMP also to its 54-byte headers. convert must
fail (exit 1) naming the input and the row after which it ends, and leave no
output; --allow-damaged writes what was read; `zel image info` says
"damaged". The whole files convert cleanly and are not called damaged.
"""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

ZEL = os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel")
IM = "/usr/bin/convert-im6.q16"
W, H = 160, 120


def run(*cmd):
    return subprocess.run(list(cmd), check=True, capture_output=True, timeout=120)


def zel(*args):
    return subprocess.run([ZEL, *args], capture_output=True, text=True, timeout=120)


class DamagedPictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="zel-damaged-")
        src = os.path.join(cls.dir, "src.png")
        # Noise, so that no format compresses the rows to nothing.
        Image.effect_noise((W, H), 80).convert("RGB").save(src)
        cls.whole = {}
        for name, cmd in {
            "bmp": [IM, src, "BMP3:%s"],
            "jpg": [IM, src, "%s"],
            "pcx": [IM, src, "-type", "palette", "%s"],
            "tga": [IM, src, "%s"],
            "gif": [IM, src, "%s"],
            "png": [IM, src, "%s"],
            "tif": ["gdal_translate", "-q", "-of", "GTiff", src, "%s"],
        }.items():
            path = os.path.join(cls.dir, "whole." + name)
            run(*[c.replace("%s", path) if "%s" in c else c for c in cmd])
            cls.whole[name] = path

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def cut(self, name, size):
        with open(self.whole[name], "rb") as f:
            data = f.read()
        path = os.path.join(self.dir, "cut-%d.%s" % (size, name))
        with open(path, "wb") as f:
            f.write(data[:size])
        return path

    def cases(self):
        for name, path in self.whole.items():
            yield name, self.cut(name, os.path.getsize(path) * 3 // 5)
        yield "bmp headers only", self.cut("bmp", 54)

    def test_whole_files_convert_and_are_not_damaged(self):
        for name, path in self.whole.items():
            with self.subTest(name):
                out = os.path.join(self.dir, "whole-%s.png" % name)
                result = zel("image", "convert", path, out)
                self.assertEqual(result.returncode, 0, result.stderr)
                info = json.loads(zel("image", "info", "--json", path).stdout)
                self.assertFalse(info["damaged"])

    def test_cut_files_are_refused_unless_damage_is_allowed(self):
        for name, path in self.cases():
            with self.subTest(name):
                out = os.path.join(self.dir, "out-%s.png" % name.replace(" ", "-"))
                result = zel("image", "convert", path, out)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertTrue(result.stderr.startswith("zel: %s: truncated after row " % path), result.stderr)
                self.assertIn(" of %d" % H, result.stderr)
                self.assertFalse(os.path.exists(out))
                self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".")], [])

                kept = zel("image", "convert", "--allow-damaged", path, out)
                self.assertEqual(kept.returncode, 0, kept.stderr)
                self.assertIn("warning: truncated after row", kept.stderr)
                with Image.open(out) as written:
                    self.assertEqual(written.size, (W, H))

                text = zel("image", "info", path)
                self.assertEqual(text.returncode, 0, text.stderr)
                self.assertIn("damaged:      truncated after row", text.stdout)

    def test_the_row_named_is_where_the_data_ends(self):
        # A BMP stores its rows bottom-up, W x 3 bytes each after 54 bytes
        # of headers (160 x 3 is a multiple of 4): ten whole rows, then part
        # of the eleventh.
        path = self.cut("bmp", 54 + 10 * W * 3 + 7)
        result = zel("image", "convert", path, os.path.join(self.dir, "ten.png"))
        self.assertIn("truncated after row 10 of %d" % H, result.stderr)


if __name__ == "__main__":
    unittest.main()
