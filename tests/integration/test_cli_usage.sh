#!/usr/bin/env bash
# The zel tool answers --help with exit 0 and a usage error with exit 2.
set -u
zel="$ZEL_BIN/zel"
"$zel" --help >/dev/null || { echo "zel --help failed"; exit 1; }
"$zel" >/dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || { echo "zel without arguments exited $rc, expected 2"; exit 1; }
for sub in thumbnail info extract list test merge image; do
  "$zel" "$sub" --help | grep -q "^usage: zel $sub" || { echo "zel $sub --help shows no usage"; exit 1; }
  "$zel" "$sub" --no-such-option >/dev/null 2>&1; rc=$?
  [ "$rc" -eq 2 ] || { echo "zel $sub with a bad option exited $rc, expected 2"; exit 1; }
done
"$zel" extract a.zel -d out -o x >/dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || { echo "zel extract -d with -o exited $rc, expected 2"; exit 1; }
exit 0
