#!/usr/bin/env python3
"""Writes the small solid models of the solids tests: a block of nx x ny x nz
cubes of edge h meshed in one solid kind, and the same mesh as a CalculiX
input.

    python3 gen_solids.py KIND MODEL [--ccx] > file

KIND:  hexa8 | hexa8eas9 | hexa20 | tetra10 | penta | mixed
       tetra10 cuts every cube into six tetrahedra around its diagonal
       (0,0,0)-(1,1,1) (a conforming mesh), with straight edges; penta cuts
       every cube into two prisms along its bottom diagonal (0,0)-(1,1),
       written as C3D8 with repeated nodes for CalculiX; mixed (thermal only)
       is a 2 x 1 x 2 block, ten-node tetrahedra below z = 1 and
       pentahedra above (the triangles of the interface coincide).
MODEL: thermal     block 2 x 1 x 1 on rollers (x = 0, y = 0, z = 0), T = 100
                   at every node, E 1000, nu 0.25, alpha 1e-5, linear statics
       cantilever  block 2 x 1 x 1, clamped at x = 0, a force of 0.25 along
                   -z on each corner of the face x = 2, E 1000, nu 0.3
       elastica    hexa20 beam 10 x 1 x 1 of 20 elements, nu 0, E 1200, end
                   load P = 1 along -z (P L^2 / EI = 1) spread over the end
                   face (corners -1/12, mid-edges 1/3), nonlinear statics
"""
import sys

CUBE = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
HEXA20_EDGES = [(0, 1), (1, 2), (2, 3), (3, 0), (0, 4), (1, 5), (2, 6), (3, 7), (4, 5), (5, 6), (6, 7), (7, 4)]
KUHN = [(0, 1, 2, 6), (0, 2, 3, 6), (0, 3, 7, 6), (0, 7, 4, 6), (0, 4, 5, 6), (0, 5, 1, 6)]
TET10_EDGES = [(0, 1), (1, 2), (0, 2), (0, 3), (1, 3), (2, 3)]
PRISMS = [(0, 1, 2, 4, 5, 6), (0, 2, 3, 4, 6, 7)]


def num(x):
    t = "%.12g" % x
    return t if ("." in t or "e" in t) else t + ".0"


