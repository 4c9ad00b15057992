"""Writes the deterministic inputs of the thumbnail and decode benchmarks:
for each side N, a drawing-like RGB picture thumb-N.png (white sheet, grid,
filled shapes, a gradient band and a noisy photo-like patch) and a package
package-N.zel whose one section has that picture as its thumbnail. The
package's manifest and descriptor are those of scripts/make-example.py.

usage: make_inputs.py DIR SIDE...
"""

import importlib.util
import io
import os
import random
import sys
import zipfile

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
FIXED_TIME = (2026, 12, 22, 12, 0, 0)


def example_module():
    path = os.path.join(HERE, "..", "scripts", "make-example.py")
    module_spec = importlib.util.spec_from_file_location("make_example", path)
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return module


def picture(side):
    rng = random.Random(side)
    image = Image.new("RGB", (side, side), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    step = max(8, side // 32)
    for v in range(0, side, step):
        draw.line([(v, 0), (v, side)], fill=(200, 210, 230))
        draw.line([(0, v), (side, v)], fill=(200, 210, 230))
    for _ in range(40):
        x0, y0 = rng.randrange(side), rng.randrange(side)
        w, h = rng.randrange(side // 16, side // 3), rng.randrange(side // 16, side // 3)
        colour = tuple(rng.randrange(256) for _ in range(3))
        if rng.random() < 0.5:
            draw.rectangle([x0, y0, x0 + w, y0 + h], outline=(20, 20, 20), fill=colour,
                           width=max(1, side // 512))
        else:
            draw.ellipse([x0, y0, x0 + w, y0 + h], outline=(20, 20, 20), fill=colour,
                         width=max(1, side // 512))
    band = Image.linear_gradient("L").resize((side, side // 8)).convert("RGB")
    image.paste(band, (0, side - side // 8))
    patch = side // 4
    noise = Image.frombytes("RGB", (patch, patch), rng.randbytes(patch * patch * 3))
    image.paste(Image.blend(noise, image.crop((0, 0, patch, patch)), 0.6), (side // 2, side // 8))
    out = io.BytesIO()
    image.save(out, "PNG", compress_level=6)
    return out.getvalue()


def package(example, png):
    data = io.BytesIO()
    data.write(b"(ZEL V06.00)")
    with zipfile.ZipFile(data, "w") as archive:
        for name, body in (("manifest.xml", example.MANIFEST.encode()),
                           (example.SECTION + "\\descriptor.xml", example.DESCRIPTOR.encode()),
                           (example.SECTION + "\\thumb.png", png)):
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, body, compresslevel=6)
    return data.getvalue()


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    example = example_module()
    for side in map(int, sys.argv[2:]):
        png = picture(side)
        with open(os.path.join(out_dir, f"thumb-{side}.png"), "wb") as f:
            f.write(png)
        with open(os.path.join(out_dir, f"package-{side}.zel"), "wb") as f:
            f.write(package(example, png))
        print(f"{side}x{side}: PNG {len(png) / 1e6:.2f} MB")


if __name__ == "__main__":
    main()
