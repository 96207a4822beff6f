#!/usr/bin/env python3
"""Writes tutorial_plate.dat: a simply supported square steel plate of
n x n four-node SHELL8 elements (default n = 16) for an eigenfrequency run,
in SI units (N, m, kg, s; the frequencies come out in Hz):

    python3 examples/tutorial_plate/make_tutorial_plate.py > examples/tutorial_plate/tutorial_plate.dat
    python3 examples/tutorial_plate/make_tutorial_plate.py 8 --soft > plate8.dat
"""
import argparse
import sys


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("n", type=int, nargs="?", default=16, help="elements per side, at least 2 (default 16)")
    p.add_argument("--soft", action="store_true",
                   help="hold only DISP_Z on the edges (the soft simple support) instead of DISP_Z and the "
                        "director difference along the edge (the hard one)")
    a = p.parse_args()
    if a.n < 2:
        p.error("n >= 2")
    n = a.n
    side, h = 1.0, 0.01
    node = lambda i, j: 1 + i + (n + 1) * j
    w = sys.stdout.write
    w("""! A simply supported square plate, side a = 1 m, thickness h = 0.01 m, of
! %(n)d x %(n)d four-node SHELL8 elements; steel: E = 2.1e11 Pa, nu = 0.3,
! rho = 7850 kg/m^3. The first six eigenfrequencies against Kirchhoff's
!   f_mn = (pi / 2) (m^2 + n^2) / a^2 * sqrt(D / (rho h)),  D = E h^3 / (12 (1 - nu^2)),
! f_11 = 49.17 Hz, f_12 = f_21 = 122.93 Hz, f_22 = 196.69 Hz, f_13 = f_31 = 245.86 Hz:
! see docs/tutorial.md. Simple support (%(form)s form): on every edge node
! %(hard)s.
! DISP_X and DISP_Y are held there too, which only keeps the plate from
! moving in its plane (the in-plane modes lie far above the bending modes).
!
! Written by examples/tutorial_plate/make_tutorial_plate.py%(args)s.

PC-OUT 1 : GID
  GEOM = 1  DISP = 1

PC-SOLVER 1 : EIGEN_SUBSPACE_IT
  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-10

EL-MAT 1 : LIN_ELAST_ISOTROPIC
  EMOD = 2.1e11  NUE = 0.3  DENS = 7850.0

EL-PROP 1 : SHELL8
  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.01
  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ

EL-PART 1 NAME = plate

ND-COOR
""" % {"n": n, "form": "soft" if a.soft else "hard",
       "hard": "DISP_Z" if a.soft else ("DISP_Z and the director difference along the edge (DIR_DIFF_SHELL8_Y\n"
                                          "! on x = 0 and x = a, DIR_DIFF_SHELL8_X on y = 0 and y = a)"),
       "args": (" %d" % n if n != 16 else "") + (" --soft" if a.soft else "")})
    for j in range(n + 1):
        for i in range(n + 1):
            w("  NODE %d X %.12g Y %.12g Z 0.0\n" % (node(i, j), side * i / n, side * j / n))
    w("\nEL-TOP 1\n")
    e = 0
    for j in range(n):
        for i in range(n):
            e += 1
            w("  NEL %d 1 1 %d %d %d %d\n" % (e, node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)))
    w("\nBC-DIRICHLET 1 : SPC-ZERO\n")
    for j in range(n + 1):
        for i in range(n + 1):
            if i not in (0, n) and j not in (0, n):
                continue
            dofs = ["DISP_X", "DISP_Y", "DISP_Z"]
            if not a.soft:
                if i in (0, n):
                    dofs.append("DIR_DIFF_SHELL8_Y")
                if j in (0, n):
                    dofs.append("DIR_DIFF_SHELL8_X")
            w("  NODE %d %s\n" % (node(i, j), " ".join(dofs)))
    w("""
LD-COM 1
  TYPE = BC-DIRICHLET 1

EL-DOMAIN 1
  ELEMENTS = EL-TOP 1

PC-ANALYSIS 1 : EIGENFREQUENCY
  EIGEN_SOLVER = PC-SOLVER 1
  OUTPUT = PC-OUT 1
  COMPCASE = LD-COM 1
  DOMAIN = EL-DOMAIN 1
  NUM_ROOT = 6

PC-PROBLEM
  MASTERJOB = PC-ANALYSIS 1
""")


if __name__ == "__main__":
    main()
