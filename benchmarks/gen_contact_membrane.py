#!/usr/bin/env python3
"""Writes a contact model for timing: a prestressed membrane of n x n
four-node elements on the unit square, 0.02 above a held layer of n x n x 2
three-node Shell8 triangles, pushed down onto it by node forces over three
load steps. The interior membrane nodes are the slave surface, the triangles
the master surface, so a search pairs (n - 1)^2 nodes with 2 n^2 triangles.

    gen_contact_membrane.py n [out.dat] [STA_GEO_NONLIN]
"""
import sys


def main():
    n = int(sys.argv[1])
    out = open(sys.argv[2], "w") if len(sys.argv) > 2 else sys.stdout
    h = 1.0 / n
    w = out.write
    w("PC-OUT 1 : GID\n  GEOM = 0  DISP = 1  SUPPORT_FORCE = 1\n\n")
    w("PC-SOLVER 1 : SANDIA_LDL\n\n")
    w("EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n\n")
    w("EL-MAT 2 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0e5  NUE = 0.0  DENS = 0.0\n\n")
    w("EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.01\n"
      "  SIG11 = 100.0  SIG22 = 100.0  SIG12 = 0.0\n"
      "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n\n")
    w("EL-PROP 2 : SHELL8\n  MAT = EL-MAT 2  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
      "  EAS = 0, 0, 0, 0, 0  ANS = NONE  FORCE = XYZ\n\n")
    w("EL-PART 1 NAME = membrane\nEL-PART 2 NAME = table\n\n")
    m = n + 1
    w("ND-COOR\n")
    for j in range(m):
        for i in range(m):
            w("  NODE %d X %.12g  Y %.12g  Z 0.02\n" % (1 + j * m + i, i * h, j * h))
    base = m * m
    for j in range(m):
        for i in range(m):
            w("  NODE %d X %.12g  Y %.12g  Z 0.0\n" % (base + 1 + j * m + i, i * h, j * h))
    w("\nEL-TOP 1\n")
    e = 0
    for j in range(n):
        for i in range(n):
            a = 1 + j * m + i
            e += 1
            w("  NEL %d 1 1 %d %d %d %d\n" % (e, a, a + 1, a + 1 + m, a + m))
    w("\nEL-TOP 2\n")
    first_master = e + 1
    for j in range(n):
        for i in range(n):
            a = base + 1 + j * m + i
            e += 1
            w("  NEL %d 2 2 %d %d %d\n" % (e, a, a + 1, a + 1 + m))
            e += 1
            w("  NEL %d 2 2 %d %d %d\n" % (e, a, a + 1 + m, a + m))
    w("\nBC-DIRICHLET 1 : SPC-ZERO\n")
    for j in range(m):
        for i in range(m):
            if i in (0, n) or j in (0, n):
                w("  NODE %d DISP_X DISP_Y DISP_Z\n" % (1 + j * m + i))
    for k in range(m * m):
        w("  NODE %d DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n" % (base + 1 + k))
    w("\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 3.0 VAL = 1.0\n\n")
    w("LD-NODE 1 TYPE = FORCE\n")
    f = 2.0 * h * h
    for j in range(1, n):
        for i in range(1, n):
            w("  NODE %d D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = %.12g\n" % (1 + j * m + i, f))
    w("\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n")
    w("SURFACE 1 : NODE\n")
    for j in range(1, n):
        for i in range(1, n):
            w("  %d\n" % (1 + j * m + i))
    w("\nSURFACE 2 : ELEMENT\n")
    for k in range(first_master, e + 1):
        w("  %d , S1\n" % k)
    w("\nSURFACE-INTERACTION 1\n  PHYSICAL-NORMAL-BEHAVIOR = HARD\n  PHYSICAL-TANGENTIAL-BEHAVIOR = NOFRICTION\n"
      "  CONSTRAINT-ENFORCEMENT-NORMAL = PENALTY_CONST\n  PENALTY_PARAMETER = 1.0e3\n\n")
    w("CONTACT-PAIR 1\n  SLAVE-SURFACE = SURFACE 1\n  MASTER-SURFACE = SURFACE 2\n"
      "  CONTACT-PROPERTIES = SURFACE-INTERACTION 1\n  CONTACT-TRACKING = SMALL-SLIDING\n"
      "  CONTACT-DISCRETIZATION = NODE-TO-SURFACE\n\n")
    w("CONTACT 1\n  CONTACT-PAIRS = CONTACT-PAIR 1\n\n")
    w("EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2\n\n")
    w("PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
      "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 3\n"
      "  MAX_ITER_EQUILIBRIUM = 30\n  EQUILIBRIUM_ACCURACY = 1e-9\n  TRACED_NODE = %d\n"
      "  TRACED_NODAL_DOF = DISP_Z\n  CONTACT = CONTACT 1\n\n" % (1 + (n // 2) * m + n // 2))
    w("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n")


if __name__ == "__main__":
    main()