class Mesh:
    def __init__(self, kind, nx, ny, nz, h):
        self.h = h
        self.ids = {}      # half-step grid index -> node id
        self.elements = []
        for i in range(nx):
            for j in range(ny):
                for k in range(nz):
                    self.cube(kind if kind != "mixed" else ("tetra10" if k == 0 else "penta"), 2 * i, 2 * j,
                              2 * k)

    def node(self, g):
        if g not in self.ids:
            self.ids[g] = len(self.ids) + 1
        return self.ids[g]

    def x(self, g):
        return tuple(0.5 * self.h * c for c in g)

    def cube(self, kind, i, j, k):
        corner = [(i + 2 * a, j + 2 * b, k + 2 * c) for (a, b, c) in CUBE]
        mid = lambda p, q: tuple((u + v) // 2 for u, v in zip(p, q))
        if kind in ("hexa8", "hexa8eas9"):
            self.elements.append([self.node(g) for g in corner])
        elif kind == "hexa20":
            self.elements.append([self.node(g) for g in corner] +
                                 [self.node(mid(corner[a], corner[b])) for a, b in HEXA20_EDGES])
        elif kind == "tetra10":
            for t in KUHN:
                c = [corner[a] for a in t]
                if self.volume(c) < 0:
                    c[1], c[2] = c[2], c[1]
                self.elements.append([self.node(g) for g in c] + [self.node(mid(c[a], c[b])) for a, b in TET10_EDGES])
        elif kind == "penta":
            for p in PRISMS:
                self.elements.append([self.node(corner[a]) for a in p])

    def volume(self, c):
        p = [self.x(g) for g in c]
        a = [p[1][m] - p[0][m] for m in range(3)]
        b = [p[2][m] - p[0][m] for m in range(3)]
        d = [p[3][m] - p[0][m] for m in range(3)]
        return (a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                a[2] * (b[0] * d[1] - b[1] * d[0]))

    def coords(self):
        return sorted((nid, self.x(g)) for g, nid in self.ids.items())


def olvex(kind, model, mesh, bcs, loads):
    eas = 9 if kind == "hexa8eas9" else 0
    if kind == "mixed":
        return mixed(model, mesh, bcs)
    prop = {"hexa8": "SOLIDHEXA1", "hexa8eas9": "SOLIDHEXA1", "hexa20": "SOLIDHEXA1", "tetra10": "SOLIDTETRA1",
            "penta": "SOLIDPENTA1"}[kind]
    rule = {"SOLIDHEXA1": "INT_TYPE_HEXA", "SOLIDTETRA1": "INT_TYPE_TETRA", "SOLIDPENTA1": "INT_TYPE_PENTA"}[prop]
    emod, nue = {"thermal": (1000.0, 0.25), "cantilever": (1000.0, 0.3), "elastica": (1200.0, 0.0)}[model]
    out = ["! %s model of the solids tests (%s), written by gen_solids.py." % (model, kind), "",
           "PC-OUT 1 : GID", "  GEOM = 1  DISP = 1  STRESS = 1  PREC = 14", "",
           "PC-SOLVER 1 : SANDIA_LDL", "", "EL-MAT 1 : LIN_ELAST_ISOTROPIC",
           "  EMOD = %s  NUE = %s  DENS = 1.0  ALPHAT = 1e-05" % (num(emod), num(nue)), "",
           "EL-PROP 1 : %s" % prop, "  %s = FULL" % rule, "  MAT = EL-MAT 1"]
    if prop != "SOLIDTETRA1":
        out.append("  EAS = %d" % eas)
    out += ["", "EL-PART 1 NAME = block", "", "ND-COOR"]
    for nid, p in mesh.coords():
        out.append("  NODE %d X %s Y %s Z %s" % (nid, num(p[0]), num(p[1]), num(p[2])))
    out += ["", "EL-TOP 1"]
    for n, e in enumerate(mesh.elements, 1):
        out.append("  NEL %d 1 1 %s" % (n, " ".join(str(v) for v in e)))
    out += ["", "BC-DIRICHLET 1 : SPC-ZERO"]
    for nid, dofs in bcs:
        out.append("  NODE %d %s" % (nid, " ".join(dofs)))
    out.append("")
    case = []
    if model == "thermal":
        out += ["LD-ELEM 2", "  TYPE = TEMPERATURE", "  INTERPOLATE_PART = 1", "  NODE = 1 LAYER = 1 VAL = 100.0", ""]
        case = ["  TYPE = LD-ELEM 2 FAC = 1.0"]
    else:
        out.append("LD-NODE 1 TYPE = FORCE")
        for nid, f in loads:
            out.append("  NODE %d D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = %s" % (nid, num(f)))
        out.append("")
        case = ["  TYPE = LD-NODE 1 FAC = 1.0"]
    if model == "elastica":
        out += ["LD-CURVE 1 TYPE = DISCRETE", "  TIME = 0.0 VAL = 0.0", "  TIME = 5.0 VAL = 1.0", ""]
    out += ["LD-COM 1"] + case + ["  TYPE = BC-DIRICHLET 1", "", "EL-DOMAIN 1", "  ELEMENTS = EL-TOP 1", ""]
    if model == "elastica":
        out += ["PC-ANALYSIS 1 : STA_GEO_NONLIN", "  SOLVER = PC-SOLVER 1", "  PATHCONTROL = FORCE",
                "  OUTPUT = PC-OUT 1", "  COMPCASE = LD-COM 1", "  DOMAIN = EL-DOMAIN 1", "  CURVE = LD-CURVE 1",
                "  NUM_STEP = 5", "  MAX_ITER_EQUILIBRIUM = 30", "  EQUILIBRIUM_ACCURACY = 1e-9"]
    else:
        out += ["PC-ANALYSIS 1 : STA_GEO_LIN", "  SOLVER = PC-SOLVER 1", "  OUTPUT = PC-OUT 1",
                "  COMPCASE = LD-COM 1", "  DOMAIN = EL-DOMAIN 1"]
    out += ["", "PC-PROBLEM", "  MASTERJOB = PC-ANALYSIS 1", ""]
    return "\n".join(out)


def mixed(model, mesh, bcs):
    """Two parts, two properties: the example of the solids on rollers."""
    out = ["! A block 2 x 1 x 2 on rollers (x = 0, y = 0, z = 0) heated by T = 100:",
           "! ten-node tetrahedra below z = 1 (part 1), pentahedra above (part 2).",
           "! The free expansion is u = alpha T (x, y, z) = 1e-3 (x, y, z) with no",
           "! stress. (The edge nodes of the tetrahedra on the interface z = 1 follow",
           "! their tetrahedra: the pentahedra are linear.) Written by gen_solids.py.", "",
           "PC-OUT 1 : GID", "  GEOM = 1  DISP = 1  STRESS = 1", "", "PC-SOLVER 1 : SANDIA_LDL", "",
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC", "  EMOD = 1000.0  NUE = 0.25  DENS = 1.0  ALPHAT = 1e-05", "",
           "EL-PROP 1 : SOLIDTETRA1", "  INT_TYPE_TETRA = FULL", "  MAT = EL-MAT 1", "",
           "EL-PROP 2 : SOLIDPENTA1", "  INT_TYPE_PENTA = FULL", "  MAT = EL-MAT 1", "  EAS = 0", "",
           "EL-PART 1 NAME = tetrahedra", "", "EL-PART 2 NAME = pentahedra", "", "ND-COOR"]
    for nid, p in mesh.coords():
        out.append("  NODE %d X %s Y %s Z %s" % (nid, num(p[0]), num(p[1]), num(p[2])))
    out += ["", "EL-TOP 1"]
    for n, e in enumerate(mesh.elements, 1):
        part = 1 if len(e) == 10 else 2
        out.append("  NEL %d %d %d %s" % (n, part, part, " ".join(str(v) for v in e)))
    out += ["", "BC-DIRICHLET 1 : SPC-ZERO"]
    for nid, dofs in bcs:
        out.append("  NODE %d %s" % (nid, " ".join(dofs)))
    out += ["", "LD-ELEM 2", "  TYPE = TEMPERATURE", "  INTERPOLATE_PART = 1, 2", "  NODE = 1 LAYER = 1 VAL = 100.0", "",
            "LD-COM 1", "  TYPE = LD-ELEM 2 FAC = 1.0", "  TYPE = BC-DIRICHLET 1", "",
            "EL-DOMAIN 1", "  ELEMENTS = EL-TOP 1", "",
            "PC-ANALYSIS 1 : STA_GEO_LIN", "  SOLVER = PC-SOLVER 1", "  OUTPUT = PC-OUT 1", "  COMPCASE = LD-COM 1",
            "  DOMAIN = EL-DOMAIN 1", "", "PC-PROBLEM", "  MASTERJOB = PC-ANALYSIS 1", ""]
    return "\n".join(out)


def ccx(kind, mesh, bcs, loads):
    etype = {"tetra10": "C3D10", "penta": "C3D8"}[kind]
    out = ["** cantilever model of the solids tests (%s), written by gen_solids.py" % kind, "*NODE, NSET=NALL"]
    for nid, p in mesh.coords():
        out.append("%d, %s, %s, %s" % (nid, num(p[0]), num(p[1]), num(p[2])))
    out.append("*ELEMENT, TYPE=%s, ELSET=EALL" % etype)
    for n, e in enumerate(mesh.elements, 1):
        if kind == "penta":
            a, b, c, d, ee, f = e
            e = [a, b, c, c, d, ee, f, f]
        else:  # CalculiX orders the edge nodes 1-2, 2-3, 3-1, 1-4, 2-4, 3-4 as well
            pass
        out.append("%d, %s" % (n, ", ".join(str(v) for v in e)))
    out += ["*MATERIAL, NAME=M", "*ELASTIC", "1000.0, 0.3", "*SOLID SECTION, ELSET=EALL, MATERIAL=M", "*BOUNDARY"]
    for nid, dofs in bcs:
        out.append("%d, 1, 3" % nid)
    out += ["*NSET, NSET=NOUT"] + ["%d" % nid for nid, _ in mesh.coords()]
    out += ["*STEP", "*STATIC", "*CLOAD"]
    for nid, f in loads:
        out.append("%d, 3, %s" % (nid, num(-f)))
    out += ["*NODE PRINT, NSET=NOUT", "U", "*END STEP", ""]
    return "\n".join(out)


def main():
    kind, model = sys.argv[1], sys.argv[2]
    if model == "elastica":
        # 20 unit cubes along x, then x scaled by one half: 10 x 1 x 1.
        mesh = Mesh("hexa20", 20, 1, 1, 1.0)
        scale = (0.5, 1.0, 1.0)
        mesh.x = lambda g: tuple(0.5 * c * s for c, s in zip(g, scale))
    else:
        mesh = Mesh(kind, 2, 1, 2 if kind == "mixed" else 1, 1.0)
    coords = mesh.coords()
    xmax = max(p[0] for _, p in coords)
    bcs, loads = [], []
    for nid, p in coords:
        if model == "thermal":
            dofs = [d for d, c in zip(("DISP_X", "DISP_Y", "DISP_Z"), p) if abs(c) < 1e-12]
            if dofs:
                bcs.append((nid, dofs))
        elif abs(p[0]) < 1e-12:
            bcs.append((nid, ["DISP_X", "DISP_Y", "DISP_Z"]))
        if model == "cantilever" and abs(p[0] - xmax) < 1e-12 and all(abs(c - round(c)) < 1e-12 for c in p[1:]):
            loads.append((nid, 0.25))
        if model == "elastica" and abs(p[0] - xmax) < 1e-12:
            corner = all(abs(c - round(c)) < 1e-12 for c in p[1:])
            loads.append((nid, -1.0 / 12.0 if corner else 1.0 / 3.0))
    if "--ccx" in sys.argv:
        sys.stdout.write(ccx(kind, mesh, bcs, loads))
    else:
        sys.stdout.write(olvex(kind, model, mesh, bcs, loads))


if __name__ == "__main__":
    main()
