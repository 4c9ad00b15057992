"""zel image info and convert with TIFF files: frames, compression and
organisation options, placements, and damaged input."""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from tiff_files import write_tiff  # noqa: E402

ZEL = os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel")
failures = []
passed = 0


def check(name, cond, detail=""):
    global passed
    if cond:
        passed += 1
    else:
        failures.append("%s %s" % (name, detail))


def zel(*args):
    return subprocess.run([ZEL, "image", *args], capture_output=True, text=True, timeout=120)


def main():
    from PIL import Image
    with tempfile.TemporaryDirectory() as tmp:
        a = os.path.join(tmp, "a.tif")
        b = os.path.join(tmp, "b.tif")
        Image.new("RGB", (64, 40), (200, 30, 90)).save(a)
        Image.new("L", (30, 20), 77).save(b)
        pages = os.path.join(tmp, "pages.tif")
        subprocess.run(["tiffcp", a, b, pages], check=True)
        with open(os.path.join(tmp, "pages.tfw"), "w") as f:
            f.write("2\n0\n0\n-2\n101\n199\n")

        r = zel("info", "--json", "--frame", "1", pages)
        info = json.loads(r.stdout) if r.returncode == 0 else {}
        check("info/frame", info.get("frames") == 2 and info.get("width") == 30 and info.get("colour") == "gray",
              r.stdout + r.stderr)
        check("info/correlation", any("origin" in str(p.get("value")) for p in info.get("properties", [])))
        check("info/no-frame", zel("info", "--frame", "5", pages).returncode != 0)

        out = os.path.join(tmp, "all.tif")
        r = zel("convert", "--all-frames", "--compression", "deflate", "--tiles", "32", pages, out)
        check("convert/all-frames", r.returncode == 0, r.stderr)
        if r.returncode == 0:
            im = Image.open(out)
            check("convert/frames", im.n_frames == 2)
            im.seek(1)
            check("convert/pixels", im.convert("L").getpixel((3, 3)) == 77)
            dump = subprocess.run(["tiffdump", out], capture_output=True, text=True).stdout
            check("convert/tags", "TileWidth (322)" in dump and "Compression (259) SHORT (3) 1<8>" in dump)
            check("convert/world", os.path.exists(os.path.join(tmp, "all.tfw")))

        out = os.path.join(tmp, "second.png")
        r = zel("convert", "--frame", "1", pages, out)
        check("convert/png", r.returncode == 0 and Image.open(out).size == (30, 20), r.stderr)
        check("convert/pgw", os.path.exists(os.path.join(tmp, "second.pgw")))
        check("convert/tiff-only", zel("convert", "--tiles", "32", pages, os.path.join(tmp, "x.png")).returncode == 2)
        check("convert/bad-tiles", zel("convert", "--tiles", "100", pages, os.path.join(tmp, "x.tif")).returncode == 2)
        r = zel("convert", "--compression", "g4", pages, os.path.join(tmp, "x.tif"))
        check("convert/g4-refused", r.returncode != 0 and not os.path.exists(os.path.join(tmp, "x.tif")))

        # LZW input: mode 0 cannot read it, the default mode 2 can.
        lzw = os.path.join(tmp, "lzw.tif")
        subprocess.run(["tiffcp", "-c", "lzw", a, lzw], check=True)
        check("lzw/mode0", zel("convert", "--tiff-lzw", "0", lzw, os.path.join(tmp, "l0.png")).returncode != 0)
        check("lzw/mode2", zel("convert", lzw, os.path.join(tmp, "l2.png")).returncode == 0)

        # Orientations 1 to 8 come out upright, as Pillow and tifftopnm
        # turn them when they load.
        src = Image.new("RGB", (5, 3))
        src.putdata([(x * 50, y * 100, 7) for y in range(3) for x in range(5)])
        for o in range(1, 9):
            path = os.path.join(tmp, "o%d.tif" % o)
            src.save(path)
            subprocess.run(["tiffset", "-s", "274", str(o), path], check=True, capture_output=True)
            png = os.path.join(tmp, "o%d.png" % o)
            r = zel("convert", path, png)
            want = Image.open(path).convert("RGB")
            got = Image.open(png).convert("RGB") if r.returncode == 0 else None
            check("orientation%d" % o, got is not None and got.size == want.size and
                  got.tobytes() == want.tobytes(), r.stderr)

        # A damaged input (rows cut from the end of its strip): an error and
        # no output.
        damaged = os.path.join(tmp, "damaged.tif")
        write_tiff(damaged, 200, 200, [[10] * 200] * 200, 8)
        with open(damaged, "r+b") as f:
            f.truncate(os.path.getsize(damaged) - 200 * 150)
        for target in ("d.png", "d.tif"):
            r = zel("convert", damaged, os.path.join(tmp, target))
            check("damaged/" + target, r.returncode != 0 and not os.path.exists(os.path.join(tmp, target)),
                  r.stderr)

    if failures:
        print("\n".join("FAIL " + f for f in failures))
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
