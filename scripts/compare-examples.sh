#!/usr/bin/env bash
# Compares the example results of two runs of scripts/run-examples.sh byte for
# byte, every file but the two logs (they carry times and source lines), and
# exits 1 when any file differs or is missing on one side.
set -euo pipefail
before="$1"
after="$2"
if diff -r -q -x out.log -x out.err "$before" "$after"; then
    echo "every example's result files are the same ($(ls "$before" | wc -l) examples)"
else
    exit 1
fi
