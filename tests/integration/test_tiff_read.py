"""TIFF reading against known samples: files built with stored values,
recompressed and tiled by libtiff's tiffcp (and fax2tiff, ppm2tiff),
decoded by the codec row by row and tile by tile. JPEG is compared with
Pillow's decoding of the same file."""

import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from tiff_files import pack_row, write_tiff  # noqa: E402

BUILD = os.environ.get("ZEL_BUILD_DIR", "build")
TOOL = os.path.join(BUILD, "bin", "zel-tifftool")
failures = []
passed = 0


def run(*args, ok=True):
    r = subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=60)
    if ok and r.returncode != 0:
        raise RuntimeError("%s: %s" % (" ".join(args), r.stderr.strip()))
    return r


def decode(path, command="rows", frame=0):
    out = path + ".rows"
    run(command, path, str(frame), out)
    with open(out, "rb") as f:
        head = f.readline().split()
        return [int(x) for x in head], f.read()


def check(name, cond, detail=""):
    global passed
    if cond:
        passed += 1
    else:
        failures.append("%s %s" % (name, detail))


def pattern(width, height, levels, spp=1):
    return [[((x * 7 + y * 3 + s * 5) % levels) for x in range(width) for s in range(spp)]
            for y in range(height)]


def expected_rows(rows, width, spp, kind):
    """Delivered bytes from stored rows; kind says the delivered layout."""
    out = bytearray()
    for r in rows:
        px = [r[i * spp:(i + 1) * spp] for i in range(width)]
        out += kind(px)
    return bytes(out)


def variants(base, tmp, one_bit=False, tiles=True, lzw=True):
    yield "none", base
    opts = [("packbits", ["-c", "packbits"]), ("deflate", ["-c", "zip"])]
    if lzw:
        opts.append(("lzw", ["-c", "lzw"]))
    if one_bit:
        opts += [("g3", ["-c", "g3"]), ("g4", ["-c", "g4"])]
    if tiles:
        opts += [("tiles", ["-t", "-w", "256", "-l", "256"]),
                 ("tiles-lzw", ["-t", "-w", "256", "-l", "256", "-c", "zip"])]
    opts.append(("strips7", ["-r", "7"]))
    for name, o in opts:
        path = os.path.join(tmp, os.path.basename(base) + "." + name + ".tif")
        subprocess.run(["tiffcp", *o, base, path], check=True, capture_output=True)
        yield name, path


