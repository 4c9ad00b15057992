"""zel thumbnail and zel-thumbnailer of a package whose thumbnail is a
JPEG: the component's picture decoded at 1/8 is exactly djpeg's 1/8
pixels; the thumbnailer's averages djpeg's 1/4 as Pillow's box filter
does; with --full-decode the same size and margins."""

import io
import os
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(__file__))
from thumbnail_packages import fitted, write_package  # noqa: E402

BIN = os.environ.get("ZEL_BIN", os.path.join(os.environ.get("ZEL_BUILD_DIR", "build"), "bin"))
ZEL = os.path.join(BIN, "zel")
THUMBNAILER = os.path.join(BIN, "zel-thumbnailer")
failures = []


def main():
    with tempfile.TemporaryDirectory() as tmp:
        def p(name):
            return os.path.join(tmp, name)

        w, h = 2048, 1536
        img = Image.linear_gradient("L").resize((w, h))
        img = Image.merge("RGB", (img, img.rotate(90).resize((w, h)), img.transpose(Image.FLIP_LEFT_RIGHT)))
        img.save(p("src.ppm"))
        subprocess.run(["cjpeg", "-quality", "85", "-outfile", p("thumb.jpg"), p("src.ppm")], check=True)
        with open(p("thumb.jpg"), "rb") as f:
            jpeg = f.read()
        write_package(p("pkg.zel"), [("Sheet", ["thumb.jpg"])], {"thumb.jpg": jpeg})

        subprocess.run([ZEL, "thumbnail", "--component", "--size", "256x192", p("pkg.zel"), p("reduced.png")], check=True)
        ref = subprocess.run(["djpeg", "-dct", "float", "-scale", "1/8", "-pnm", p("thumb.jpg")],
                             capture_output=True, check=True).stdout
        with open(p("ref.ppm"), "wb") as f:
            f.write(ref)
        if Image.open(p("reduced.png")).convert("RGB").tobytes() != Image.open(p("ref.ppm")).tobytes():
            failures.append("the 256x192 thumbnail is not djpeg's 1/8")

        subprocess.run([THUMBNAILER, "-s", "256", p("pkg.zel"), p("t.png")], check=True)
        quarter = subprocess.run(["djpeg", "-dct", "float", "-scale", "1/4", "-pnm", p("thumb.jpg")],
                                 capture_output=True, check=True).stdout
        want = Image.open(io.BytesIO(quarter)).convert("RGB").resize((256, 192), Image.BOX)
        got = Image.open(p("t.png")).convert("RGB")
        if got.size != want.size or max(abs(a - b) for s, t in zip(got.getdata(), want.getdata())
                                        for a, b in zip(s, t)) > 2:
            failures.append("zel-thumbnailer -s 256 is not djpeg's 1/4 averaged")
        subprocess.run([THUMBNAILER, "--full-decode", "-s", "256", p("pkg.zel"), p("tf.png")], check=True)
        if Image.open(p("tf.png")).size != (256, 192):
            failures.append(f"zel-thumbnailer --full-decode: {Image.open(p('tf.png')).size}")

        for box in ((256, 192), (100, 100), (300, 120)):
            arg = f"{box[0]}x{box[1]}"
            subprocess.run([ZEL, "thumbnail", "--component", "--size", arg, p("pkg.zel"), p("r.png")], check=True)
            subprocess.run([ZEL, "thumbnail", "--component", "--size", arg, "--full-decode", p("pkg.zel"), p("f.png")], check=True)
            want = fitted(box[0], box[1], w, h)[:2]
            sizes = (Image.open(p("r.png")).size, Image.open(p("f.png")).size)
            if sizes != (want, want):
                failures.append(f"box {arg}: sizes {sizes}, wanted {want}")

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
