#!/usr/bin/env python3
"""One steepest-descent step on a flat membrane of n x n nodes (spacing 1):
DISP_Z held everywhere, the left edge held, a load along x on the right
edge, XYZ design variables on every free node, STRAIN_ENERGY_LIN (adjoint,
semi-analytic, FOREWARD), a FIXED line search and MAX_STEP 1.

    opt_membrane_benchmark.py <olvex binary> [--displacement] [n ...]      (n = 50 100 by default)

With --displacement the objective is DISPLACEMENT_LIN of the middle node of
the right edge along x (adjoint, semi-analytic) instead of the strain energy.

For each size it runs without a filter, with a CONST filter of radius 3
(topological) and the same filter global, and prints the wall time of the
input reading (problem construction with its neighbour search), the first
analysis, the sensitivity analysis and the filter, taken from the log.

    opt_membrane_benchmark.py --setup <olvex binary>[,<older binary>...] [n ...]   (n = 40 80 160 250)

measures the optimization set-up alone: each binary reads the model twice,
as it is and without its OPT-CTR block (the analysis as MASTERJOB), and is
stopped once it logs "complete preprocessing"; the set-up is the difference
of the two processor times logged. Medians of three, the binaries taking
turns; then the exponent of the set-up over the sizes (the least-squares
slope of its logarithm against that of the number of design variables,
3 n (n - 1)).
"""

import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


DISPLACEMENT = False


