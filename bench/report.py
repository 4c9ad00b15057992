"""Prints the table of bench/run.sh from hyperfine's JSON exports: medians,
CPU times and the ratios ours / theirs, then each target with its verdict.

usage: report.py JSON_DIR OUT_DIR PEAK_KIB FILES_MB PACKAGE_MB ENTRIES"""

import json
import os
import sys

from PIL import Image, ImageChops, ImageStat

DECODED_4096_MIB = 4096 * 4096 * 4 / 2**20  # one RGBA copy: 64 MiB


def load(json_dir, group):
    with open(os.path.join(json_dir, group + ".json")) as f:
        results = json.load(f)["results"]
    return {r["command"]: (r["median"], r["user"] + r["system"]) for r in results}


def main():
    json_dir, out_dir, peak_kib, files_mb, package_mb, entries = sys.argv[1:]
    targets = []
    width = 44

    def header(title):
        print(f"\n{title:{width}} {'wall s':>9} {'cpu s':>9}   ours/peer wall  cpu")

    def row(name, value, ours=None):
        wall, cpu = value
        line = f"  {name:{width - 2}} {wall:9.4f} {cpu:9.4f}"
        if ours is not None:
            line += f"   {ours[0] / wall:14.2f} {ours[1] / cpu:5.2f}"
        print(line)

    def target(label, ours, peer, limit):
        wall, cpu = ours[0] / peer[0], ours[1] / peer[1]
        targets.append((label, f"{wall:.2f}", f"{cpu:.2f}", limit, wall <= limit))

    for side in (256, 1024, 4096):
        results = load(json_dir, f"thumbnail-{side}")
        ours = results.pop("zel thumbnail")
        header(f"PNG thumbnail {side}x{side} into 256x256")
        row("zel thumbnail (the package)", ours)
        for name, value in results.items():
            row(name, value, ours)
        if side >= 1024:
            target(f"thumbnail {side}²: zel / gdk-pixbuf-thumbnailer", ours, results["gdk-pixbuf-thumbnailer"],
                   0.80 if side == 1024 else 0.70)
            target(f"thumbnail {side}²: zel / floor", ours, results["floor"], 1.15)

    results = load(json_dir, "decode-4096")
    header("PNG decode 4096x4096 to RGBA rows")
    row("Tessa (descriptor and row provider)", results["Tessa decode"])
    row("minimal libpng loop", results["libpng loop"], results["Tessa decode"])
    target("decode 4096²: Tessa / libpng loop", results["Tessa decode"], results["libpng loop"], 1.10)

    results = load(json_dir, "read-all")
    header(f"Read every entry: {entries} entries, {files_mb} MB in {package_mb} MB")
    row("zel (every entry through the ZIP layer)", results["zel read every entry"])
    row("unzip -p > /dev/null", results["unzip -p"], results["zel read every entry"])
    target("read every entry: zel / unzip -p", results["zel read every entry"], results["unzip -p"], 1.00)

    peak_mib = int(peak_kib) / 1024
    print(f"\nPeak resident memory of zel thumbnail on 4096²: {peak_mib:.1f} MiB"
          f" = {peak_mib / DECODED_4096_MIB:.2f} x one decoded RGBA copy (64 MiB)")
    targets.append(("peak memory 4096² / 64 MiB", f"{peak_mib / DECODED_4096_MIB:.2f}", "", 2.20,
                    peak_mib / DECODED_4096_MIB <= 2.20))
    targets.append(("peak memory 4096², MiB", f"{peak_mib:.1f}", "", 16.0, peak_mib <= 16.0))

    # The thumbnail must be the package's picture, not the fallback.
    ours = Image.open(os.path.join(out_dir, "zel-4096.png")).convert("RGB")
    floor = Image.open(os.path.join(out_dir, "floor-4096.png")).convert("RGB")
    if ours.size == floor.size:
        diff = sum(ImageStat.Stat(ImageChops.difference(ours, floor)).mean) / 3
        print(f"zel's 4096² thumbnail beside the floor's: mean difference {diff:.1f} of 255 per channel")
    else:
        print(f"zel's 4096² thumbnail is {ours.size}, the floor's {floor.size}")

    print(f"\n{'Target (ratio from this run)':{width + 8}} {'wall':>6} {'cpu':>6}  limit")
    for label, wall, cpu, limit, met in targets:
        print(f"  {label:{width + 6}} {wall:>6} {cpu:>6}  <= {limit:.2f}  {'met' if met else 'MISSED'}")


if __name__ == "__main__":
    main()
