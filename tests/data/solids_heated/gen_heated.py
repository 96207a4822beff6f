#!/usr/bin/env python3
"""Writes the heated solid models of the nonlinear thermal-strain tests, on
the meshes of ../solids_second/gen_solids.py.

    python3 gen_heated.py KIND MODEL > file

KIND:  hexa8 | hexa8eas9 | penta | pentaeas9 | tetra4 | tetra10
       (tetra4 cuts every cube into the six corner tetrahedra of the
       ten-node mesh)
MODEL: free    bar 2 x 1 x 1 on rollers (x = 0, y = 0, z = 0), E 1000,
               nu 0.25, alpha 5e-4, T = 100 at every node (alpha T = 0.05 at
               load factor 1), nonlinear statics in 5 equal steps
       held    the same bar with DISP_X held at x = 2 as well
       column  column 20 x 1 x 1 of 20 x 1 x 2 cells, every DOF of both end
               faces held, E 1000, nu 0.3, alpha 1e-4, heated uniformly to
               1.8 T_cr (alpha T_cr = pi^2 h^2 / (3 L^2), h = 1, L = 20), a
               lateral force of 1e-3 along +z at mid-span (on the two nodes
               x = 10, z = 0.5), DISP_Y held on the face y = 0 (the column
               bends in the x-z plane only: with its one cell across y its
               lateral mode along y is critical just below 0.99 T_cr, and a
               column free along y is an unstable equilibrium from there
               on), nonlinear statics in 52 steps: 0.05 T_cr
               each to 0.9 T_cr, 0.01 T_cr each to 1.1 T_cr, then 0.05 T_cr
               each to 1.8 T_cr (steps of 0.05 T_cr through T_cr jump onto
               the unstable complementary branch)
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "solids_second"))
from gen_solids import Mesh, KUHN, num  # noqa: E402


class HeatedMesh(Mesh):
    def cube(self, kind, i, j, k):
        if kind == "tetra4":
            corner = [(i + 2 * a, j + 2 * b, k + 2 * c) for (a, b, c) in
                      [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]]
            for t in KUHN:
                c = [corner[a] for a in t]
                if self.volume(c) < 0:
                    c[1], c[2] = c[2], c[1]
                self.elements.append([self.node(g) for g in c])
        else:
            Mesh.cube(self, {"pentaeas9": "penta", "hexa8eas9": "hexa8"}.get(kind, kind), i, j, k)


def model_text(kind, model):
    column = model == "column"
    if column:
        mesh = HeatedMesh(kind, 20, 1, 2, 1.0)
        mesh.x = lambda g: (0.5 * g[0], 0.5 * g[1], 0.25 * g[2])
    else:
        mesh = HeatedMesh(kind, 2, 1, 1, 1.0)
    prop = {"hexa8": "SOLIDHEXA1", "hexa8eas9": "SOLIDHEXA1", "penta": "SOLIDPENTA1", "pentaeas9": "SOLIDPENTA1",
            "tetra4": "SOLIDTETRA1", "tetra10": "SOLIDTETRA1"}[kind]
    rule = {"SOLIDHEXA1": "INT_TYPE_HEXA", "SOLIDTETRA1": "INT_TYPE_TETRA", "SOLIDPENTA1": "INT_TYPE_PENTA"}[prop]
    emod, nue, alpha = (1000.0, 0.3, 1e-4) if column else (1000.0, 0.25, 5e-4)
    T_cr = math.pi ** 2 / (3.0 * 20.0 ** 2) / 1e-4
    T = 1.8 * T_cr if column else 100.0
    steps = 52 if column else 5
    out = ["! %s model of the heated solids tests (%s), written by gen_heated.py." % (model, kind), "",
           "PC-OUT 1 : GID", "  GEOM = 1  DISP = 1  STRESS = 1  PREC = 14", "",
           "PC-SOLVER 1 : SANDIA_LDL", "", "EL-MAT 1 : LIN_ELAST_ISOTROPIC",
           "  EMOD = %s  NUE = %s  DENS = 1.0  ALPHAT = %s" % (num(emod), num(nue), num(alpha)), "",
           "EL-PROP 1 : %s" % prop, "  %s = FULL" % rule, "  MAT = EL-MAT 1"]
    if prop != "SOLIDTETRA1":
        out.append("  EAS = %d" % (9 if kind.endswith("eas9") else 0))
    out += ["", "EL-PART 1 NAME = %s" % ("column" if column else "bar"), "", "ND-COOR"]
    coords = mesh.coords()
    for nid, p in coords:
        out.append("  NODE %d X %s Y %s Z %s" % (nid, num(p[0]), num(p[1]), num(p[2])))
    out += ["", "EL-TOP 1"]
    for n, e in enumerate(mesh.elements, 1):
        out.append("  NEL %d 1 1 %s" % (n, " ".join(str(v) for v in e)))
    out += ["", "BC-DIRICHLET 1 : SPC-ZERO"]
    xmax = max(p[0] for _, p in coords)
    loads = []
    for nid, p in coords:
        if column:
            if abs(p[0]) < 1e-12 or abs(p[0] - xmax) < 1e-12:
                out.append("  NODE %d DISP_X DISP_Y DISP_Z" % nid)
            elif abs(p[1]) < 1e-12:
                out.append("  NODE %d DISP_Y" % nid)
            if abs(p[0] - 10.0) < 1e-12 and abs(p[2] - 0.5) < 1e-12 and abs(p[1] - round(p[1])) < 1e-12:
                loads.append(nid)
            continue
        dofs = [d for d, c in zip(("DISP_X", "DISP_Y", "DISP_Z"), p) if abs(c) < 1e-12]
        if model == "held" and abs(p[0] - xmax) < 1e-12:
            dofs.insert(0, "DISP_X")
        if dofs:
            out.append("  NODE %d %s" % (nid, " ".join(dofs)))
    out += ["", "LD-ELEM 2", "  TYPE = TEMPERATURE", "  INTERPOLATE_PART = 1",
            "  NODE = 1 LAYER = 1 VAL = %s" % num(T), ""]
    case = ["  TYPE = LD-ELEM 2 FAC = 1.0"]
    if column:
        out.append("LD-NODE 3 TYPE = FORCE")
        for nid in loads:
            out.append("  NODE %d D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = %s" % (nid, num(1e-3 / len(loads))))
        out.append("")
        case.append("  TYPE = LD-NODE 3 FAC = 1.0")
    out += ["LD-CURVE 9 TYPE = DISCRETE", "  TIME = 0.0 VAL = 0.0"]
    if column:
        out += ["  TIME = 18.0 VAL = %s" % num(0.9 / 1.8), "  TIME = 38.0 VAL = %s" % num(1.1 / 1.8)]
    out += ["  TIME = %d.0 VAL = 1.0" % steps, ""]
    out += ["LD-COM 1"] + case + ["  TYPE = BC-DIRICHLET 1", "", "EL-DOMAIN 1", "  ELEMENTS = EL-TOP 1", ""]
    out += ["PC-ANALYSIS 1 : STA_GEO_NONLIN", "  SOLVER = PC-SOLVER 1", "  PATHCONTROL = FORCE",
            "  OUTPUT = PC-OUT 1", "  COMPCASE = LD-COM 1", "  DOMAIN = EL-DOMAIN 1", "  CURVE = LD-CURVE 9",
            "  NUM_STEP = %d" % steps, "  MAX_ITER_EQUILIBRIUM = 40",
            "  EQUILIBRIUM_ACCURACY = %s" % ("1e-10" if column else "1e-13")]
    if column:
        out += ["  TRACED_NODE = %d" % loads[0], "  TRACED_NODAL_DOF = DISP_Z"]
    out += ["", "PC-PROBLEM", "  MASTERJOB = PC-ANALYSIS 1", ""]
    return "\n".join(out)


def main():
    sys.stdout.write(model_text(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
