"""zel thumbnail shrinks a package picture to its box while the rows stream;
--full-decode decodes the whole picture and fits it afterwards. Both must
give the same pixels, for every model and stored row order, in boxes the
picture fills one way or the other and in one it already fits."""

import os
import random
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(__file__))
from thumbnail_packages import image_bytes, write_package  # noqa: E402

BIN = os.environ.get("ZEL_BIN", os.path.join(os.environ.get("ZEL_BUILD_DIR", "build"), "bin"))
ZEL = os.path.join(BIN, "zel")


def noise(mode, size, seed):
    rng = random.Random(seed)
    bands = {"RGB": 3, "RGBA": 4, "L": 1, "P": 1, "1": 1}[mode]
    data = bytes(rng.randrange(256) for _ in range(size[0] * size[1] * bands))
    if mode == "1":
        return Image.frombytes("L", size, data).point(lambda v: 255 if v > 127 else 0).convert("1")
    if mode == "P":
        image = Image.frombytes("L", size, data).convert("P")
        image.putpalette([rng.randrange(256) for _ in range(768)])
        return image
    return Image.frombytes(mode, size, data)


def pictures():
    size = (301, 173)
    yield "png-rgb", image_bytes(noise("RGB", size, 1), "PNG")
    yield "png-rgba", image_bytes(noise("RGBA", size, 2), "PNG")
    yield "png-gray", image_bytes(noise("L", size, 3), "PNG")
    yield "png-palette", image_bytes(noise("P", size, 4), "PNG")
    yield "png-1bit", image_bytes(noise("1", size, 5), "PNG")
    yield "bmp", image_bytes(noise("RGB", size, 6), "BMP")
    yield "gif", image_bytes(noise("P", size, 7), "GIF")
    # Targa rows stored bottom first, turned upright before the fit.
    yield "tga", image_bytes(noise("RGB", size, 8), "TGA")
    # A TIFF whose orientation tag asks for a half turn.
    yield "tiff-rotated", (noise("RGB", size, 9), {274: 3})


def main():
    failures = []
    boxes = ["96x96", "100x37", "7x300", "320x200", "1x1"]
    with tempfile.TemporaryDirectory() as tmp:
        # What a package without a decodable picture gives, per box.
        broken = os.path.join(tmp, "broken.zel")
        write_package(broken, [("Sheet", ["thumb"])], {"thumb": b"not a picture"})
        fallback = {}
        for box in boxes:
            out = os.path.join(tmp, "f.png")
            subprocess.run([ZEL, "thumbnail", "--size", box, broken, out], check=True)
            fallback[box] = Image.open(out).convert("RGB").tobytes()
        for name, content in pictures():
            if isinstance(content, tuple):
                image, info = content
                path = os.path.join(tmp, name + ".tif")
                image.save(path, tiffinfo=info)
                with open(path, "rb") as f:
                    content = f.read()
            package = os.path.join(tmp, name + ".zel")
            write_package(package, [("Sheet", ["thumb"])], {"thumb": content})
            for box in boxes:
                streamed = os.path.join(tmp, "s.png")
                whole = os.path.join(tmp, "w.png")
                subprocess.run([ZEL, "thumbnail", "--size", box, package, streamed], check=True)
                subprocess.run([ZEL, "thumbnail", "--size", box, "--full-decode", package, whole], check=True)
                a, b = Image.open(streamed), Image.open(whole)
                if a.size != b.size or a.convert("RGB").tobytes() != b.convert("RGB").tobytes():
                    failures.append(f"{name} in {box}: streamed {a.size} differs from the whole decode {b.size}")
                if box != "1x1" and b.convert("RGB").tobytes() == fallback[box]:
                    failures.append(f"{name} in {box}: the fallback picture, not the package's")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
