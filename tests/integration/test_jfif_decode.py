"""JPEGs made by cjpeg, wrjpgcom, Pillow and ImageMagick decode to the
pixels of djpeg -dct float, in full and at 1/2, 1/4 and 1/8; comments match
rdjpgcom and densities Pillow's."""

import os
import subprocess
import sys
import tempfile

from PIL import Image

BIN = os.environ.get("ZEL_BUILD_DIR", "build") + "/bin"
TOOL = os.path.join(BIN, "zel-jfiftool")
IM = "/usr/bin/convert-im6.q16"
failures = []


def run(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, **kw)


def picture(path, width, height, gray=False):
    img = Image.new("L" if gray else "RGB", (width, height))
    px = img.load()
    for y in range(height):
        for x in range(width):
            r = (x * 255) // max(1, width - 1)
            g = (y * 255) // max(1, height - 1)
            b = ((x ^ y) * 37) & 0xFF
            px[x, y] = (r + g) // 2 if gray else (r, g, b)
    img.save(path)


def pnm(path):
    img = Image.open(path)
    img.load()
    return img


def check_same(name, ours, theirs):
    a, b = pnm(ours), pnm(theirs)
    if a.mode != b.mode or a.size != b.size or a.tobytes() != b.tobytes():
        failures.append(f"{name}: {a.mode} {a.size} differs from {b.mode} {b.size}")


def reduced_denominator(w, h, n):
    want = (-(-w // n), -(-h // n))
    for d in (8, 4, 2):
        if -(-w // d) >= want[0] and -(-h // d) >= want[1]:
            return d, want
    return 1, want


def check_jpeg(tmp, name, jpeg):
    ours, theirs = os.path.join(tmp, "ours.pnm"), os.path.join(tmp, "theirs.pnm")
    run(TOOL, "decode", jpeg, ours)
    with open(theirs, "wb") as out:
        subprocess.run(["djpeg", "-dct", "float", "-pnm", jpeg], stdout=out, check=True)
    check_same(name, ours, theirs)
    w, h = Image.open(jpeg).size
    for n in (2, 4, 8):
        d, want = reduced_denominator(w, h, n)
        run(TOOL, "decode", jpeg, ours, "--reduce", str(want[0]), str(want[1]))
        with open(theirs, "wb") as out:
            subprocess.run(["djpeg", "-dct", "float", "-scale", f"1/{d}", "-pnm", jpeg], stdout=out,
                           check=True)
        check_same(f"{name} 1/{n}", ours, theirs)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        jpegs = []
        for (w, h) in ((61, 37), (1, 1), (17, 5)):
            src = os.path.join(tmp, f"src{w}x{h}.ppm")
            picture(src, w, h)
            variants = {
                "baseline": [], "progressive": ["-progressive"], "arithmetic": ["-arithmetic"],
                "restart": ["-restart", "1B"], "444": ["-sample", "1x1"], "422": ["-sample", "2x1"],
                "420": ["-sample", "2x2"], "gray": ["-grayscale"],
            }
            for label, opts in variants.items():
                out = os.path.join(tmp, f"cjpeg-{label}-{w}x{h}.jpg")
                run("cjpeg", "-quality", "85", *opts, "-outfile", out, src)
                jpegs.append((f"cjpeg {label} {w}x{h}", out))
            rgb = Image.open(src)
            for mode in ("RGB", "L", "CMYK"):
                out = os.path.join(tmp, f"pil-{mode}-{w}x{h}.jpg")
                rgb.convert(mode).save(out, quality=90)
                jpegs.append((f"Pillow {mode} {w}x{h}", out))
            out = os.path.join(tmp, f"im-{w}x{h}.jpg")
            run(IM, src, "-quality", "80", out)
            jpegs.append((f"ImageMagick {w}x{h}", out))
            out = os.path.join(tmp, f"im-ycck-{w}x{h}.jpg")
            run(IM, src, "-colorspace", "CMYK", "-define", "jpeg:colorspace=5", out)
            jpegs.append((f"ImageMagick YCCK {w}x{h}", out))
        for name, jpeg in jpegs:
            check_jpeg(tmp, name, jpeg)

        # Comments: wrjpgcom's, in file order, as rdjpgcom reads them.
        base = os.path.join(tmp, "cjpeg-baseline-61x37.jpg")
        one, two = os.path.join(tmp, "c1.jpg"), os.path.join(tmp, "c2.jpg")
        with open(one, "wb") as out:
            subprocess.run(["wrjpgcom", "-comment", "first comment", base], stdout=out, check=True)
        with open(two, "wb") as out:
            subprocess.run(["wrjpgcom", "-comment", "second\tline", one], stdout=out, check=True)
        ours = [l[len("comment "):] for l in run(TOOL, "info", two).stdout.decode().splitlines()
                if l.startswith("comment ")]
        theirs = run("rdjpgcom", two).stdout.decode().splitlines()
        if ours != ["first comment", "second\\x09line"] or theirs != ["first comment", "second\\011line"]:
            failures.append(f"comments: {ours} / {theirs}")

        # Density: Pillow's dpi, and none for the 1:1 default.
        dense = os.path.join(tmp, "dpi.jpg")
        Image.open(os.path.join(tmp, "src61x37.ppm")).save(dense, dpi=(300, 150))
        info = run(TOOL, "info", dense).stdout.decode()
        if "density 2 300 150" not in info:
            failures.append(f"density: {info}")
        if "density" in run(TOOL, "info", base).stdout.decode():
            failures.append("a 1:1 density was reported")

        # The YCCK file really is one: Adobe transform 2.
        data = open(os.path.join(tmp, "im-ycck-61x37.jpg"), "rb").read()
        at = data.find(b"Adobe")
        if at < 0 or data[at + 11] != 2:
            failures.append("ImageMagick wrote no YCCK file")

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
