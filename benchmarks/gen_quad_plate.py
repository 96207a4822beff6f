#!/usr/bin/env python3
"""Writes an input file for a plane-stress plate of nx x ny four-node quads
in uniform tension (the layout of examples/quad/quad.dat, scaled up), for
timing a whole run:

    python3 benchmarks/gen_quad_plate.py 300 300 > plate.dat
    olvex plate.dat            (then read the phase timings in out.log)

The plate spans 2 x 1; the left edge is held in x, its bottom node also in y;
the right edge carries a total force of 100 along x, shared by the edge
nodes in proportion to their tributary length.
"""
import sys


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: gen_quad_plate.py nx ny\n")
        return 2
    nx, ny = int(sys.argv[1]), int(sys.argv[2])
    if nx < 1 or ny < 1:
        sys.stderr.write("nx and ny must be at least 1\n")
        return 2
    lx, ly = 2.0, 1.0
    out = sys.stdout
    w = out.write
    w("! Plane-stress plate of %d x %d quad elements in uniform tension.\n\n" % (nx, ny))
    w("PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n")
    w("PC-SOLVER 1 : SANDIA_LDL\n\n")
    w("EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 10000.0  NUE = 0.3  DENS = 0.0\n\n")
    w("EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 1.0\n  MAT = EL-MAT 1\n"
      "  INT_TYPE_QUAD = FULL\n\n")
    w("EL-PART 1 NAME = plate\n\n")

    def num(x):
        # Always with a decimal point, as a real number in the input.
        t = "%.10g" % x
        return t if ("." in t or "e" in t) else t + ".0"

    def node(i, j):
        return 1 + i + (nx + 1) * j

    w("ND-COOR\n")
    lines = []
    for j in range(ny + 1):
        y = ly * j / ny
        for i in range(nx + 1):
            lines.append("  NODE %d X %s Y %s Z 0.0\n" % (node(i, j), num(lx * i / nx), num(y)))
    w("".join(lines))
    w("\nEL-TOP 1\n")
    lines = []
    e = 1
    for j in range(ny):
        for i in range(nx):
            lines.append("  NEL %d 1 1 %d %d %d %d\n"
                         % (e, node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)))
            e += 1
    w("".join(lines))

    w("\nBC-DIRICHLET 1 : SPC-ZERO\n")
    w("  NODE %d DISP_X DISP_Y\n" % node(0, 0))
    for j in range(1, ny + 1):
        w("  NODE %d DISP_X\n" % node(0, j))

    w("\nLD-NODE 1 TYPE = FORCE\n")
    for j in range(ny + 1):
        share = 0.5 if j in (0, ny) else 1.0
        w("  NODE %d D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = %s\n" % (node(nx, j), num(100.0 * share / ny)))

    w("\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n")
    w("EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n")
    w("PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
      "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n")
    w("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
