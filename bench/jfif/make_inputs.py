"""Deterministic JPEG inputs for the JPEG benchmark, and packages holding
them as their thumbnails: 1024x1024, 4096x4096 and 6000x4000 at 4:2:0
quality 85, a progressive 4096x4096, and a 1x1."""

import os
import subprocess
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "integration"))
from thumbnail_packages import write_package  # noqa: E402


def picture(w, h):
    detail = Image.effect_mandelbrot((w, h), (-2.0, -1.2, 0.8, 1.2), 60)
    across = Image.linear_gradient("L").resize((w, h)).rotate(90)
    round_ = Image.radial_gradient("L").resize((w, h))
    return Image.merge("RGB", (detail, across, round_))


def main(out):
    os.makedirs(out, exist_ok=True)
    sizes = {"1024": (1024, 1024), "4096": (4096, 4096), "6000x4000": (6000, 4000), "1x1": (1, 1)}
    for name, (w, h) in sizes.items():
        jpg = os.path.join(out, f"{name}.jpg")
        if not os.path.exists(jpg):
            ppm = os.path.join(out, f"{name}.ppm")
            picture(w, h).save(ppm)
            subprocess.run(["cjpeg", "-quality", "85", "-sample", "2x2", "-outfile", jpg, ppm], check=True)
            if name == "4096":
                subprocess.run(["cjpeg", "-quality", "85", "-sample", "2x2", "-progressive", "-outfile",
                                os.path.join(out, "4096p.jpg"), ppm], check=True)
            os.remove(ppm)
    for name in ("1024", "4096", "6000x4000", "4096p", "1x1"):
        with open(os.path.join(out, f"{name}.jpg"), "rb") as f:
            write_package(os.path.join(out, f"{name}.zel"), [("Sheet", ["thumb.jpg"])], {"thumb.jpg": f.read()})


if __name__ == "__main__":
    main(sys.argv[1])
