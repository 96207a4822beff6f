#!/usr/bin/env python3
"""Writes an input file for a brick of nx x ny x nz hexahedra along x,
clamped at x = 0, with a tip load along z shared equally by the nodes of
the end face x = length; for timing a whole run or for comparing with
another program on the identical mesh:

    python3 benchmarks/gen_hexa_brick.py 75 20 20 > brick.dat
    olvex brick.dat            (then read the phase timings in out.log)

Options:
    --size L W H       edge lengths along x, y, z (default: nx, ny, nz)
    --nodes 8|20       nodes per element (default 8)
    --tetra            cuts every 8-node hexahedron into six 4-node
                       tetrahedra along its diagonal 1-7 (C3D4 for --ccx)
    --stress           asks for the integration-point stresses too
                       (STRESS = 1; for --ccx *EL PRINT of S and COORD)
    --int FULL|REDUCED integration (default FULL)
    --eas M            enhanced-strain parameters of the 8-node element (default 0)
    --emod E --nue NU --dens RHO   material (default 210000, 0.3, 7.85e-9)
    --load P           total tip load along z (default 100)
    --perturb SEED A   moves every interior node by up to A times the
                       smallest element edge in each direction (seeded)
    --gravity G        instead of the tip load: self weight, acceleration G along -z
    --freq K           instead of statics: the first K eigenfrequencies
    --springs S        instead of the clamp at x = 0: the four corners of the
                       face z = 0 rest on springs of stiffness S along x, y
                       and z (each a massless truss of length 1 from a held
                       node; for --ccx SPRING1 elements)
    --prec D           digits of the results in the GiD file
    --ccx              writes the same model as a CalculiX input instead
                       (C3D8 / C3D20; with --int REDUCED C3D8R / C3D20R;
                       with --eas > 0 the incompatible-mode C3D8I)
"""
import argparse
import random
import sys


def num(x):
    # Always with a decimal point, as a real number in the input.
    t = "%.12g" % x
    return t if ("." in t or "e" in t) else t + ".0"


def build_mesh(nx, ny, nz, size, quadratic, perturb):
    """Nodes {id: (x, y, z)}, elements [[node ids in the hexahedron's local
    order of the element family]] with the mid-edges in the order
    bottom (1-2, 2-3, 3-4, 4-1), vertical (1-5 ... 4-8), top (5-6 ... 8-5),
    and the grid index of every node."""
    step = 2 if quadratic else 1
    gx, gy, gz = nx * step, ny * step, nz * step
    ids = {}
    coords = {}
    nid = 0
    for k in range(gz + 1):
        for j in range(gy + 1):
            for i in range(gx + 1):
                odd = (i % 2) + (j % 2) + (k % 2) if quadratic else 0
                if odd > 1:
                    continue
                nid += 1
                ids[(i, j, k)] = nid
                coords[nid] = [size[0] * i / gx, size[1] * j / gy, size[2] * k / gz]
    if perturb:
        seed, amount = perturb
        rnd = random.Random(seed)
        h = min(size[0] / nx, size[1] / ny, size[2] / nz) / step
        for (i, j, k), n in sorted(ids.items(), key=lambda e: e[1]):
            if 0 < i < gx and 0 < j < gy and 0 < k < gz:
                for d in range(3):
                    coords[n][d] += amount * h * (2.0 * rnd.random() - 1.0)
    elements = []
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                I, J, K = i * step, j * step, k * step
                s = step
                corners = [(I, J, K), (I + s, J, K), (I + s, J + s, K), (I, J + s, K),
                           (I, J, K + s), (I + s, J, K + s), (I + s, J + s, K + s), (I, J + s, K + s)]
                nodes = [ids[c] for c in corners]
                if quadratic:
                    bottom = [(I + 1, J, K), (I + 2, J + 1, K), (I + 1, J + 2, K), (I, J + 1, K)]
                    vertical = [(I, J, K + 1), (I + 2, J, K + 1), (I + 2, J + 2, K + 1), (I, J + 2, K + 1)]
                    top = [(I + 1, J, K + 2), (I + 2, J + 1, K + 2), (I + 1, J + 2, K + 2), (I, J + 1, K + 2)]
                    nodes.append(([ids[c] for c in bottom], [ids[c] for c in vertical], [ids[c] for c in top]))
                elements.append(nodes)
    return ids, coords, elements, (gx, gy, gz)


