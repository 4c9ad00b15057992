"""zel image with JPEGs: info shows density, escaped comments and the
placement of a world file beside the image; convert writes JPEG options
and scales, reduced-decoding where asked."""

import os
import subprocess
import sys
import tempfile

from PIL import Image

ZEL = os.path.join(os.environ.get("ZEL_BIN", os.path.join(os.environ.get("ZEL_BUILD_DIR", "build"), "bin")), "zel")
failures = []


def zel(*args, ok=True):
    r = subprocess.run([ZEL, "image", *args], capture_output=True)
    if ok and r.returncode != 0:
        failures.append(f"zel image {' '.join(args)}: {r.stderr.decode()}")
    return r


def main():
    with tempfile.TemporaryDirectory() as tmp:
        def p(name):
            return os.path.join(tmp, name)

        img = Image.new("RGB", (64, 48))
        img.putdata([(x * 4, y * 5, (x * y) & 255) for y in range(48) for x in range(64)])
        img.save(p("src.png"))
        img.save(p("src.ppm"))
        subprocess.run(["cjpeg", "-quality", "90", "-outfile", p("src.jpg"), p("src.ppm")], check=True)
        img.save(p("dpi.jpg"), dpi=(300, 150), comment=b"line\x01two")

        info = zel("info", p("dpi.jpg")).stdout.decode()
        if "300 x 150 per inch" not in info or "line\\x01two" not in info:
            failures.append(f"info: {info}")
        info = zel("info", "--json", p("dpi.jpg")).stdout.decode()
        if "\\\\x01" not in info:
            failures.append(f"json info: {info}")
        with open(p("dpi.jgw"), "w") as f:
            f.write("2\n0\n0\n-2\n101\n199\n")
        info = zel("info", p("dpi.jpg")).stdout.decode()
        if "World file: origin 100, 104; pixel 2 x 2; rotation 0" not in info:
            failures.append(f"info with a world file: {info}")

        zel("convert", p("src.png"), p("out.jpg"), "--quality", "60", "--progressive",
            "--comment", "first", "--comment", "second")
        out = Image.open(p("out.jpg"))
        subprocess.run(["cjpeg", "-baseline", "-quality", "60", "-outfile", p("ref.jpg"), p("src.ppm")], check=True)
        if out.quantization != Image.open(p("ref.jpg")).quantization or not out.info.get("progressive"):
            failures.append("convert: quality or progressive not written")
        comments = subprocess.run(["rdjpgcom", p("out.jpg")], capture_output=True).stdout.decode().splitlines()
        if comments != ["first", "second"]:
            failures.append(f"convert: comments {comments}")

        # 1/8 by reduced decoding alone gives djpeg's 1/8 pixels.
        zel("convert", p("src.jpg"), p("eighth.png"), "--scale", "0.125", "--reduced-decode")
        ref = subprocess.run(["djpeg", "-dct", "float", "-scale", "1/8", "-pnm", p("src.jpg")],
                             capture_output=True, check=True).stdout
        with open(p("ref.ppm"), "wb") as f:
            f.write(ref)
        if Image.open(p("eighth.png")).convert("RGB").tobytes() != Image.open(p("ref.ppm")).tobytes():
            failures.append("reduced decode at 1/8 differs from djpeg")
        zel("convert", p("src.jpg"), p("small.png"), "--scale", "0.3", "--filter", "mitchell", "--reduced-decode")
        if Image.open(p("small.png")).size != (19, 14):
            failures.append(f"scaled size {Image.open(p('small.png')).size}")

        for bad in (["--scale", "0"], ["--scale", "inf"], ["--filter", "box"], ["--quality", "101"]):
            r = zel("convert", p("src.jpg"), p("bad.png"), *bad, ok=False)
            if r.returncode == 0 or os.path.exists(p("bad.png")):
                failures.append(f"accepted {bad}")
        r = zel("convert", p("src.jpg"), p("bad.png"), "--quality", "50", ok=False)
        if r.returncode == 0:
            failures.append("--quality accepted for PNG output")

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