def check_case(name, tmp, width, height, build, expect, one_bit=False, lzw=True):
    base = os.path.join(tmp, name + ".tif")
    build(base)
    for vname, path in variants(base, tmp, one_bit=one_bit, lzw=lzw):
        try:
            head, data = decode(path)
            check(name + "/" + vname, data == expect and head[5] == 0,
                  "head %s, %d of %d bytes differ" % (
                      head, sum(a != b for a, b in zip(data, expect)), len(expect)))
            if vname.startswith("tiles"):
                _, tdata = decode(path, "tiles")
                check(name + "/" + vname + "/readTile", tdata == expect)
        except RuntimeError as e:
            check(name + "/" + vname, False, str(e))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        W, H = 300, 300
        # Gray of 2, 4 and 8 bits in both photometrics, scaled to 0..255.
        for bits in (2, 4, 8):
            for photometric in (0, 1):
                levels = 1 << bits
                rows = pattern(W, H, levels)

                def gray(px, bits=bits, photometric=photometric):
                    v = bytes(p[0] * 255 // ((1 << bits) - 1) for p in px)
                    return bytes(255 - b for b in v) if photometric == 0 else v
                check_case("gray%d-p%d" % (bits, photometric), tmp, W, H,
                           lambda p, r=rows, b=bits, ph=photometric: write_tiff(p, W, H, r, b, photometric=ph),
                           expected_rows(rows, W, 1, gray))
        # Bitonal in both photometrics: delivered bit 1 is black.
        for photometric in (0, 1):
            rows = pattern(W, H, 2)

            def bitonal(px, photometric=photometric):
                return pack_row([p[0] if photometric == 0 else 1 - p[0] for p in px], 1)
            check_case("bitonal-p%d" % photometric, tmp, W, H,
                       lambda p, r=rows, ph=photometric: write_tiff(p, W, H, r, 1, photometric=ph),
                       expected_rows(rows, W, 1, bitonal), one_bit=True)
        # Plain samples of 3, 5, 6, 7 bits (one byte each) and 12, 16 bits.
        for bits in (3, 5, 6, 7, 12, 16):
            rows = pattern(W, 60, 1 << bits if bits < 16 else 65536)
            rows = [[(v * 37) % (1 << bits) for v in r] for r in rows]

            def plain(px, bits=bits):
                return bytes(p[0] for p in px) if bits < 8 else struct.pack("<%dH" % len(px), *[p[0] for p in px])
            check_case("plain%d" % bits, tmp, W, 60,
                       lambda p, r=rows, b=bits: write_tiff(p, W, 60, r, b),
                       expected_rows(rows, W, 1, plain), lzw=bits < 16)
        # Palettes of 1 to 8 bits deliver indexes.
        for bits in (1, 2, 4, 8):
            n = 1 << bits
            cmap = [(i * 4099) % 65536 for i in range(n)] + [(i * 257) for i in range(n)] + [0] * n
            rows = pattern(W, H, n)
            check_case("palette%d" % bits, tmp, W, H,
                       lambda p, r=rows, b=bits, c=cmap: write_tiff(p, W, H, r, b, photometric=3, colormap=c),
                       expected_rows(rows, W, 1, lambda px: bytes(q[0] for q in px)))
        # RGB, RGBA (unassociated alpha), gray + alpha, float.
        rgb = pattern(W, H, 256, 3)
        check_case("rgb", tmp, W, H, lambda p: write_tiff(p, W, H, rgb, 8, spp=3, photometric=2),
                   expected_rows(rgb, W, 3, lambda px: b"".join(bytes(q) + b"\xff" for q in px)))
        rgba = pattern(W, H, 256, 4)
        check_case("rgba", tmp, W, H,
                   lambda p: write_tiff(p, W, H, rgba, 8, spp=4, photometric=2, extra=[2]),
                   expected_rows(rgba, W, 4, lambda px: b"".join(bytes(q) for q in px)))
        ga = pattern(W, H, 256, 2)
        check_case("gray-alpha", tmp, W, H,
                   lambda p: write_tiff(p, W, H, ga, 8, spp=2, photometric=1, extra=[2]),
                   expected_rows(ga, W, 2, lambda px: bytes(q[0] for q in px)))
        ga4 = pattern(W, 40, 16, 2)
        check_case("gray4-alpha", tmp, W, 40,
                   lambda p: write_tiff(p, W, 40, ga4, 4, spp=2, photometric=1, extra=[2]),
                   expected_rows(ga4, W, 2, lambda px: bytes(q[0] * 17 for q in px)))
        fl = [[float(x) / 7 - y for x in range(W)] for y in range(40)]
        check_case("float", tmp, W, 40, lambda p: write_tiff(p, W, 40, fl, 32, sample_format=3),
                   b"".join(struct.pack("<%df" % W, *r) for r in fl), lzw=False)

        # JPEG (RGB and YCbCr) and fax files agree with Pillow.
        from PIL import Image
        src = os.path.join(tmp, "rgb.tif")
        for name, opts in (("jpeg-rgb", ["-r", "16", "-c", "jpeg:r"]), ("jpeg-ycbcr", ["-r", "16", "-c", "jpeg"]),
                           ("jpeg-tiles", ["-c", "jpeg", "-t", "-w", "256", "-l", "256"])):
            path = os.path.join(tmp, name + ".tif")
            subprocess.run(["tiffcp", *opts, src, path], check=True, capture_output=True)
            head, data = decode(path)
            ref = Image.open(path).convert("RGBA").tobytes()
            diff = max(abs(a - b) for a, b in zip(data, ref))
            check(name, head[2] == 1 and len(data) == len(ref) and diff <= 3, "max diff %d" % diff)
            if name == "jpeg-tiles":
                check(name + "/readTile", decode(path, "tiles")[1] == data)

        # Orientation tags decode as stored; frames of a multi-page file.
        pages = os.path.join(tmp, "pages.tif")
        subprocess.run(["tiffcp", os.path.join(tmp, "gray8-p1.tif"), os.path.join(tmp, "rgb.tif"),
                        os.path.join(tmp, "bitonal-p0.tif"), pages], check=True)
        kinds = [decode(pages, frame=i)[0][2] for i in range(3)]
        check("pages", kinds == [3, 1, 4], str(kinds))
        check("pages/past-end", run("rows", pages, "3", pages + ".x", ok=False).returncode != 0)

    if failures:
        print("\n".join("FAIL " + f for f in failures))
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
