#!/usr/bin/env python3
"""Writes the Scordelis-Lo roof as an Olvex input file.

The roof is a cylindrical shell (radius 25, length 50, an 80 degree arc)
resting on rigid diaphragms at its ends, with free longitudinal edges, under
its own weight of 90 per unit area (t = 0.25, density 360). E = 4.32e8,
nu = 0. The model is the quarter 0 <= x <= 25 (midspan x = 0, diaphragm
x = 25) and 0 <= theta <= 40 degrees (crown theta = 0, free edge 40 degrees),
with y = R sin(theta) and z = R cos(theta).

- the diaphragm holds the displacements and director differences in its
  plane (y and z);
- the symmetry planes x = 0 and y = 0 hold the displacement and the director
  difference normal to them.

The reference value of the vertical displacement at the midpoint of the free
edge (node at x = 0, theta = 40 degrees) is 0.3024 (downwards).
"""

import argparse
import math


def roof(n):
    R, half_length, arc = 25.0, 25.0, math.radians(40.0)
    out = []
    out.append(f"! Scordelis-Lo roof, quarter model of {n} x {n} Shell8 elements,")
    out.append("! written by make_shell_roof.py (see there for the model).")
    out.append(f"! Vertical displacement at the free-edge midpoint (node {n * (n + 1) + 1}): -0.3024.")
    out.append("! The result file also holds the principal and von Mises stresses at the")
    out.append("! top and bottom surface of every Gauss point.")
    out.append("")
    out.append("PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  STRESS = 1\n")
    out.append("PC-SOLVER 1 : SANDIA_LDL\n")
    out.append("EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 4.32e8  NUE = 0.0  DENS = 360.0\n")
    out.append("EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.25\n"
               "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n")
    out.append("EL-PART 1 NAME = roof\n")

    def node_id(i, j):  # i along x, j along the arc
        return j * (n + 1) + i + 1

    out.append("ND-COOR")
    for j in range(n + 1):
        theta = arc * j / n
        for i in range(n + 1):
            x = half_length * i / n
            out.append(f"  NODE {node_id(i, j)} X {x:.12g} Y {R * math.sin(theta):.12g} "
                       f"Z {R * math.cos(theta):.12g}")
    out.append("")
    # Counter-clockwise seen from outside: the normals point outwards.
    out.append("EL-TOP 1")
    element = 0
    for j in range(n):
        for i in range(n):
            element += 1
            out.append(f"  NEL {element} 1 1 {node_id(i, j)} {node_id(i + 1, j)} "
                       f"{node_id(i + 1, j + 1)} {node_id(i, j + 1)}")
    out.append("")

    held = {}

    def hold(node, *dofs):
        held.setdefault(node, [])
        for d in dofs:
            if d not in held[node]:
                held[node].append(d)

    for j in range(n + 1):
        hold(node_id(n, j), "DISP_Y", "DISP_Z", "DIR_DIFF_SHELL8_Y", "DIR_DIFF_SHELL8_Z")  # diaphragm
        hold(node_id(0, j), "DISP_X", "DIR_DIFF_SHELL8_X")  # midspan symmetry
    for i in range(n + 1):
        hold(node_id(i, 0), "DISP_Y", "DIR_DIFF_SHELL8_Y")  # crown symmetry
    out.append("BC-DIRICHLET 1 : SPC-ZERO")
    for node in sorted(held):
        out.append(f"  NODE {node} " + " ".join(held[node]))
    out.append("")
    out.append("LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n")
    out.append("LD-ELEM 1 PART = 1\n  TYPE = DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 1.0\n")
    out.append("LD-COM 1\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n")
    out.append("EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n")
    out.append("PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
               "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n")
    out.append("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1")
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("count", type=int, nargs="?", default=16, help="elements per side (default 16)")
    parser.add_argument("output", nargs="?", default="shell_roof.dat",
                        help="the file to write (default: shell_roof.dat in the working folder)")
    args = parser.parse_args()
    with open(args.output, "w") as f:
        f.write(roof(args.count))
