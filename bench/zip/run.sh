#!/usr/bin/env bash
# Times the library's ZIP layer against Info-ZIP on the same data: reading
# every entry of a package (beside `unzip -p > /dev/null`) and writing one
# (beside `zip`), at deflate level 6. Prints medians and ratios.
#
# usage: bench/zip/run.sh [BUILD_DIR] [TOTAL_MB]
# The corpus is generated deterministically under ${ZEL_BENCH_DIR:-/tmp/zel-bench-zip}
# and kept for later runs.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
build="${1:-$source_dir/build}"
total_mb="${2:-200}"
work="${ZEL_BENCH_DIR:-/tmp/zel-bench-zip}"
runs="${ZEL_BENCH_RUNS:-5}"

command -v hyperfine >/dev/null || { echo "run.sh: hyperfine is needed (scripts/install-deps.sh)" >&2; exit 1; }
cmake --build "$build" --target zel-ziptool -j 8 >/dev/null
tool="$build/bin/zel-ziptool"

corpus="$work/corpus-$total_mb"
if [ ! -f "$corpus/names.txt" ]; then
  rm -rf "$corpus"
  mkdir -p "$corpus"
  python3 "$here/make_corpus.py" "$corpus" "$total_mb"
fi
names="$corpus/names.txt"
files="$corpus/files"
entries=$(wc -l < "$names")

# The package read by both sides, written once by Info-ZIP behind a header
# that its offsets count.
package="$work/input-$total_mb.zel"
if [ ! -f "$package" ]; then
  rm -f "$work/input.zip"
  (cd "$files" && zip -q -X -6 "$work/input.zip" -@ < "$names")
  { printf '(ZEL V06.11)'; cat "$work/input.zip"; } > "$package"
  zip -A -q "$package"
  rm -f "$work/input.zip"
fi

out="$work/out"
mkdir -p "$out"
json="$work/results.json"

hyperfine --style basic --runs "$runs" --warmup 1 --export-json "$json.read" \
  -n "zel read every entry" "$tool read-all $package $names" \
  -n "unzip -p > /dev/null" "unzip -p $package > /dev/null" >/dev/null
hyperfine --style basic --runs "$runs" --warmup 1 --export-json "$json.write" \
  -n "zel write package" "$tool write --level 6 --package 6.11 $out/zel.zel --list $names $files" \
  -n "zip -6" "rm -f $out/info.zip && cd $files && zip -q -X -6 $out/info.zip -@ < $names" >/dev/null

python3 - "$json.read" "$json.write" "$entries" "$total_mb" "$out/zel.zel" "$out/info.zip" <<'PY'
import json, os, sys
read, write, entries, total_mb, ours, theirs = sys.argv[1:]
def medians(path):
    return [(r["command"], r["median"], r["min"], r["max"]) for r in json.load(open(path))["results"]]
print(f"corpus: {entries} entries, {total_mb} MB")
for title, path in (("read", read), ("write", write)):
    rows = medians(path)
    for name, med, lo, hi in rows:
        print(f"  {title:5} {name:24} median {med:7.3f} s  (min {lo:.3f}, max {hi:.3f})")
    print(f"  {title:5} ratio zel/{rows[1][0].split()[0]:18} {rows[0][1] / rows[1][1]:7.2f}")
print(f"  sizes: zel {os.path.getsize(ours) / 1e6:.1f} MB, zip {os.path.getsize(theirs) / 1e6:.1f} MB")
PY
