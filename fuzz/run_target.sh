#!/usr/bin/env bash
# Runs one libFuzzer executable for $FUZZ_SECONDS seconds on its seeds, keeping
# what it finds under $FUZZ_BUILD; prints one line of results, and the tail
# of the log when the target failed.
#
# usage: FUZZ_SECONDS=N FUZZ_BUILD=DIR fuzz/run_target.sh BUILD/bin/NAME_fuzz
set -uo pipefail
target=$1
name=$(basename "$target" _fuzz)
corpus="$FUZZ_BUILD/corpus/$name"
artifacts="$FUZZ_BUILD/artifacts/$name"
log="$FUZZ_BUILD/logs/$name.log"
mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
seeds=()
[ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")

"$target" -max_total_time="$FUZZ_SECONDS" -timeout=25 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$log" 2>&1
status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
if [ $status -ne 0 ]; then
  echo "fuzz: $name FAILED (exit $status), log $log" >&2
  tail -40 "$log" >&2
  exit 255  # stops xargs from starting more
fi
echo "fuzz: $name ${runs:-?} runs, ${coverage:-cov: ?} in ${FUZZ_SECONDS} s"
