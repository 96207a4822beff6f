#!/usr/bin/env python3
"""Linear buckling of a Shell8 cylinder whose lowest factors are exact pairs
(cos n theta, sin n theta), cut at every NUM_ROOT: does each run write the
lowest values?

    python3 benchmarks/cylinder_cut_grid.py --olvex build/olvex --out /tmp/grid
        [--kernels Haswell,Sandybridge,own] [--roots 1-10]
        [--tolerances 1e-6,1e-7,1e-8,1e-10] [--jobs 2] [--max-iter 2000]
        [--nround 96 --nlen 16]

The cylinder: R = 1, L = 1 along z, t = 0.02, E = 1e4, nu = 0.3, nround x
nlen elements, EAS = 4, 0, 1, 0, 0, ANS = Q, both end rings held radially
and circumferentially, the bottom ring also axially, an axial line force 1
on the top ring; SANDIA_LDL and EIGEN_SUBSPACE_IT. For every OpenBLAS
kernel (OPENBLAS_CORETYPE; "own" leaves it unset) the run NUM_ROOT = 10 at
REL_TOLERANCE 1e-10 is the reference; every run of the grid passes when it
ends with exit 0 and writes its NUM_ROOT factors, each within
max(200 REL_TOLERANCE, 1e-6) relative of the reference's first values.
Each run has its folder under --out (kernel/nN_tTOL with out.log, out.err);
a folder holding a finished run is not run again. Prints one table row per
run and the count of failures; exit status 1 when any run fails.
"""
import argparse
import concurrent.futures
import math
import os
import re
import subprocess
import sys
import time


def cylinder(num_root, tolerance, max_iter, nround, nlen):
    def node(i, j):
        return j * nround + i % nround + 1

    s = ["PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n",
         "PC-SOLVER 1 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = %d  REL_TOLERANCE = %r\n\n" % (max_iter, tolerance),
         "PC-SOLVER 2 : SANDIA_LDL\n\n",
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1e4  NUE = 0.3  DENS = 0.0\n\n",
         "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.02\n",
         "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n\n",
         "EL-PART 1 NAME = cylinder\n\nND-COOR\n"]
    for j in range(nlen + 1):
        for i in range(nround):
            phi = 2.0 * math.pi * i / nround
            s.append("  NODE %d X %r Y %r Z %r\n" % (node(i, j), math.cos(phi), math.sin(phi), j / nlen))
    s.append("\nEL-TOP 1\n")
    e = 1
    for j in range(nlen):
        for i in range(nround):
            s.append("  NEL %d 1 1 %d %d %d %d\n" % (e, node(i, j), node(i + 1, j), node(i + 1, j + 1),
                                                    node(i, j + 1)))
            e += 1
    s.append("\nBC-DIRICHLET 1 : SPC-ZERO\n")
    for i in range(nround):
        s.append("  NODE %d DISP_X DISP_Y DISP_Z\n  NODE %d DISP_X DISP_Y\n" % (node(i, 0), node(i, nlen)))
    s.append("\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n\n"
             "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n")
    for i in range(nround):
        s.append("  NODE %d D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = %r\n" % (node(i, nlen), 2.0 * math.pi / nround))
    s.append("\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n"
             "  ELEMENTS = EL-TOP 1\n\n"
             "PC-ANALYSIS 1 : LINEAR_BUCKLING\n  EIGEN_SOLVER = PC-SOLVER 1\n  LINEAR_SOLVER = PC-SOLVER 2\n"
             "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = %d\n\n"
             "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n" % num_root)
    return "".join(s)


ITERATIONS = re.compile(r"Convergence (?:reached after (\d+) iterations|not reached in (\d+) iterations)")
FOUND = re.compile(r"found by the search")


def factors(log):
    """The buckling factors of the last "Load Factor" table of out.log."""
    values = []
    lines = log.splitlines()
    for i, line in enumerate(lines):
        if "Load Factor" not in line:
            continue
        values = []
        for row in lines[i + 2:]:
            parts = row.split()
            # Log lines may carry a time stamp; the table row is the last three fields.
            try:
                nr, factor, _ = int(parts[-3]), float(parts[-2]), float(parts[-1])
            except (ValueError, IndexError):
                break
            values.append(factor)
    return values


def run_one(binary, folder, kernel, num_root, tolerance, args):
    done = os.path.join(folder, "exit_status")
    if not os.path.exists(done):
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "cylinder.dat"), "w") as f:
            f.write(cylinder(num_root, tolerance, args.max_iter, args.nround, args.nlen))
        env = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
        env.pop("OPENBLAS_CORETYPE", None)
        if kernel != "own":
            env["OPENBLAS_CORETYPE"] = kernel
        start = time.monotonic()
        status = subprocess.run([binary, "cylinder.dat"], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode
        wall = time.monotonic() - start
        with open(done, "w") as f:
            f.write("%d %.2f\n" % (status, wall))
    status, wall = open(done).read().split()
    log = open(os.path.join(folder, "out.log"), errors="replace").read()
    try:
        err = open(os.path.join(folder, "out.err"), errors="replace").read()
    except OSError:
        err = ""
    its = [int(a or b) for a, b in ITERATIONS.findall(log)]
    return {"status": int(status), "wall": float(wall), "values": factors(log), "its": its,
            "found": len(FOUND.findall(log)), "err": err.strip()}


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--olvex", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--kernels", default="Haswell,Sandybridge,own")
    p.add_argument("--roots", default="1-10")
    p.add_argument("--tolerances", default="1e-6,1e-7,1e-8,1e-10")
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--max-iter", type=int, default=2000)
    p.add_argument("--nround", type=int, default=96)
    p.add_argument("--nlen", type=int, default=16)
    a = p.parse_args()
    binary = os.path.abspath(a.olvex)
    lo, _, hi = a.roots.partition("-")
    roots = list(range(int(lo), int(hi or lo) + 1))
    tolerances = [float(t) for t in a.tolerances.split(",")]
    kernels = a.kernels.split(",")
    failures = 0
    print("| kernel | NUM_ROOT | REL_TOLERANCE | exit | largest rel. deviation | bound | iterations | "
          "found by search | wall s | verdict |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        for kernel in kernels:
            folder = lambda n, t: os.path.join(a.out, kernel, "n%d_t%g" % (n, t))
            ref = run_one(binary, folder(10, 1e-10), kernel, 10, 1e-10, a)
            jobs = {(n, t): pool.submit(run_one, binary, folder(n, t), kernel, n, t, a)
                    for t in tolerances for n in roots}
            for (n, t), job in jobs.items():
                r = job.result()
                bound = max(200.0 * t, 1e-6)
                ok = r["status"] == 0 and ref["status"] == 0 and len(r["values"]) == n and len(ref["values"]) >= n
                worst = float("nan")
                if ok:
                    worst = max(abs(v - w) / abs(w) for v, w in zip(r["values"], ref["values"]))
                    ok = worst <= bound
                failures += not ok
                print("| %s | %d | %g | %d | %.2e | %.0e | %s | %d | %.1f | %s |" % (
                    kernel, n, t, r["status"], worst, bound, "+".join(map(str, r["its"])), r["found"], r["wall"],
                    "ok" if ok else "FAIL " + " ".join("%.7f" % v for v in r["values"]) +
                    (" / " + r["err"].replace("\n", " ")[:300] if r["err"] else "")))
                sys.stdout.flush()
            print("| %s | reference | | %d | values | %s | | | | |" % (
                kernel, ref["status"], " ".join("%.7f" % v for v in ref["values"])))
    print("failures: %d" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
