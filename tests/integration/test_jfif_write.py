"""Written JPEGs open in Pillow and djpeg with their comments and density,
and at quality q carry the tables of cjpeg -baseline -quality q."""

import os
import subprocess
import sys
import tempfile

from PIL import Image

TOOL = os.path.join(os.environ.get("ZEL_BUILD_DIR", "build"), "bin", "zel-jfiftool")
failures = []


def main():
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.ppm")
        img = Image.new("RGB", (45, 31))
        img.putdata([((x * 5) & 255, (y * 8) & 255, (x * y) & 255) for y in range(31) for x in range(45)])
        img.save(src)
        gray = os.path.join(tmp, "gray.pgm")
        img.convert("L").save(gray)

        for q in (10, 50, 75, 95, 100):
            ours, theirs = os.path.join(tmp, f"ours{q}.jpg"), os.path.join(tmp, f"cjpeg{q}.jpg")
            subprocess.run([TOOL, "write", src, ours, "--quality", str(q)], check=True)
            subprocess.run(["cjpeg", "-baseline", "-quality", str(q), "-outfile", theirs, src], check=True)
            if Image.open(ours).quantization != Image.open(theirs).quantization:
                failures.append(f"quality {q}: tables differ")

        out = os.path.join(tmp, "props.jpg")
        subprocess.run([TOOL, "write", src, out, "--comment", "hello there", "--comment", "two",
                        "--density", "2", "300", "150", "--progressive"], check=True)
        im = Image.open(out)
        im.load()
        if im.info.get("dpi") != (300, 150):
            failures.append(f"dpi {im.info.get('dpi')}")
        if not im.info.get("progressive"):
            failures.append("not progressive")
        comments = subprocess.run(["rdjpgcom", out], capture_output=True, check=True).stdout.decode()
        if comments.splitlines() != ["hello there", "two"]:
            failures.append(f"comments {comments!r}")
        decoded = subprocess.run(["djpeg", "-pnm", out], capture_output=True, check=True).stdout
        if not decoded.startswith(b"P6\n45 31"):
            failures.append("djpeg could not read the file")

        out = os.path.join(tmp, "gray.jpg")
        subprocess.run([TOOL, "write", gray, out, "--density", "1", "40", "40"], check=True)
        im = Image.open(out)
        if im.mode != "L" or im.info.get("jfif_unit") != 2 or im.info.get("jfif_density") != (40, 40):
            failures.append(f"gray: {im.mode} {im.info}")

        # A write that fails leaves no file behind.
        bad = os.path.join(tmp, "bad.jpg")
        wide = os.path.join(tmp, "wide.pgm")
        Image.new("L", (70000, 1)).save(wide)
        rc = subprocess.run([TOOL, "write", wide, bad], capture_output=True).returncode
        if rc == 0 or os.path.exists(bad):
            failures.append("a failed write left its file")

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
