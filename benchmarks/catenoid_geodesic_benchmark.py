#!/usr/bin/env python3
"""Geodesic lines between the rings of a catenoid, on meshes too large for
the test suite: how close the line comes to Clairaut's geodesic, how far the
membrane is pushed off the catenoid, and whether every step converges.

    python3 benchmarks/catenoid_geodesic_benchmark.py --olvex build/olvex --out /tmp/cat
        [--meshes 24x8,48x16,96x32] [--lines sixty,along,across] [--max-iter 60]

The model (as in tests/runs/formfinding/geodesic_run_test.cpp): r = a
cosh(z / a), a = 0.8483379, rings of radius 1 at z = -0.5 and 0.5, nx x ny
squares around and along, each cut from (i, j) to (i + 1, j + 1); MEMBRANE1
with E = 1000, nu = 0, t = 0.01, prestress 1, LAGRANGE = TOTAL; rings held;
6 steps at EQUILIBRIUM_ACCURACY 1e-10. Lines from node (0, 0) on the lower
ring to the upper ring: "sixty" 60 degrees around, "along" the diagonals
(ny squares, 360 ny / nx degrees), "across" them (the other way round).
The geodesics from Clairaut's relation r sin(psi) = c are computed here
(bisection on c, composite Gauss-Legendre). Prints per run: exit status,
optimized length and its error, the steps that did not converge, the
largest distance of a membrane node from the catenoid in edges (to first
order: radial offset / cosh(z / a)), and the run time.
"""
import argparse
import math
import os
import re
import subprocess
import time

A = 0.8483379380949791  # a cosh(0.5 / a) = 1, the wider solution

GAUSS = [(-0.9061798459386640, 0.2369268850561891), (-0.5384693101056831, 0.4786286704993665),
         (0.0, 0.5688888888888889), (0.5384693101056831, 0.4786286704993665),
         (0.9061798459386640, 0.2369268850561891)]


def integral(f, lo, hi, panels=4000):
    h = (hi - lo) / panels
    total = 0.0
    for k in range(panels):
        m = lo + (k + 0.5) * h
        total += sum(w * f(m + 0.5 * h * x) for x, w in GAUSS)
    return 0.5 * h * total


def clairaut(dtheta):
    r2 = lambda z: (A * math.cosh(z / A)) ** 2
    turn = lambda c: integral(lambda z: c / (A * math.sqrt(r2(z) - c * c)), -0.5, 0.5)
    lo, hi = 0.0, A * (1.0 - 1e-15)
    for _ in range(60):
        mid = 0.5 * (lo + hi)
        lo, hi = (mid, hi) if turn(mid) < dtheta else (lo, mid)
    c = 0.5 * (lo + hi)
    return integral(lambda z: r2(z) / (A * math.sqrt(r2(z) - c * c)), -0.5, 0.5)