def model(n, filtering):
    lines = ["PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\n", "PC-OUT 1 : GID\n  GEOM = 0  DISP = 0\n",
             "PC-SOLVER 1 : SANDIA_LDL\n",
             "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
             "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n",
             "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n",
             "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
             "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n",
             "EL-PART 1 NAME = membrane\n", "ND-COOR\n"]
    node = lambda i, j: j * n + i + 1
    for j in range(n):
        for i in range(n):
            lines.append("  NODE %d X %d.0 Y %d.0 Z 0.0\n" % (node(i, j), i, j))
    lines.append("EL-TOP 1\n")
    e = 1
    for j in range(n - 1):
        for i in range(n - 1):
            lines.append("  NEL %d 1 1 %d %d %d %d\n" % (e, node(i, j), node(i + 1, j), node(i + 1, j + 1),
                                                          node(i, j + 1)))
            e += 1
    lines.append("BC-DIRICHLET 1 : SPC-ZERO\n")
    for j in range(n):
        for i in range(n):
            lines.append("  NODE %d %s\n" % (node(i, j), "DISP_X DISP_Y DISP_Z" if i == 0 else "DISP_Z"))
    lines.append("LD-NODE 1 TYPE = FORCE\n")
    for j in range(n):
        lines.append("  NODE %d D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n" % node(n - 1, j))
    lines.append("LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n")
    lines.append("EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n")
    free = [str(node(i, j)) for j in range(n) for i in range(1, n)]
    lines.append("ND-SET 1\n  NODE " + " ".join(free) + "\n")
    lines.append("OPT-VAR 1\n  TYPE = ND-SET 1 SUBTYPE = XYZ\n")
    if DISPLACEMENT:
        lines.append("OPT-RESPONSE_FCT 1 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
                     "  NODE = %d  DOF = DISP_X  GOAL = MIN\n"
                     "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n" % node(n - 1, n // 2))
    else:
        lines.append("OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
                     "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n")
    if filtering:
        lines.append("OPT-LINKFUNC\n  TYPE = CIRC ID = 1 SHAPE = CONST RADIUS = 3.0\n")
    lines.append("OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.01\n")
    lines.append("OPT-CONVERGENCE 1 MAX_STEP = 1\n")
    lines.append("OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
                 "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1  DOMAIN = EL-DOMAIN 1\n")
    if filtering:
        lines.append("  FILTFUNC = OPT-LINKFUNC 1  FILTERING_CONCEPT = %s\n" % filtering)
    return "".join(lines)


def stamp(line):
    h, m, s = line[:8].split(":")
    return int(h) * 3600 + int(m) * 60 + int(s)


def run(binary, n, filtering):
    folder = tempfile.mkdtemp(prefix="olvex_opt_bench_")
    with open(os.path.join(folder, "model.dat"), "w") as f:
        f.write(model(n, filtering))
    start = time.time()
    done = subprocess.run([binary, "model.dat"], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if done.returncode != 0:
        print("run failed with status %d in %s" % (done.returncode, folder))
        sys.exit(1)
    wall = time.time() - start
    log = open(os.path.join(folder, "out.log")).read()
    pre = re.search(r"complete preprocessing done in ([0-9.]+) seconds", log)
    sens = re.search(r"sensitivity analysis finished in ([0-9.]+) seconds", log)
    filt = re.search(r"Sensitivity Filter finished in ([0-9.]+) seconds", log)
    solves = re.findall(r"The system has been solved in ([0-9.]+) seconds", log)
    subprocess.run(["rm", "-rf", folder])
    return wall, pre and float(pre.group(1)), sens and float(sens.group(1)), filt and float(filt.group(1)), solves


def preprocessing_Seconds(binary, text):
    """The processor time of "complete preprocessing"; the run is stopped there."""
    folder = tempfile.mkdtemp(prefix="olvex_opt_setup_")
    with open(os.path.join(folder, "model.dat"), "w") as f:
        f.write(text)
    proc = subprocess.Popen([binary, "model.dat"], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = None
    while seconds is None and proc.poll() is None:
        try:
            found = re.search(r"complete preprocessing done in ([0-9.]+) seconds",
                              open(os.path.join(folder, "out.log")).read())
        except OSError:
            found = None
        if found:
            seconds = float(found.group(1))
        else:
            time.sleep(0.005)
    if proc.poll() is None:
        proc.kill()
    proc.wait()
    shutil.rmtree(folder, ignore_errors=True)
    if seconds is None:
        print("%s logged no complete preprocessing" % binary)
        sys.exit(1)
    return seconds


def setup_Sweep(binaries, sizes):
    print("%6s %9s %-12s %14s %16s %10s" % ("n", "variables", "binary", "preprocess [s]", "without OPT-CTR",
                                             "set-up [s]"))
    setup = {}
    for n in sizes:
        full = model(n, None)
        without = full.replace("MASTERJOB = OPT-CTR 1", "MASTERJOB = PC-ANALYSIS 1")
        without = without[:without.index("OPT-CTR 1 :")]
        runs = {}
        for _ in range(3):
            for binary in binaries:
                runs.setdefault(binary, []).append((preprocessing_Seconds(binary, full),
                                                    preprocessing_Seconds(binary, without)))
        for binary in binaries:
            pairs = runs[binary]
            setup.setdefault(binary, []).append(statistics.median(a - b for a, b in pairs))
            print("%6d %9d %-12s %14.3f %16.3f %10.3f" % (
                n, 3 * n * (n - 1), os.path.basename(binary), statistics.median(a for a, _ in pairs),
                statistics.median(b for _, b in pairs), setup[binary][-1]))
        sys.stdout.flush()
    if len(sizes) > 1:
        # Least-squares slope of log(set-up) over log(variables).
        xs = [math.log(3 * n * (n - 1)) for n in sizes]
        for binary in binaries:
            if min(setup[binary]) <= 0:
                continue
            ys = [math.log(t) for t in setup[binary]]
            mx, my = statistics.mean(xs), statistics.mean(ys)
            slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
            print("%-12s set-up exponent %.2f" % (os.path.basename(binary), slope))


def main():
    global DISPLACEMENT
    if len(sys.argv) > 2 and sys.argv[1] == "--setup":
        setup_Sweep(sys.argv[2].split(","), [int(a) for a in sys.argv[3:]] or [40, 80, 160, 250])
        return
    binary = sys.argv[1]
    args = sys.argv[2:]
    if args and args[0] == "--displacement":
        DISPLACEMENT = True
        args = args[1:]
    sizes = [int(a) for a in args] or [50, 100]
    print("%6s %-12s %10s %14s %12s %10s %10s" % ("nodes", "filter", "wall [s]", "preprocess [s]", "sensitivity",
                                                   "filter", "solve 1"))
    for n in sizes:
        for filtering in (None, "TOP", "GLOB"):
            wall, pre, sens, filt, solves = run(binary, n, filtering)
            print("%6d %-12s %10.3f %14s %12s %10s %10s" % (n * n, filtering or "none", wall, pre, sens, filt,
                                                             solves[0] if solves else "-"))


if __name__ == "__main__":
    main()
