#!/usr/bin/env python3
"""Writes the form finding of a catenoid as an Olvex input file.

A soap-film-like membrane spans two held rings of radius 1 about the z axis
at z = -0.5 and z = 0.5. It starts as the cylinder between them (nc quads
around, nz along the axis) with an isotropic prestress SIG11 = SIG22 = 1
(direction B along the axis) and Lagrange type UPDATED, so every
form-finding step takes the shape reached as its new reference. The steps
shrink the waist towards the catenoid r(z) = a cosh(z / a) with
a cosh(0.5 / a) = 1, a = 0.84834 (0.8453 for the 24 x 8 mesh), area 5.9918.

The GiD files receive the displacement of every step; the run ends with
Fofi_restart_file_<steps>.dat, the form-found model in input syntax.
"""

import argparse
import math
import sys


def catenoid(nc, nz, steps):
    out = []
    out.append(f"! Form finding of a catenoid between two rings, {nc} x {nz} membrane quads,")
    out.append("! written by make_catenoid.py (see there for the model).")
    out.append("")
    out.append("PC-OUT 1 : GID")
    out.append("  GEOM = 1  DISP = 1  STRESS = 1")
    out.append("PC-SOLVER 1 : SANDIA_LDL")
    out.append("EL-MAT 1 : LIN_ELAST_ISOTROPIC")
    out.append("  EMOD = 1.0  NUE = 0.0  DENS = 0.0")
    out.append("EL-PROP 1 : MEMBRANE1")
    out.append("  MAT = EL-MAT 1")
    out.append("  THICKNESS = 0.01")
    out.append("  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0")
    out.append("  A_X = 1.0  A_Y = 0.0  A_Z = 0.0")
    out.append("  B_X = 0.0  B_Y = 0.0  B_Z = 1.0")
    out.append("  LAGRANGE = UPDATED")
    out.append("EL-PART 1 NAME = film")
    out.append("")

    def nid(i, j):
        return j * nc + (i % nc) + 1

    out.append("ND-COOR")
    for j in range(nz + 1):
        z = -0.5 + j / nz
        for i in range(nc):
            a = 2.0 * math.pi * i / nc
            out.append(f"  NODE {nid(i, j)} X {math.cos(a):.15g} Y {math.sin(a):.15g} Z {z:.15g}")
    out.append("EL-TOP 1")
    e = 1
    for j in range(nz):
        for i in range(nc):
            out.append(f"  NEL {e} 1 1 {nid(i, j)} {nid(i + 1, j)} {nid(i + 1, j + 1)} {nid(i, j + 1)}")
            e += 1
    out.append("")
    out.append("BC-DIRICHLET 1 : SPC-ZERO        ! the two rings")
    for j in (0, nz):
        for i in range(nc):
            out.append(f"  NODE {nid(i, j)} DISP_X DISP_Y DISP_Z")
    out.append("LD-COM 1")
    out.append("  TYPE = BC-DIRICHLET 1")
    out.append("EL-DOMAIN 1")
    out.append("  ELEMENTS = EL-TOP 1")
    out.append("")
    out.append("PC-ANALYSIS 1 : FORMFINDING")
    out.append("  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1  OUTPUT = PC-OUT 1")
    out.append(f"  FORMFINDING_STEP = {steps}")
    out.append("  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-8")
    out.append("PC-PROBLEM")
    out.append("  MASTERJOB = PC-ANALYSIS 1")
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("nc", type=int, nargs="?", default=24, help="quads around (default 24)")
    parser.add_argument("nz", type=int, nargs="?", default=8, help="quads along the axis (default 8)")
    parser.add_argument("steps", type=int, nargs="?", default=60, help="form-finding steps (default 60)")
    parser.add_argument("output", nargs="?", help="the file to write (default: standard output)")
    args = parser.parse_args()
    text = catenoid(args.nc, args.nz, args.steps)
    if args.output:
        with open(args.output, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