def model(nx, ny, to, max_iter):
    nid = lambda i, j: j * nx + (i % nx) + 1
    out = ["PC-OUT 1 : GID", "  GEOM = 1  DISP = 1", "PC-SOLVER 1 : SANDIA_LDL",
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC", "  EMOD = 1000.0  NUE = 0.0  DENS = 0.0",
           "EL-PROP 1 : MEMBRANE1", "  MAT = EL-MAT 1", "  THICKNESS = 0.01",
           "  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0", "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0",
           "  B_X = 0.0  B_Y = 0.0  B_Z = 1.0", "  LAGRANGE = TOTAL", "EL-PART 1 NAME = film", "ND-COOR"]
    for j in range(ny + 1):
        z = -0.5 + j / ny
        r = A * math.cosh(z / A)
        for i in range(nx):
            t = 2.0 * math.pi * i / nx
            out.append("  NODE %d X %.17g Y %.17g Z %.17g" % (nid(i, j), r * math.cos(t), r * math.sin(t), z))
    out.append("EL-TOP 1")
    e = 1
    for j in range(ny):
        for i in range(nx):
            a, b, c, d = nid(i, j), nid(i + 1, j), nid(i + 1, j + 1), nid(i, j + 1)
            out += ["  NEL %d 1 1 %d %d %d" % (e, a, b, c), "  NEL %d 1 1 %d %d %d" % (e + 1, a, c, d)]
            e += 2
    out.append("BC-DIRICHLET 1 : SPC-ZERO")
    out += ["  NODE %d DISP_X DISP_Y DISP_Z" % nid(i, j) for j in (0, ny) for i in range(nx)]
    out += ["LD-COM 1", "  TYPE = BC-DIRICHLET 1", "EL-DOMAIN 1", "  ELEMENTS = EL-TOP 1",
            "PC-ANALYSIS 1 : FORMFINDING", "  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1",
            "  OUTPUT = PC-OUT 1  FORMFINDING_STEP = 6",
            "  MAX_ITER_EQUILIBRIUM = %d  EQUILIBRIUM_ACCURACY = 1e-10" % max_iter, "  GEODESIC_LINES = 1",
            "  NUMGEO 1 NODE_I = %d NODE_J = %d" % (nid(0, 0), nid(to, ny)), "PC-PROBLEM",
            "  MASTERJOB = PC-ANALYSIS 1"]
    return "\n".join(out) + "\n"


def membrane_off(folder, nx, ny):
    text = open(os.path.join(folder, "Fofi_restart_file_6.dat")).read()
    worst = 0.0
    edge = 2.0 * math.pi / nx  # around the waist, the shortest edges
    for m in re.finditer(r"NODE\s+(\d+)\s+X\s+(\S+)\s+Y\s+(\S+)\s+Z\s+(\S+)\n((?:\s+DOF[^\n]*\n)*)", text):
        p = [float(m.group(k)) for k in (2, 3, 4)]
        for d in re.finditer(r"DOF = DISP_(\w)\s.*?\bDISP = (\S+)", m.group(5)):
            p["XYZ".index(d.group(1))] += float(d.group(2))
        c = math.cosh(p[2] / A)
        worst = max(worst, abs(math.hypot(p[0], p[1]) - A * c) / c)
    return worst / (A * edge)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--olvex", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--meshes", default="24x8,48x16,96x32")
    parser.add_argument("--lines", default="sixty,along,across")
    parser.add_argument("--max-iter", type=int, default=60)
    args = parser.parse_args()
    olvex = os.path.abspath(args.olvex)
    print("%-8s %-7s %5s %10s %10s %9s %11s %8s" % ("mesh", "line", "exit", "length", "geodesic", "error %",
                                                 "not conv.", "off/edge"))
    for mesh in args.meshes.split(","):
        nx, ny = (int(v) for v in mesh.split("x"))
        for line in args.lines.split(","):
            to = {"sixty": nx // 6, "along": ny, "across": -ny}[line]
            turn = 2.0 * math.pi * abs(to) / nx
            exact = clairaut(turn)
            folder = os.path.join(args.out, "%s_%s" % (mesh, line))
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "in.dat"), "w") as f:
                f.write(model(nx, ny, to, args.max_iter))
            start = time.time()
            status = subprocess.run([olvex, "in.dat"], cwd=folder, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL).returncode
            seconds = time.time() - start
            log = open(os.path.join(folder, "out.log")).read()
            err = open(os.path.join(folder, "out.err")).read()
            m = re.search(r"Length of optimized geodesic line: (\S+)", log)
            length = float(m.group(1)) if m else float("nan")
            off = membrane_off(folder, nx, ny) if status == 0 else float("nan")
            print("%-8s %-7s %5d %10.6f %10.6f %9.4f %11d %8.2f  %.1f s" % (
                mesh, line, status, length, exact, 100.0 * (length - exact) / exact,
                err.count("equilibrium accuracy not reached"), off, seconds))


if __name__ == "__main__":
    main()
