#!/usr/bin/env bash
# Says, after `make run`, where the results of a model are and what to compare
# them with: for the default membrane example the displacement its header
# derives, for any other model the header comment of its input file, shown.
# Usage: scripts/show-run.sh EXAMPLE RUN_DIR
set -euo pipefail
example=$1
run_dir=$2
res="$run_dir/out.post.res"

echo
echo "Results of $example are in $run_dir/: out.log (the log), out.err (errors"
echo "and warnings) and the result files ($run_dir/out.post.res and"
echo "$run_dir/out.post.msh for GiD, and any curves or restart files the model writes)."

case "$example" in *examples/membrane/membrane.dat) default=1 ;; *) default=0 ;; esac
if [ "$default" = 1 ] && [ -f "$res" ]; then
  echo
  echo "Check: the header of $example derives a uniform stress 10 along x,"
  echo "so the right edge (nodes 3 and 6) moves u_x = 0.01. Computed, from the"
  echo "\"Displacement\" block of $res:"
  awk '/^Result "Displacement"/ { inblock = 1; next }
       inblock && /^End Values/ { exit }
       inblock && ($1 == 3 || $1 == 6) { printf "  node %s: u_x = %.6g\n", $1, $2 }' "$res"
else
  # Every other example derives what to expect in the comment lines at its
  # top (a generated model names the script that derives it): shown here.
  echo
  echo "What to expect, from the header comment of $example:"
  awk '/^!/ { print "  " $0; next } { exit }' "$example"
fi
