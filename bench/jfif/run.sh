#!/usr/bin/env bash
# The JPEG benchmark: thumbnails of packages whose thumbnail is a JPEG into
# 256x256 by zel thumbnail (reduced and --full-decode) beside
# gdk-pixbuf-thumbnailer, vipsthumbnail, ImageMagick and the floor program;
# Tessa's decode in full and at 1/2, 1/4, 1/8 beside a minimal libjpeg
# loop; peak memory. Medians of hyperfine runs; ratios are ours / theirs
# (for --full-decode: full / reduced).
#
# usage: bash bench/jfif/run.sh [BUILD_DIR]   (a release build with tests)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work="$build/bench-jfif"
mkdir -p "$work/out"
IM=/usr/bin/convert-im6.q16
ZEL="$build/bin/zel"
TOOL="$build/bin/zel-jfiftool"
RUNS=${RUNS:-7}

cc -O2 -o "$work/jpeg_loop" "$here/jpeg_loop.c" -ljpeg
cc -O2 -o "$work/jpeg_floor" "$here/jpeg_floor.c" -ljpeg -lpng -lm
/usr/bin/python3 "$here/make_inputs.py" "$work"

# Wall-clock medians swing on a shared machine; the CPU time (user +
# system, mean) is printed beside them and its ratios are the steadier.
median() {  # command... -> "wall-median cpu-mean" in seconds
  hyperfine -N --warmup 1 --runs "$RUNS" --export-json "$work/h.json" "$*" >/dev/null 2>&1
  /usr/bin/python3 -c "import json;r=json.load(open('$work/h.json'))['results'][0];print(r['median'], r['user']+r['system'])"
}
peak() {  # command... -> peak RSS in KiB
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}
ratio() { /usr/bin/python3 -c "print(f'{$1/$2:.2f}')"; }
# "wall cpu" pairs -> "wall-ratio cpu-ratio"
ratios() { set -- $1 $2; /usr/bin/python3 -c "print(f'{$1/$3:.2f} {$2/$4:.2f}')"; }
show() { printf '%-44s %9.4f %9.4f %11s\n' "$1" $2 "$3"; }

printf '%-44s %9s %9s %11s\n' "JPEG thumbnail into 256x256" "wall s" "cpu s" "ratios w c"
for p in 1024 4096 6000x4000 4096p; do
  jpg="$work/$p.jpg"; zel="$work/$p.zel"; o="$work/out"
  reduced=$(median "$ZEL" thumbnail --size 256x256 "$zel" "$o/r.png")
  full=$(median "$ZEL" thumbnail --size 256x256 --full-decode "$zel" "$o/f.png")
  gdk=$(median gdk-pixbuf-thumbnailer -s 256 "$jpg" "$o/g.png")
  vips=$(median vipsthumbnail "$jpg" -s 256 -o "$o/v.png")
  im=$(median "$IM" "$jpg" -thumbnail 256x256 "$o/i.png")
  floor=$(median "$work/jpeg_floor" "$jpg" "$o/fl.png" 256 256)
  show "$p: zel thumbnail" "$reduced" ""
  show "$p: zel thumbnail --full-decode" "$full" "$(ratios "$full" "$reduced")"
  show "$p: gdk-pixbuf-thumbnailer -s 256" "$gdk" "$(ratios "$reduced" "$gdk")"
  show "$p: vipsthumbnail -s 256" "$vips" "$(ratios "$reduced" "$vips")"
  show "$p: ImageMagick -thumbnail" "$im" "$(ratios "$reduced" "$im")"
  show "$p: floor (libjpeg 1/d, averaged, PNG)" "$floor" "$(ratios "$reduced" "$floor")"
done

echo
printf '%-44s %9s %9s %11s\n' "JPEG decode: Tessa (loop beside)" "wall s" "cpu s" "ratios w c"
for p in 4096 6000x4000 4096p; do
  for d in 1 2 4 8; do
    ours=$(median "$TOOL" rows "$work/$p.jpg" "$d")
    loop=$(median "$work/jpeg_loop" "$work/$p.jpg" "$d")
    show "$p at 1/$d: Tessa" "$ours" "$(ratios "$ours" "$loop")"
    show "$p at 1/$d: libjpeg loop" "$loop" ""
  done
done

echo
printf '%-44s %10s %8s\n' "Peak memory (KiB)" "RSS" "vs"
base=$(peak "$ZEL" thumbnail --size 256x256 "$work/1x1.zel" "$work/out/b.png")
printf '%-44s %10s\n' "zel thumbnail of a 1x1 JPEG" "$base"
for p in 1024 4096 6000x4000 4096p; do
  ours=$(peak "$ZEL" thumbnail --size 256x256 "$work/$p.zel" "$work/out/r.png")
  gdk=$(peak gdk-pixbuf-thumbnailer -s 256 "$work/$p.jpg" "$work/out/g.png")
  printf '%-44s %10s %8s\n' "$p: zel thumbnail (minus the 1x1: MiB)" "$ours" \
    "$(/usr/bin/python3 -c "print(f'{($ours-$base)/1024:.1f}')")"
  printf '%-44s %10s %8s\n' "$p: gdk-pixbuf-thumbnailer" "$gdk" "$(ratio "$ours" "$gdk")"
done
