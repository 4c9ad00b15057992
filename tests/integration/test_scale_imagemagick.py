"""Scaled row providers against ImageMagick: whole-factor enlargement by
the plain scale equals -sample, and each filter code on a smooth picture
comes within 30 dB PSNR of -resize with the matching -filter."""

import math
import os
import subprocess
import sys
import tempfile

from PIL import Image

TOOL = os.path.join(os.environ.get("ZEL_BUILD_DIR", "build"), "bin", "zel-jfiftool")
IM = "/usr/bin/convert-im6.q16"
FILTERS = {1: "Triangle", 2: "Hermite", 3: "Quadratic", 4: "Cubic", 5: "Lanczos", 6: "Mitchell"}
failures = []


def psnr(a, b):
    if a.size != b.size or a.mode != b.mode:
        return -1.0
    da, db = a.tobytes(), b.tobytes()
    mse = sum((x - y) ** 2 for x, y in zip(da, db)) / len(da)
    return 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)


def smooth(path, w, h):
    img = Image.new("RGB", (w, h))
    img.putdata([(int(127 + 120 * math.sin(x / 23.0)), int(127 + 120 * math.cos(y / 17.0)),
                  int(127 + 60 * math.sin((x + y) / 31.0))) for y in range(h) for x in range(w)])
    img.save(path, quality=100, subsampling=0)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        def p(name):
            return os.path.join(tmp, name)

        smooth(p("big.jpg"), 400, 300)
        smooth(p("small.jpg"), 100, 75)
        for name in ("big", "small"):
            subprocess.run([TOOL, "decode", p(name + ".jpg"), p(name + ".ppm")], check=True)

        # Whole-factor enlargement: the plain scale replicates pixels.
        subprocess.run([TOOL, "scale", p("small.jpg"), p("ours.ppm"), "3", "0"], check=True)
        subprocess.run([IM, p("small.ppm"), "-sample", "300%", p("theirs.ppm")], check=True)
        if Image.open(p("ours.ppm")).tobytes() != Image.open(p("theirs.ppm")).tobytes():
            failures.append("plain 3x enlargement differs from -sample")

        for code, name in FILTERS.items():
            for src, factor, size in (("big", "0.2", "80x60!"), ("small", "4", "400x300!")):
                subprocess.run([TOOL, "scale", p(src + ".jpg"), p("ours.ppm"), factor, str(code)], check=True)
                subprocess.run([IM, p(src + ".ppm"), "-filter", name, "-resize", size, p("theirs.ppm")],
                               check=True)
                value = psnr(Image.open(p("ours.ppm")), Image.open(p("theirs.ppm")))
                if value < 30:
                    failures.append(f"code {code} ({name}) x{factor}: {value:.1f} dB")

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
