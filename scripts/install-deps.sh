#!/usr/bin/env bash
# Installs the Debian packages Olvex needs to build and test, when any is missing.
set -euo pipefail
# libopenblas0-pthread: an optimized BLAS/LAPACK behind libblas.so.3 and
# liblapack.so.3, which CHOLMOD's supernodal factorization calls (the
# reference BLAS is several times slower).
# libmumps-seq-dev: the sequential MUMPS, whose symmetric indefinite LDL'
# counts the eigenvalues below a shift for the eigen solver.
packages=(g++ cmake make libboost-dev libboost-graph-dev librlog-dev libsuitesparse-dev libopenblas0-pthread libgtest-dev
  libmumps-seq-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
# ccache is optional: it only speeds up rebuilds.
if ! command -v ccache >/dev/null 2>&1; then
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq ccache >/dev/null 2>&1 || true
fi
