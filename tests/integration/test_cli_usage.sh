#!/usr/bin/env bash
# The zel tool answers --help with exit 0 and a usage error with exit 2.
set -u
zel="$ZEL_BIN/zel"
"$zel" --help >/dev/null || { echo "zel --help failed"; exit 1; }
"$zel" >/dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || { echo "zel without arguments exited $rc, expected 2"; exit 1; }
