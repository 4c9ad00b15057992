"""GeoTIFF and world files: geotifcp -e places an image as its world file
says; the codec reads that placement, keeps listgeo's view of the keys
through a TIFF copy, and writes world files that agree with listgeo -tfw."""

import os
import subprocess
import sys
import tempfile

BUILD = os.environ.get("ZEL_BUILD_DIR", "build")
TOOL = os.path.join(BUILD, "bin", "zel-tifftool")
failures = []
passed = 0

KEYS = """Geotiff_Information:
   Version: 1
   Key_Revision: 1.0
   Tagged_Information:
      End_Of_Tags.
   Keyed_Information:
      GTModelTypeGeoKey (Short,1): ModelTypeProjected
      GTRasterTypeGeoKey (Short,1): RasterPixelIsArea
      ProjectedCSTypeGeoKey (Short,1): Code-32633 (WGS 84 / UTM zone 33N)
      End_Of_Keys.
   End_Of_Geotiff.
"""


def check(name, cond, detail=""):
    global passed
    if cond:
        passed += 1
    else:
        failures.append("%s %s" % (name, detail))


def tool(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True)


def placements(path):
    out = tool("info", path, "0", "-").stdout
    return [line.split() for line in out.splitlines() if line.startswith("correlation")]


def numbers(path):
    with open(path) as f:
        return [float(v) for v in f.read().split()]


def main():
    from PIL import Image
    with tempfile.TemporaryDirectory() as tmp:
        base = os.path.join(tmp, "base.tif")
        Image.new("L", (100, 50), 90).save(base)
        world = [(2, 0, 0, -2, 101, 199), (0.5, 0.25, 0.25, -0.5, 1000.25, 2000.75)]
        for n, w in enumerate(world):
            wf = os.path.join(tmp, "w%d.tfw" % n)
            with open(wf, "w") as f:
                f.write("\n".join(str(v) for v in w) + "\n")
            keys = os.path.join(tmp, "keys.txt")
            with open(keys, "w") as f:
                f.write(KEYS)
            geo = os.path.join(tmp, "geo%d.tif" % n)
            subprocess.run(["geotifcp", "-e", wf, "-g", keys, base, geo], check=True, capture_output=True)
            p = placements(geo)
            check("geo%d/placement" % n, len(p) == 1 and p[0][2] in ("3", "6"), str(p))
            # The placement as the world file gives it, for the same image.
            plain = os.path.join(tmp, "plain%d.tif" % n)
            subprocess.run(["cp", base, plain], check=True)
            subprocess.run(["cp", wf, os.path.join(tmp, "plain%d.tfw" % n)], check=True)
            q = placements(plain)
            check("geo%d/world-agrees" % n, len(q) == 1 and len(p) == 1 and
                  all(abs(float(p[0][i]) - float(q[0][i])) < 1e-6 for i in (4, 5, 7, 8, 10)), "%s %s" % (p, q))
            # TIFF to TIFF keeps listgeo's output.
            copy = os.path.join(tmp, "copy%d.tif" % n)
            r = tool("copy", geo, copy)
            check("geo%d/copy" % n, r.returncode == 0, r.stderr)
            a = subprocess.run(["listgeo", geo], capture_output=True, text=True).stdout
            b = subprocess.run(["listgeo", copy], capture_output=True, text=True).stdout
            check("geo%d/listgeo" % n, a == b and ("ModelTiepointTag" in a or "ModelTransformationTag" in a), a + b)
            # A world file written for another format matches listgeo -tfw.
            target = os.path.join(tmp, "out%d.png" % n)
            r = tool("world", geo, "0", target)
            check("geo%d/world" % n, r.returncode == 0, r.stderr)
            subprocess.run(["listgeo", "-tfw", geo], capture_output=True, check=True)
            mine = numbers(os.path.join(tmp, "out%d.pgw" % n))
            theirs = numbers(os.path.join(tmp, "geo%d.tfw" % n))
            check("geo%d/tfw" % n, len(mine) == 6 and all(abs(x - y) < 1e-9 for x, y in zip(mine, theirs)),
                  "%s %s" % (mine, theirs))
        # A world file beside a TIFF travels to the copy, retargeted.
        copy = os.path.join(tmp, "plaincopy.tif")
        check("world/copy", tool("copy", os.path.join(tmp, "plain0.tif"), copy).returncode == 0)
        check("world/beside", os.path.exists(os.path.join(tmp, "plaincopy.tfw")) and
              numbers(os.path.join(tmp, "plaincopy.tfw")) == [2, 0, 0, -2, 101, 199])
        # A lying resource file is ignored, not fatal.
        with open(os.path.join(tmp, "plain1.res"), "wb") as f:
            f.write(b"ZEL RESOURCE FILE\r\x1a\r" + b"\0" * 6 + b"II\x02\x00\x00\x00\xff\xff\xff\x7f")
        check("res/lying", len(placements(os.path.join(tmp, "plain1.tif"))) == 1)

    if failures:
        print("\n".join("FAIL " + f for f in failures))
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
