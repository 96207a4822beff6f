#!/usr/bin/env bash
# Runs every example model under examples/ with the given olvex binary, each in
# its own folder below OUT_DIR, so that the result files of two builds can be
# compared byte for byte:
#
#   scripts/run-examples.sh build/olvex /tmp/before
#   ... change, rebuild ...
#   scripts/run-examples.sh build/olvex /tmp/after
#   scripts/compare-examples.sh /tmp/before /tmp/after
#
# Each folder also gets "exit_status". The logs carry times and source lines,
# so the comparison leaves out.log and out.err aside.
set -euo pipefail
binary="$(realpath "$1")"
out_dir="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
rm -rf "$out_dir" && mkdir -p "$out_dir"
out_dir="$(realpath "$out_dir")"
for input in "$root"/examples/*/*.dat; do
    name="$(basename "$(dirname "$input")")_$(basename "$input" .dat)"
    mkdir -p "$out_dir/$name"
    status=0
    (cd "$out_dir/$name" && "$binary" "$input" >/dev/null 2>&1) || status=$?
    echo "$status" >"$out_dir/$name/exit_status"
done
