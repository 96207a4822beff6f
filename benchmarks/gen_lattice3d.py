#!/usr/bin/env python3
"""Writes an input file for the three-dimensional braced truss lattice of
bench_lattice3d, for timing a whole run:

    python3 benchmarks/gen_lattice3d.py 20 > lattice20.dat
    /usr/bin/time -v olvex lattice20.dat     (wall time, peak memory; phase
                                              timings in out.log)

The lattice has n x n x n cubic cells of edge 1 (nodes i, j, k = 0 .. n);
every node has bars (TRUSS1, EA = 1000) to its 13 forward neighbours, which
gives the 27-point, 3-DOF-per-node sparsity of an 8-node hexahedron mesh.
The face x = 0 is held in x, y and z; every node of the face x = n carries a
force (0, 0.5, -1). 3 n (n + 1)^2 equations: 26,460 at n = 20, 86,490 at
n = 30, 201,720 at n = 40.

An optional second argument names the solver type (default SANDIA_LDL).
"""
import sys


def main():
    if len(sys.argv) not in (2, 3):
        sys.stderr.write("usage: gen_lattice3d.py n [SANDIA_LDL|CROUT_SKYLINE]\n")
        return 2
    n = int(sys.argv[1])
    solver = sys.argv[2] if len(sys.argv) == 3 else "SANDIA_LDL"
    if n < 1:
        sys.stderr.write("n must be at least 1\n")
        return 2
    m = n + 1
    out = sys.stdout
    w = out.write
    w("! Braced truss lattice of %d x %d x %d cells, face x = 0 held, load on x = %d.\n\n" % (n, n, n, n))
    w("PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n")
    w("PC-SOLVER 1 : %s\n\n" % solver)
    w("EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n\n")
    w("EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n")
    w("EL-PART 1 NAME = lattice\n\n")

    def node(i, j, k):
        return 1 + i + m * (j + m * k)

    w("ND-COOR\n")
    lines = []
    for k in range(m):
        for j in range(m):
            for i in range(m):
                lines.append("  NODE %d X %d.0 Y %d.0 Z %d.0\n" % (node(i, j, k), i, j, k))
    w("".join(lines))

    # The 13 forward neighbours: the first non-zero of (dk, dj, di) positive.
    offsets = [(di, dj, dk)
               for dk in (-1, 0, 1) for dj in (-1, 0, 1) for di in (-1, 0, 1)
               if (dk if dk != 0 else (dj if dj != 0 else di)) > 0]
    assert len(offsets) == 13
    w("\nEL-TOP 1\n")
    lines = []
    e = 1
    for k in range(m):
        for j in range(m):
            for i in range(m):
                for di, dj, dk in offsets:
                    a, b, c = i + di, j + dj, k + dk
                    if 0 <= a < m and 0 <= b < m and 0 <= c < m:
                        lines.append("  NEL %d 1 1 %d %d\n" % (e, node(i, j, k), node(a, b, c)))
                        e += 1
    w("".join(lines))

    w("\nBC-DIRICHLET 1 : SPC-ZERO\n")
    w("".join("  NODE %d DISP_X DISP_Y DISP_Z\n" % node(0, j, k) for k in range(m) for j in range(m)))

    w("\nLD-NODE 1 TYPE = FORCE\n")
    w("".join("  NODE %d D1 = 0.0 D2 = 0.5 D3 = -1.0 VAL = 1.0\n" % node(n, j, k)
              for k in range(m) for j in range(m)))

    w("\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n")
    w("EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n")
    w("PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
      "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n")
    w("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
