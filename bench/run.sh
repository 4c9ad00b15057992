#!/usr/bin/env bash
# The benchmarks beside what a user would run instead, on the same inputs in
# one run; prints one table of medians and the ratios ours / theirs (lower
# is better) with the targets they are held to:
#   - thumbnails into 256x256 of packages whose PNG thumbnail is 256², 1024²
#     and 4096²: zel thumbnail beside gdk-pixbuf-thumbnailer, vipsthumbnail
#     and ImageMagick (on the extracted PNG; ImageMagick reads it from
#     unzip -p) and beside the floor program (libpng decode, area-averaging
#     fit, PNG write, on the extracted PNG);
#   - the 4096² PNG decoded through the imaging library's file read
#     descriptor and a row provider, beside a minimal libpng loop;
#   - every entry of a large package read, beside unzip -p > /dev/null;
#   - the peak resident memory of zel thumbnail on the 4096² package.
# Every peer runs as its own process, so start-up costs count as a user
# pays them. Wall-clock medians swing on a shared machine; the CPU time
# (user + system, summed over the process and its children) is printed
# beside them and its ratios are the steadier.
#
# usage: bench/run.sh [BUILD_DIR]   (a release build with tests)
# Inputs are generated deterministically under ${ZEL_BENCH_DIR:-BUILD_DIR/bench}.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work="${ZEL_BENCH_DIR:-$build/bench}"
runs="${ZEL_BENCH_RUNS:-10}"
zip_mb="${ZEL_BENCH_ZIP_MB:-200}"
python=/usr/bin/python3
magick=/usr/bin/convert-im6.q16

for tool in hyperfine gdk-pixbuf-thumbnailer vipsthumbnail unzip "$magick" /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
cmake --build "$build" --target zel zel-ziptool zel-bench-floor zel-bench-png-decode -j "$(nproc)" >/dev/null
zel="$build/bin/zel"
floor="$build/bin/zel-bench-floor"
decode="$build/bin/zel-bench-png-decode"
ziptool="$build/bin/zel-ziptool"

mkdir -p "$work/out" "$work/json"
out="$work/out"
json="$work/json"
sides="256 1024 4096"
[ -f "$work/package-4096.zel" ] || "$python" "$here/make_inputs.py" "$work" $sides

# The ZIP read corpus and package, shared with bench/zip/run.sh's layout.
corpus="$work/zip-corpus-$zip_mb"
[ -f "$corpus/names.txt" ] || { rm -rf "$corpus"; mkdir -p "$corpus"; "$python" "$root/bench/zip/make_corpus.py" "$corpus" "$zip_mb"; }
large="$work/large-$zip_mb.zel"
if [ ! -f "$large" ]; then
  rm -f "$work/large.zip"
  (cd "$corpus/files" && zip -q -X -6 "$work/large.zip" -@ < "$corpus/names.txt")
  { printf '(ZEL V06.11)'; cat "$work/large.zip"; } > "$large"
  zip -A -q "$large"
  rm -f "$work/large.zip"
fi

bench() {  # group name command ... (name command pairs)
  local group=$1; shift
  local args=()
  while [ $# -gt 0 ]; do args+=(-n "$1" "$2"); shift 2; done
  hyperfine --style none --warmup 2 --runs "$runs" --export-json "$json/$group.json" "${args[@]}" \
    >/dev/null 2>"$json/$group.log" || { cat "$json/$group.log" >&2; exit 1; }
}

for side in $sides; do
  package="$work/package-$side.zel"
  picture="$work/thumb-$side.png"
  bench "thumbnail-$side" \
    "zel thumbnail" "$zel thumbnail --size 256x256 $package $out/zel-$side.png" \
    "gdk-pixbuf-thumbnailer" "gdk-pixbuf-thumbnailer -s 256 $picture $out/gdk-$side.png" \
    "vipsthumbnail" "vipsthumbnail $picture --size 256x256 -o $out/vips-$side.png" \
    "ImageMagick" "unzip -p $package '*thumb.png' | $magick - -thumbnail 256x256 $out/im-$side.png" \
    "floor" "$floor $picture $out/floor-$side.png 256"
done

bench "decode-4096" \
  "Tessa decode" "$decode tessa $work/thumb-4096.png" \
  "libpng loop" "$decode libpng $work/thumb-4096.png"
[ "$("$decode" tessa "$work/thumb-4096.png")" = "$("$decode" libpng "$work/thumb-4096.png")" ] ||
  echo "bench: warning: Tessa's rows differ from libpng's" >&2

bench "read-all" \
  "zel read every entry" "$ziptool read-all $large $corpus/names.txt" \
  "unzip -p" "unzip -p $large > /dev/null"

# Peak resident memory, the median of three, in KiB (the largest of the
# process and the children it waited for).
peaks=()
for _ in 1 2 3; do
  peaks+=("$(/usr/bin/time -f %M "$zel" thumbnail --size 256x256 "$work/package-4096.zel" "$out/rss.png" 2>&1 >/dev/null | tail -1)")
done

"$python" "$here/report.py" "$json" "$out" "$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n 2p)" \
  "$zip_mb" "$(du -m "$large" | cut -f1)" "$(wc -l < "$corpus/names.txt")"
