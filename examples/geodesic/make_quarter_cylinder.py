#!/usr/bin/env python3
"""Writes a geodesic-line analysis on a quarter cylinder as an Olvex input file.

The membrane is a quarter of the cylinder of radius 1 about the z axis,
0 <= theta <= 90 deg, 0 <= z <= 1, meshed with n x n squares each split into
two triangles, boundary nodes held, prestress SIG11 = SIG22 = 1, Lagrange
type TOTAL. One geodesic line runs from the corner (theta = 0, z = 0) to the
corner (theta = 90 deg, z = 1): on the cylinder it is the helix of length
sqrt((pi/2)^2 + 1) = 1.8621, a straight line once the cylinder is developed.

The log shows the approximate and the optimized length of the line and the
two Parts the membrane is cut into, one on each side of the line; the run
ends with Fofi_restart_file_<steps>.dat, whose EL-TOP block names the new
Part of every element.
"""

import argparse
import math
import sys


def quarter_cylinder(n, steps):
    out = []
    out.append(f"! Geodesic line on a quarter cylinder, {n} x {n} squares in {2 * n * n} triangles,")
    out.append("! written by make_quarter_cylinder.py (see there for the model).")
    out.append("")
    out.append("PC-OUT 1 : GID")
    out.append("  GEOM = 1  DISP = 1")
    out.append("PC-SOLVER 1 : SANDIA_LDL")
    out.append("EL-MAT 1 : LIN_ELAST_ISOTROPIC")
    out.append("  EMOD = 1000.0  NUE = 0.0  DENS = 0.0")
    out.append("EL-PROP 1 : MEMBRANE1")
    out.append("  MAT = EL-MAT 1")
    out.append("  THICKNESS = 0.01")
    out.append("  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0")
    out.append("  A_X = 1.0  A_Y = 0.0  A_Z = 0.0")
    out.append("  B_X = 0.0  B_Y = 0.0  B_Z = 1.0")
    out.append("  LAGRANGE = TOTAL")
    out.append("EL-PART 1 NAME = film")
    out.append("")

    def node(i, j):
        return j * (n + 1) + i + 1

    out.append("ND-COOR")
    for j in range(n + 1):
        for i in range(n + 1):
            t = math.pi / 2 * i / n
            out.append(f"  NODE {node(i, j)} X {math.cos(t):.15g} Y {math.sin(t):.15g} Z {j / n:.15g}")
    out.append("")
    out.append("EL-TOP 1")
    e = 1
    for j in range(n):
        for i in range(n):
            a, b, c, d = node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)
            out.append(f"  NEL {e} 1 1 {a} {b} {c}")
            out.append(f"  NEL {e + 1} 1 1 {a} {c} {d}")
            e += 2
    out.append("")
    out.append("BC-DIRICHLET 1 : SPC-ZERO")
    for j in range(n + 1):
        for i in range(n + 1):
            if i in (0, n) or j in (0, n):
                out.append(f"  NODE {node(i, j)} DISP_X DISP_Y DISP_Z")
    out.append("")
    out.append("LD-COM 1")
    out.append("  TYPE = BC-DIRICHLET 1")
    out.append("EL-DOMAIN 1")
    out.append("  ELEMENTS = EL-TOP 1")
    out.append("")
    out.append("PC-ANALYSIS 1 : FORMFINDING")
    out.append("  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1")
    out.append(f"  OUTPUT = PC-OUT 1  FORMFINDING_STEP = {steps}")
    out.append("  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-8")
    out.append("  GEODESIC_LINES = 1")
    out.append(f"  NUMGEO 1 NODE_I = {node(0, 0)} NODE_J = {node(n, n)}")
    out.append("")
    out.append("PC-PROBLEM")
    out.append("  MASTERJOB = PC-ANALYSIS 1")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("n", type=int, nargs="?", default=24, help="squares per side (default 24)")
    parser.add_argument("steps", type=int, nargs="?", default=3, help="form-finding steps (default 3)")
    parser.add_argument("output", nargs="?", help="the file to write (default: standard output)")
    args = parser.parse_args()
    text = quarter_cylinder(args.n, args.steps)
    if args.output:
        with open(args.output, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
