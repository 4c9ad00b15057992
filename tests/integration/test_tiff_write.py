"""TIFF writing: every writable layout is written again by the codec in
each compression and organisation, and must read back identically, show
its tags in tiffdump and open in Pillow."""

import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from tiff_files import write_tiff  # noqa: E402

BUILD = os.environ.get("ZEL_BUILD_DIR", "build")
TOOL = os.path.join(BUILD, "bin", "zel-tifftool")
failures = []
passed = 0


def check(name, cond, detail=""):
    global passed
    if cond:
        passed += 1
    else:
        failures.append("%s %s" % (name, detail))


def decode(path):
    out = path + ".rows"
    r = subprocess.run([TOOL, "rows", path, "0", out], capture_output=True, text=True)
    if r.returncode:
        return None, r.stderr
    with open(out, "rb") as f:
        return f.readline().split(), f.read()


def main():
    from PIL import Image
    with tempfile.TemporaryDirectory() as tmp:
        W, H = 300, 70
        sources = {}

        def src(name, **kw):
            rows = kw.pop("rows")
            path = os.path.join(tmp, name + ".tif")
            write_tiff(path, W, H, rows, **kw)
            sources[name] = path

        pat = lambda levels, spp=1: [[(x * 7 + y * 3 + s * 5) % levels for x in range(W) for s in range(spp)]
                                     for y in range(H)]
        src("bitonal", rows=pat(2), bits=1, photometric=0)
        src("gray8", rows=pat(256), bits=8)
        src("gray4", rows=pat(16), bits=4)
        src("palette4", rows=pat(16), bits=4, photometric=3,
            colormap=[i * 4096 for i in range(16)] * 3)
        src("palette8", rows=pat(256), bits=8, photometric=3,
            colormap=[i * 256 for i in range(256)] + [0] * 256 + [65535] * 256)
        src("rgb", rows=pat(256, 3), bits=8, spp=3, photometric=2)
        src("rgba", rows=pat(256, 4), bits=8, spp=4, photometric=2, extra=[2])
        src("plain16", rows=pat(4096), bits=16, extra_tags=[(281, 3, [4095])])
        src("float", rows=[[x / 3.0 - y for x in range(W)] for y in range(H)], bits=32, sample_format=3)

        compressions = {"bitonal": [0, 9, 1, 3, 4, 5], "plain16": [0, 5], "float": [0, 9],
                        "rgb": [0, 9, 5], "rgba": [0, 9, 5]}
        for name, path in sources.items():
            _, want = decode(path)
            for code in compressions.get(name, [0, 9, 6, 5]):
                for org in (["strips", "16"], ["tiles", "256"], []):
                    # No tiles for 16-bit samples; fax coding only in strips.
                    if org[:1] == ["tiles"] and (name == "plain16" or 1 <= code <= 4):
                        continue
                    out = os.path.join(tmp, "%s-%d-%s.tif" % (name, code, "-".join(org) or "default"))
                    r = subprocess.run([TOOL, "copy", path, out, str(code), *org], capture_output=True, text=True)
                    label = os.path.basename(out)
                    if r.returncode:
                        check(label, False, r.stderr.strip())
                        continue
                    head, got = decode(out)
                    check(label, got == want, "read back differs: %s" % head)
                    dump = subprocess.run(["tiffdump", out], capture_output=True, text=True).stdout
                    check(label + "/tags", ("TileWidth" in dump) == (org[:1] == ["tiles"]))
                    try:
                        Image.open(out).load()
                        check(label + "/pillow", True)
                    except Exception as e:  # Pillow lacks some layouts (2-channel float...)
                        check(label + "/pillow", name in ("float", "plain16"), str(e))
        # Pixels as Pillow sees them agree for the colour layouts.
        for name in ("gray8", "rgb", "rgba", "palette8"):
            out = os.path.join(tmp, name + "-9-tiles-256.tif")
            a = Image.open(sources[name]).convert("RGBA").tobytes()
            b = Image.open(out).convert("RGBA").tobytes()
            check(name + "/pillow-pixels", a == b)
        dump = subprocess.run(["tiffdump", os.path.join(tmp, "plain16-0-strips-16.tif")],
                              capture_output=True, text=True).stdout
        check("plain16/max-sample", "MaxSampleValue (281) SHORT (3) 1<4095>" in dump and
              "SMaxSampleValue (341)" in dump, dump)
        dump = subprocess.run(["tiffdump", os.path.join(tmp, "rgba-0-default.tif")],
                              capture_output=True, text=True).stdout
        check("rgba/extra-samples", "ExtraSamples (338) SHORT (3) 1<2>" in dump)
        # JPEG: lossy, but close.
        out = os.path.join(tmp, "rgb-jpeg.tif")
        r = subprocess.run([TOOL, "copy", sources["rgb"], out, "8", "strips", "20"], capture_output=True, text=True)
        check("jpeg", r.returncode == 0, r.stderr)
        if r.returncode == 0:
            a = Image.open(sources["rgb"]).convert("RGB").tobytes()
            b = Image.open(out).convert("RGB").tobytes()
            check("jpeg/close", sum(abs(x - y) for x, y in zip(a, b)) / len(a) < 12)
        r = subprocess.run([TOOL, "copy", sources["gray4"], os.path.join(tmp, "g4j.tif"), "8"],
                           capture_output=True, text=True)
        check("jpeg/refused-for-4-bit", r.returncode != 0)
        # An existing file is never overwritten.
        r = subprocess.run([TOOL, "copy", sources["rgb"], sources["gray8"]], capture_output=True, text=True)
        check("existing", r.returncode != 0 and os.path.getsize(sources["gray8"]) > 0)

    if failures:
        print("\n".join("FAIL " + f for f in failures))
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
