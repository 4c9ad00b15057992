"""zel image on GIF files: the first image of files from Pillow,
ImageMagick and gifsicle converts to the pixels Pillow reads, and info
tells whether it is interlaced."""

import os
import random
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

ZEL = os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel")
IM = "/usr/bin/convert-im6.q16"


def zel(*args):
    return subprocess.run([ZEL, *args], capture_output=True, text=True, timeout=60)


def picture(w, h, seed):
    rnd = random.Random(seed)
    im = Image.new("P", (w, h))
    im.putpalette([rnd.randrange(256) for _ in range(3 * 16)])
    im.putdata([rnd.randrange(16) for _ in range(w * h)])
    return im


def stored_interlace(path):
    """The interlace flag of the first image, read from the blocks."""
    data = open(path, "rb").read()
    at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    while data[at] != 0x2C:
        if data[at] == 0x21:
            at += 2
            while data[at]:
                at += 1 + data[at]
        at += 1
    return bool(data[at + 9] & 0x40)


class GifConvertTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-gif-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_first_images_convert_like_pillow(self):
        cases = {}
        picture(10, 20, 1).save(self.path("pil.gif"))
        cases["pil.gif"] = stored_interlace(self.path("pil.gif"))
        picture(10, 7, 2).save(self.path("plain.gif"), interlace=False)
        cases["plain.gif"] = False
        if os.path.exists(IM):
            picture(13, 9, 3).save(self.path("a.png"))
            picture(5, 4, 4).save(self.path("b.png"))
            subprocess.run([IM, self.path("a.png"), "-interlace", "GIF", self.path("im_i.gif")], check=True)
            cases["im_i.gif"] = True
            subprocess.run([IM, "-delay", "5", self.path("a.png"), self.path("b.png"), self.path("im_anim.gif")],
                           check=True)
            cases["im_anim.gif"] = False
        if shutil.which("gifsicle"):
            subprocess.run(["gifsicle", "-i", self.path("plain.gif"), "-o", self.path("gs.gif")], check=True)
            cases["gs.gif"] = True
        for name, interlaced in cases.items():
            with self.subTest(gif=name):
                gif, out = self.path(name), self.path(name + ".png")
                info = zel("image", "info", gif)
                self.assertEqual(info.returncode, 0, info.stderr)
                self.assertIn("interlaced:   %s" % ("yes" if interlaced else "no"), info.stdout)
                r = zel("image", "convert", gif, out)
                self.assertEqual(r.returncode, 0, r.stderr)
                with Image.open(gif) as want, Image.open(out) as got:
                    self.assertEqual(got.convert("RGB").tobytes(), want.convert("RGB").tobytes())


if __name__ == "__main__":
    unittest.main()