def main():
    p = argparse.ArgumentParser(description="hexahedron brick generator")
    p.add_argument("nx", type=int)
    p.add_argument("ny", type=int)
    p.add_argument("nz", type=int)
    p.add_argument("--size", type=float, nargs=3)
    p.add_argument("--nodes", type=int, default=8, choices=[8, 20])
    p.add_argument("--int", dest="integration", default="FULL", choices=["FULL", "REDUCED"])
    p.add_argument("--eas", type=int, default=0)
    p.add_argument("--emod", type=float, default=210000.0)
    p.add_argument("--nue", type=float, default=0.3)
    p.add_argument("--dens", type=float, default=7.85e-9)
    p.add_argument("--load", type=float, default=100.0)
    p.add_argument("--perturb", type=float, nargs=2)
    p.add_argument("--gravity", type=float)
    p.add_argument("--freq", type=int)
    p.add_argument("--prec", type=int)
    p.add_argument("--ccx", action="store_true")
    p.add_argument("--tetra", action="store_true")
    p.add_argument("--stress", action="store_true")
    p.add_argument("--springs", type=float)
    a = p.parse_args()
    if min(a.nx, a.ny, a.nz) < 1:
        p.error("nx, ny and nz must be at least 1")
    if a.tetra and a.nodes != 8:
        p.error("--tetra cuts 8-node hexahedra")
    size = a.size if a.size else [float(a.nx), float(a.ny), float(a.nz)]
    quadratic = a.nodes == 20
    perturb = (int(a.perturb[0]), a.perturb[1]) if a.perturb else None
    ids, coords, elements, (gx, gy, gz) = build_mesh(a.nx, a.ny, a.nz, size, quadratic, perturb)
    if a.tetra:
        # Six tetrahedra around the diagonal 1-7 of every hexahedron, all
        # right-handed; neighbouring hexahedra cut their shared faces alike.
        cut = [(0, 1, 2, 6), (0, 2, 3, 6), (0, 3, 7, 6), (0, 7, 4, 6), (0, 4, 5, 6), (0, 5, 1, 6)]
        elements = [[h[c] for c in t] for h in elements for t in cut]
    clamped = sorted(n for (i, j, k), n in ids.items() if i == 0)
    # Spring supports: (corner node, direction 1..3, held node, its coordinates).
    springs = []
    if a.springs is not None:
        clamped = []
        corners = sorted(n for (i, j, k), n in ids.items() if k == 0 and i in (0, gx) and j in (0, gy))
        held = max(coords)
        for n in corners:
            for d in range(3):
                held += 1
                xyz = list(coords[n])
                xyz[d] -= 1.0
                springs.append((n, d + 1, held, xyz))
    tip = sorted(n for (i, j, k), n in ids.items() if i == gx)
    share = a.load / len(tip)
    w = sys.stdout.write
    support = ("on springs of stiffness %s at the corners of z = 0" % num(a.springs)) if springs else "clamped at x = 0"

    if a.ccx:
        w("** Brick of %d x %d x %d hexahedra, %s\n*NODE, NSET=NALL\n" % (a.nx, a.ny, a.nz, support))
        w("".join("%d, %s, %s, %s\n" % (n, num(c[0]), num(c[1]), num(c[2])) for n, c in sorted(coords.items())))
        if quadratic:
            kind = "C3D20R" if a.integration == "REDUCED" else "C3D20"
        else:
            kind = "C3D8I" if a.eas > 0 else ("C3D8R" if a.integration == "REDUCED" else "C3D8")
        if a.tetra:
            kind = "C3D4"
        w("*ELEMENT, TYPE=%s, ELSET=EALL\n" % kind)
        for e, nodes in enumerate(elements, 1):
            if quadratic:
                bottom, vertical, top = nodes[8]
                # CalculiX order: corners, bottom, top, vertical mid-edges.
                ordered = nodes[:8] + bottom + top + vertical
                w("%d, %s,\n%s\n" % (e, ", ".join(map(str, ordered[:15])), ", ".join(map(str, ordered[15:]))))
            else:
                w("%d, %s\n" % (e, ", ".join(map(str, nodes))))
        if springs:
            first = len(elements)
            for d in (1, 2, 3):
                w("*ELEMENT, TYPE=SPRING1, ELSET=SPRING%d\n" % d)
                w("".join("%d, %d\n" % (first + e, n) for e, (n, dd, _, _) in enumerate(springs, 1) if dd == d))
                w("*SPRING, ELSET=SPRING%d\n%d\n%s\n" % (d, d, num(a.springs)))
        else:
            w("*NSET, NSET=NFIX\n" + "".join("%d,\n" % n for n in clamped))
        w("*NSET, NSET=NTIP\n" + "".join("%d,\n" % n for n in tip))
        if not springs:
            w("*BOUNDARY\nNFIX, 1, 3\n")
        w("*MATERIAL, NAME=STEEL\n*ELASTIC\n%s, %s\n*DENSITY\n%s\n" % (num(a.emod), num(a.nue), num(a.dens)))
        w("*SOLID SECTION, ELSET=EALL, MATERIAL=STEEL\n")
        if a.freq:
            w("*STEP\n*FREQUENCY\n%d\n*END STEP\n" % a.freq)
            return 0
        w("*STEP\n*STATIC\n")
        if a.gravity is not None:
            w("*DLOAD\nEALL, GRAV, %s, 0., 0., -1.\n" % num(a.gravity))
        else:
            w("*CLOAD\n" + "".join("%d, 3, %s\n" % (n, num(share)) for n in tip))
        w("*NODE PRINT, NSET=NTIP\nU\n")
        if a.stress:
            w("*EL PRINT, ELSET=EALL\nS\n*EL PRINT, ELSET=EALL\nCOORD\n")
        w("*END STEP\n")
        return 0

    if a.tetra:
        w("! Brick of %d x %d x %d hexahedra, each cut into six 4-node tetrahedra, %s.\n\n"
          % (a.nx, a.ny, a.nz, support))
    else:
        w("! Brick of %d x %d x %d hexahedra (%d nodes), %s.\n\n" % (a.nx, a.ny, a.nz, a.nodes, support))
    w("PC-OUT 1 : GID\n  GEOM = 1  DISP = 1%s%s\n\n"
      % ("  STRESS = 1" if a.stress else "", "  PREC = %d" % a.prec if a.prec else ""))
    if a.freq:
        w("PC-SOLVER 1 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 500  REL_TOLERANCE = 1e-12\n\n")
    else:
        w("PC-SOLVER 1 : SANDIA_LDL\n\n")
    w("EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = %s  NUE = %s  DENS = %s\n\n" % (num(a.emod), num(a.nue), num(a.dens)))
    if a.tetra:
        w("EL-PROP 1 : SOLIDTETRA1\n  INT_TYPE_TETRA = FULL\n  MAT = EL-MAT 1\n\n")
    else:
        w("EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = %s\n  MAT = EL-MAT 1\n  EAS = %d\n\n" % (a.integration, a.eas))
    if springs:
        w("EL-MAT 2 : LIN_ELAST_ISOTROPIC\n  EMOD = %s  NUE = 0.0  DENS = 0.0\n\n" % num(a.springs))
        w("EL-PROP 2 : TRUSS1\n  MAT = EL-MAT 2  AREA = 1.0  SIG11 = 0.0  LAGRANGE = TOTAL\n\n")
    w("EL-PART 1 NAME = brick\n\n")
    if springs:
        w("EL-PART 2 NAME = springs\n\n")
    w("ND-COOR\n")
    w("".join("  NODE %d X %s Y %s Z %s\n" % (n, num(c[0]), num(c[1]), num(c[2])) for n, c in sorted(coords.items())))
    w("".join("  NODE %d X %s Y %s Z %s\n" % (h, num(c[0]), num(c[1]), num(c[2])) for _, _, h, c in springs))
    w("\nEL-TOP 1\n")
    lines = []
    for e, nodes in enumerate(elements, 1):
        ordered = nodes[:8] if not a.tetra else nodes
        if quadratic:
            bottom, vertical, top = nodes[8]
            ordered = ordered + bottom + vertical + top
        lines.append("  NEL %d 1 1 %s\n" % (e, " ".join(map(str, ordered))))
    lines += ["  NEL %d 2 2 %d %d\n" % (len(elements) + e, h, n) for e, (n, _, h, _) in enumerate(springs, 1)]
    w("".join(lines))
    w("\nBC-DIRICHLET 1 : SPC-ZERO\n" + "".join("  NODE %d DISP_X DISP_Y DISP_Z\n" % n
                                                for n in clamped + [h for _, _, h, _ in springs]))
    w("\n")
    if a.freq:
        w("LD-COM 1\n  TYPE = BC-DIRICHLET 1\n\n")
    elif a.gravity is not None:
        w("LD-ELEM 1 PART = 1\n  TYPE = DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = %s\n\n" % num(a.gravity))
        w("LD-COM 1\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n")
    else:
        w("LD-NODE 1 TYPE = FORCE\n" +
          "".join("  NODE %d D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = %s\n" % (n, num(share)) for n in tip) + "\n")
        w("LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n")
    w("EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n")
    if a.freq:
        w("PC-ANALYSIS 1 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
          "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = %d\n\n" % a.freq)
    else:
        w("PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
          "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n")
    w("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
