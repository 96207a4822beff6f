#!/usr/bin/env python3
"""The pre-load solve of linear buckling with the skyline and the sparse LDL
solver on growing models: the clamped Shell8 plate of gen_shell_plate.py
(--buckle 5) at n = 60, 100, 170 (21,304 to 172,554 equations), once with
LINEAR_SOLVER CROUT_SKYLINE and once with SANDIA_LDL, one BLAS thread.

    python3 benchmarks/linear_solver_scaling.py --olvex build/olvex [--sizes 60,100,170]

A row gives the equations, the whole run's processor seconds (out.log's
closing line), the eigen solver's share (its own closing line), the rest
(assembly and the pre-load solve, the part the linear solver decides), and
the wall time. The eigen solver factorizes with CHOLMOD in both runs.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--olvex", required=True)
    p.add_argument("--sizes", default="60,100,170")
    a = p.parse_args()
    olvex = os.path.abspath(a.olvex)
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1")
    print("%6s %-14s %9s %9s %9s %9s" % ("n", "solver", "equations", "run s", "eigen s", "rest s"))
    for n in [int(x) for x in a.sizes.split(",")]:
        for solver in ("CROUT_SKYLINE", "SANDIA_LDL"):
            with tempfile.TemporaryDirectory() as d:
                model = os.path.join(d, "plate.dat")
                with open(model, "w") as f:
                    subprocess.run([sys.executable, os.path.join(HERE, "gen_shell_plate.py"), str(n), "--buckle", "5",
                                    "--linear-solver", solver], stdout=f, check=True)
                start = time.time()
                subprocess.run([olvex, model], cwd=d, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                wall = time.time() - start
                log = open(os.path.join(d, "out.log")).read()
                m = re.search(r"done in (\d+) hours, (\d+) minutes and\s+([0-9.]+) seconds", log)
                run = int(m.group(1)) * 3600 + int(m.group(2)) * 60 + float(m.group(3))
                eigen = float(re.search(r"finished after ([0-9.]+) seconds", log).group(1))
                eqs = int(re.search(r"factorization of (\d+) equations", log).group(1))
                print("%6d %-14s %9d %9.1f %9.1f %9.1f   (wall %.1f s)" % (n, solver, eqs, run, eigen, run - eigen, wall))
                sys.stdout.flush()


if __name__ == "__main__":
    main()
