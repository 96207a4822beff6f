#!/usr/bin/env python3
"""The family of geodesic-line runs, swept: each case's lines on its surface,
run in the four listings of its lines, judged against lengths computed here.

    python3 benchmarks/geodesic_family.py --olvex build/olvex --out /tmp/geo
        [--jobs 4] [--sizes 12,24,36,48] [--only REGEX] [--json out.json]
        [--timeout 600] [--reuse] [--list] [--roof-lines 12,16]
        [--roof-pairs benchmarks/geodesic_roof_pairs.txt]
    python3 benchmarks/geodesic_family.py --compare old.json new.json

The models are those of tests/runs/formfinding/geodesic_layout_run_test.cpp
(grid_Model, tail, lines_Block, run_Lines), written as the same input text:
- cylinder: the quarter cylinder R 1, 90 degrees, height 1, n x rows cells,
  rim held, MEMBRANE1 t 0.01, E 1000, nu 0, SIG11 = SIG22 = 1, "TOTAL",
  inner pressure 0.01 = sigma t / R; the squares cut along (i, j) to
  (i + 1, j + 1), across, or alternately;
- cap: the sphere cap R 1 of a gnomonic grid (u, v from -tan 40 to tan 40
  degrees), cut across, pressure 0.02 = 2 sigma t / R;
- tent: z = tan 30 (1 - |x|) over [-1, 1] x [0, 1], E 1e5, its ridge
  i = n / 2 held in DISP_Z (optionally a row j held in DISP_Z too);
- roof: the pyramid z = (1 - max(|x|, |y|)) / 2 over [-1, 1]^2, E 1e5,
  squares cut along the hip of their quarter, the hips held in DISP_Z (or
  DISP_X DISP_Y).
Some cases hold one inner node of the cylinder or the cap in one axis.

Each case runs in the four listings of its lines (as given, each line
reversed, the lines reordered, both; a single line has two), each in its
own folder under --out with model.dat, out.log and out.err. From each run:
the exit status, the "Length of optimized geodesic line:" values, the Parts
("Number of elements in Part"), and the warnings of out.err.

A line passes against its reference, computed here:
- cylinder: the helix sqrt((pi/2 di/n)^2 + (dj/rows)^2), within 0.01 %
  above, and no more than 0.01 % below the straight line over the flat faces
  (their chords 2 sin(pi / (4 n)) wide);
- tent: the straight line over the slopes unfolded about the ridge, 0.1 %;
- cap: the great circle acos(a . b), 0.05 % (below it, on meshes coarser
  than 24 squares, 0.05 % (24 / n)^2: the chords of the triangles);
- roof: the shortest way over the faces through hip nodes (the hip nodes
  held cannot slide along the hips), no more than 0.1 % above it, never
  below the shortest way over the faces, and where the line is more than
  0.01 % longer than that way the run must say so ("crosses held ridges
  ... the line is x % longer", x within 0.01 points of a per cent).
A line outside its tolerance, longer, that the run warns "did not reach its
shortest form" (or its geodesic) counts as warned (WARN), not failed.
The case passes when every listing ends with 0 (or, where the case allows
it, every listing is refused naming the lines), each line passes, each line
has the same length in every listing (1e-6), every listing cuts the same
number of Parts (the regions the lines bound, where the case knows them),
and no run on a smooth surface (cylinder or cap without held inner nodes)
warns of held nodes, ridges or a membrane off its surface.

The sweep is 120 cases, 338 runs: about 6 minutes on 4 jobs (--sizes 12,24
keeps to the smaller meshes). Prints one row per case (its name, the exit
status of each listing, each line's worst deviation from its reference in
%, the spread of the lines' lengths over the listings, the Parts of each
listing, the warnings in short, the verdict) and a summary with the reasons
of each failure; --json writes the results, and
--compare old.json new.json tells which cases were fixed, still fail, broke
or pass. Exit status 1 when a case fails.
"""
import argparse
import concurrent.futures
import json
import math
import os
import re
import shutil
import subprocess
import sys
import time

# ---------------------------------------------------------------------------
# Input text, as the test generators write it.


def num(v):
    return "%.17g" % v


class Grid:
    """A structured grid of nx x ny squares, each cut from (i, j) to
    (i + 1, j + 1) into (00, 10, 11) and (00, 11, 01), or where `flipped`
    from (i + 1, j) to (i, j + 1) into (00, 10, 01) and (10, 11, 01). Node
    (i, j) has the ID 1 + j (nx + 1) + i; the boundary nodes are held."""

    def __init__(self, nx, ny, at, emod=1000.0, b=(0.0, 1.0, 0.0), flipped=None):
        self.nx, self.ny, self.at, self.emod, self.b, self.flipped = nx, ny, at, emod, b, flipped

    def id(self, i, j):
        return 1 + j * (self.nx + 1) + i


def grid_model(g):
    s = ["PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\nPC-SOLVER 1 : SANDIA_LDL\n",
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = %s  NUE = 0.0  DENS = 0.0\n" % num(g.emod),
         "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.01\n  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0\n",
         "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = %s  B_Y = %s  B_Z = %s\n  LAGRANGE = TOTAL\n"
         % (num(g.b[0]), num(g.b[1]), num(g.b[2])),
         "EL-PART 1 NAME = first\n", "ND-COOR\n"]
    for j in range(g.ny + 1):
        for i in range(g.nx + 1):
            p = g.at(i, j)
            s.append("  NODE %d X %s Y %s Z %s\n" % (g.id(i, j), num(p[0]), num(p[1]), num(p[2])))
    s.append("EL-TOP 1\n")
    for j in range(g.ny):
        for i in range(g.nx):
            a, b, c, d = g.id(i, j), g.id(i + 1, j), g.id(i + 1, j + 1), g.id(i, j + 1)
            flip = g.flipped is not None and g.flipped(i, j)
            e = 1 + 2 * (j * g.nx + i)
            s.append("  NEL %d 1 1 %d %d %d\n" % (e, a, b, d if flip else c))
            s.append("  NEL %d 1 1 %d %d %d\n" % (e + 1, b if flip else a, c, d))
    s.append("BC-DIRICHLET 1 : SPC-ZERO\n")
    for j in range(g.ny + 1):
        for i in range(g.nx + 1):
            if j == 0 or j == g.ny or i == 0 or i == g.nx:
                s.append("  NODE %d DISP_X DISP_Y DISP_Z\n" % g.id(i, j))
    return "".join(s)


def pressure_load(p):
    return "LD-ELEM 1 PART = 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = %s\n" % num(p)


def lines_block(steps, given, max_iter=60):
    text = "  GEODESIC_LINES = 1\n"
    for a, b in given:
        text += "  NUMGEO %d NODE_I = %d NODE_J = %d\n" % (len(given), a, b)
    return ("PC-ANALYSIS 1 : FORMFINDING\n  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1\n"
            "  OUTPUT = PC-OUT 1  FORMFINDING_STEP = %d\n  MAX_ITER_EQUILIBRIUM = %d  EQUILIBRIUM_ACCURACY = 1e-10\n"
            % (steps, max_iter) + text)


def tail(analysis, pressure, more_cases=""):
    s = "LD-COM 1\n"
    if pressure:
        s += "  TYPE = LD-ELEM 1 FAC = 1.0\n"
    s += "  TYPE = BC-DIRICHLET 1\n" + more_cases + "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    return s + analysis + "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n"


TAN30 = math.tan(math.pi / 6.0)
COS30 = math.cos(math.pi / 6.0)


def surface_grid(m):
    """The grid of a case (see Case): its surface, size and cut."""
    n, rows = m.n, m.rows or m.n
    if m.surface == "cylinder":
        g = Grid(n, rows, lambda i, j: (math.cos(math.pi / 2.0 * i / n), math.sin(math.pi / 2.0 * i / n), j / rows),
                 b=(0.0, 0.0, 1.0))
    elif m.surface == "tent":
        def at(i, j):
            x = -1.0 + 2.0 * i / n
            return (x, j / rows, TAN30 * (1.0 - abs(x)))
        g = Grid(n, rows, at, emod=1e5, flipped=lambda i, j: True)
    elif m.surface == "roof":
        def at(i, j):
            x, y = -1.0 + 2.0 * i / n, -1.0 + 2.0 * j / n
            return (x, y, 0.5 * (1.0 - max(abs(x), abs(y))))
        g = Grid(n, n, at, emod=1e5, flipped=lambda i, j: (2 * i < n) != (2 * j < n))
    else:
        a = math.tan(40.0 * math.pi / 180.0)

        def at(i, j):
            u, v = -a + 2.0 * a * i / n, -a + 2.0 * a * j / rows
            r = math.sqrt(u * u + v * v + 1.0)
            return (1.0 * u / r, 1.0 * v / r, 1.0 / r)
        g = Grid(n, rows, at, flipped=lambda i, j: True)
    if m.cut == "along":
        g.flipped = None
    elif m.cut == "across":
        g.flipped = lambda i, j: True
    elif m.cut == "alternating":
        g.flipped = lambda i, j: (i + j) % 2 == 1
    return g


def model_text(m, lines):
    """The input of a case's lines (in the listing given), as run_Lines writes it."""
    g = surface_grid(m)
    given = [(g.id(*a), g.id(*b)) for a, b in lines]
    block = lines_block(m.steps, given)
    if m.surface == "tent":
        ridge = "BC-DIRICHLET 2 : SPC-ZERO\n"
        for j in range(1, g.ny):
            ridge += "  NODE %d%s\n" % (g.id(m.n // 2, j), m.ridge_held)
        if m.held_row > 0:
            for i in range(1, m.n):
                if 2 * i != m.n:
                    ridge += "  NODE %d DISP_Z\n" % g.id(i, m.held_row)
        return grid_model(g) + ridge + tail(block, False, "  TYPE = BC-DIRICHLET 2\n")
    if m.surface == "roof":
        hips = "BC-DIRICHLET 2 : SPC-ZERO\n"
        for j in range(1, m.n):
            hips += "  NODE %d%s\n" % (g.id(j, j), m.hips_held)
            if 2 * j != m.n:
                hips += "  NODE %d%s\n" % (g.id(m.n - j, j), m.hips_held)
        return grid_model(g) + hips + tail(block, False, "  TYPE = BC-DIRICHLET 2\n")
    pressure = pressure_load(0.02 if m.surface == "cap" else 0.01)
    if m.held:
        held = "".join("  NODE %d%s\n" % (g.id(*p), m.held_axes) for p in m.held)
        return (grid_model(g) + pressure + "BC-DIRICHLET 2 : SPC-ZERO\n" + held +
                tail(block, True, "  TYPE = BC-DIRICHLET 2\n"))
    return grid_model(g) + pressure + tail(block, True)


def listing(lines, which):
    """The four listings: as given, every line from its other end, the
    lines in the other order, and both."""
    out = list(lines)
    if which & 2:
        out.reverse()
    if which & 1:
        out = [(b, a) for a, b in out]
    return out


LISTINGS = ["as given", "reversed", "reordered", "both"]

# ---------------------------------------------------------------------------
# References.


def dist(p, q):
    return math.sqrt(sum((p[k] - q[k]) ** 2 for k in range(3)))


def over_roof(a, b, at_nodes_of=0):
    """The shortest way over the roof's faces from a to b, points of its
    rim: round the apex either way, each face crossed straight between
    points of its hips, those points found by ternary search along each hip
    from the apex (the length is convex in them). With `at_nodes_of` n the
    hips are crossed at nodes of the roof of n x n squares alone (t = 2 m / n,
    0 < m < n / 2), every choice tried."""
    def face(p):
        if p[0] >= abs(p[1]):
            return 0
        if p[1] >= abs(p[0]):
            return 1
        return 2 if -p[0] >= abs(p[1]) else 3

    def on_hip(h, t):
        return (t if h in (0, 3) else -t, t if h < 2 else -t, 0.5 * (1.0 - t))

    def shortest(frm, hips, h):
        if h == len(hips):
            return dist(frm, b)

        def via(t):
            p = on_hip(hips[h], t)
            return dist(frm, p) + shortest(p, hips, h + 1)
        if at_nodes_of > 0:
            return min(via(2.0 * k / at_nodes_of) for k in range(1, (at_nodes_of + 1) // 2) if 2 * k < at_nodes_of)
        lo, hi = 0.0, 1.0
        for _ in range(60):
            t1, t2 = lo + (hi - lo) / 3.0, hi - (hi - lo) / 3.0
            if via(t1) < via(t2):
                hi = t2
            else:
                lo = t1
        return via(0.5 * (lo + hi))

    best = None
    for turn in (1, 3):
        hips, f = [], face(a)
        while f != face(b):
            hips.append(f if turn == 1 else (f + 3) % 4)
            f = (f + turn) % 4
        way = shortest(a, hips, 0)
        best = way if best is None else min(best, way)
    return best


def reference(m, line):
    """(reference, lower bound, upper tolerance, name) of a line given by
    its end cells: the length a line passes against (see the top); the
    roof's adds the shortest way over its faces."""
    g = surface_grid(m)
    (i0, j0), (i1, j1) = line
    rows = m.rows or m.n
    if m.surface == "cylinder":
        di, dj = i1 - i0, j1 - j0
        helix = math.hypot(math.pi / 2.0 * di / m.n, dj / rows)
        faces = math.hypot(di * 2.0 * math.sin(math.pi / (4.0 * m.n)), dj / rows)
        return helix, faces * (1.0 - 1e-4), 1e-4, "helix"
    a, b = g.at(i0, j0), g.at(i1, j1)
    if m.surface == "tent":
        across = abs(a[0]) + abs(b[0]) if a[0] * b[0] <= 0.0 else abs(b[0] - a[0])
        unfolded = math.hypot(across / COS30, b[1] - a[1])
        return unfolded, unfolded * (1.0 - 1e-3), 1e-3, "unfolded"
    if m.surface == "roof":
        faces = over_roof(a, b)
        return over_roof(a, b, m.n), faces * (1.0 - 1e-4), 1e-3, "hip nodes", faces
    # The chords of the cap's triangles fall short of the sphere by the
    # square of their edges: 0.05 % below on 24 squares, scaled by (24 / n)^2
    # on coarser meshes.
    arc = math.acos(min(1.0, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]))
    return arc, arc * (1.0 - 5e-4 * max(1.0, (24.0 / m.n) ** 2)), 5e-4, "great circle"


def helix_regions(m):
    """The regions that lines from rim to rim of the quarter cylinder bound,
    counted on the cylinder unrolled (each line its helix, a straight
    segment): one, one more per line, and m - 1 more per point inside where
    m lines cross (Euler's formula)."""
    rows = m.rows or m.n

    def flat(p):
        return (math.pi / 2.0 * p[0] / m.n, p[1] / rows)
    crossings = []
    for k in range(len(m.lines)):
        for l in range(k + 1, len(m.lines)):
            a0, a1 = flat(m.lines[k][0]), flat(m.lines[k][1])
            b0, b1 = flat(m.lines[l][0]), flat(m.lines[l][1])
            ax, ay, bx, by = a1[0] - a0[0], a1[1] - a0[1], b1[0] - b0[0], b1[1] - b0[1]
            det = ax * by - ay * bx
            if abs(det) < 1e-14:
                continue
            s = ((b0[0] - a0[0]) * by - (b0[1] - a0[1]) * bx) / det
            t = ((b0[0] - a0[0]) * ay - (b0[1] - a0[1]) * ax) / det
            if s <= 1e-12 or s >= 1 - 1e-12 or t <= 1e-12 or t >= 1 - 1e-12:
                continue
            at = (a0[0] + s * ax, a0[1] + s * ay)
            for c in crossings:
                if math.hypot(c[0][0] - at[0], c[0][1] - at[1]) < 1e-12:
                    c[1].update((k, l))
                    break
            else:
                crossings.append((at, {k, l}))
    return 1 + len(m.lines) + sum(len(c[1]) - 1 for c in crossings)


# ---------------------------------------------------------------------------
# The cases.


class Case:
    def __init__(self, name, surface, n, lines, cut="own", rows=0, regions=None, held=(), held_axes="",
                 ridge_held=" DISP_Z", held_row=0, hips_held=" DISP_Z", steps=6, refusal="fail"):
        self.name, self.surface, self.n, self.lines, self.cut, self.rows = name, surface, n, lines, cut, rows
        self.held, self.held_axes, self.ridge_held, self.held_row = list(held), held_axes, ridge_held, held_row
        self.hips_held, self.steps = hips_held, steps
        # "fail": a refusal fails the case; "may": a refusal naming the lines
        # in every listing is allowed; "must": every listing must be refused.
        self.refusal = refusal
        if regions is None and surface == "cylinder" and all(rim_to_rim(self, l) for l in lines):
            regions = helix_regions(self)
        self.regions = regions

    def smooth(self):
        return self.surface in ("cylinder", "cap") and not self.held


def rim_to_rim(m, line):
    rows = m.rows or m.n
    return all(p[0] in (0, m.n) or p[1] in (0, rows) for p in line)


CUT_SHORT = {"own": "own", "along": "al", "across": "ac", "alternating": "alt"}


def roof_lines(n, held=" DISP_Z"):
    """Every single line of the roof of n x n squares from a node of its
    left rim to one of its right rim (the mirror images about the x axis
    left out) and to one of its bottom rim (those about the corner's
    diagonal left out), corners excluded: for n = 12, 102 lines."""
    out = []
    tag = "z" if held == " DISP_Z" else "xy"
    for a in range(1, n):
        for b in range(a, n):
            if a + b <= n:
                out.append(Case("roof%d-%s-all-(0,%d)-(%d,%d)" % (n, tag, a, n, b), "roof", n, [((0, a), (n, b))],
                                hips_held=held, regions=2))
    for a in range(1, n):
        for b in range(a, n):
            out.append(Case("roof%d-%s-all-(0,%d)-(%d,0)" % (n, tag, a, b), "roof", n, [((0, a), (b, 0))],
                            hips_held=held, regions=2))
    return out


def roof_pairs(path):
    """Two-line roof cases from a file of specs "n:held:a,b,c,d" (white
    space apart; held z or xy): the lines (0, a)-(n, b) and (c, 0)-(d, n)."""
    out = []
    for spec in open(path).read().split():
        n, held, ends = spec.split(":")
        n = int(n)
        a, b, c, d = (int(v) for v in ends.split(","))
        out.append(Case("roof%d-%s-pair-(0,%d)-(%d,%d)x(%d,0)-(%d,%d)" % (n, held, a, n, b, c, d, n), "roof", n,
                        [((0, a), (n, b)), ((c, 0), (d, n))], hips_held=" DISP_Z" if held == "z" else " DISP_X DISP_Y",
                        regions=4))
    return out


def cases(sizes):
    out = []

    def add(name, *args, **kw):
        c = Case(name, *args, **kw)
        if c.n in sizes or kw.get("always"):
            out.append(c)

    # Single lines on the quarter cylinder: with the diagonals, against them,
    # steep, and round the cylinder, every cut.
    for n in (12, 24, 36, 48):
        q = n // 4
        singles = {"with": [((q, 0), (3 * q, n))], "against": [((3 * q, 0), (q, n))],
                   "steep": [((n // 2, 0), (n // 2 + n // 12, n))], "round": [((0, q), (n, 3 * q))]}
        for cut in ("along", "across", "alternating"):
            if n in (12, 36) and cut != "alternating" or n == 48 and cut == "across":
                continue
            for shape, lines in singles.items():
                if n in (36, 48) and shape in ("steep", "round"):
                    continue
                add("cyl%d-%s-%s" % (n, CUT_SHORT[cut], shape), "cylinder", n, lines, cut)
    # Cells wider than tall.
    add("cyl24x48-alt-with", "cylinder", 24, [((6, 0), (18, 48))], "alternating", rows=48)
    add("cyl12x48-along-against", "cylinder", 12, [((9, 0), (3, 48))], "along", rows=48)
    # Pairs crossing, three crossing, the rhombus of four, side by side,
    # ending on another, ending where two cross.
    for n in (12, 24, 36, 48):
        q, h, t = n // 4, n // 2, n // 3
        pair = [((q, 0), (3 * q, n)), ((3 * q, 0), (q, n))]
        for cut in ("along", "alternating"):
            if n != 36 or cut == "alternating":
                add("cyl%d-%s-pair" % (n, CUT_SHORT[cut]), "cylinder", n, pair, cut)
        add("cyl%d-alt-three" % n, "cylinder", n, pair + [((h, 0), (h + 1, n))], "alternating")
        add("cyl%d-alt-ending-at-crossing" % n, "cylinder", n,
            [((t, 0), (2 * t, n)), ((2 * t, 0), (t, n)), ((h - 5 * n // 12, 0), (h, h))], "alternating", regions=5)
        if n >= 24:
            rhombus = pair + [((q + 1, 0), (3 * q + 1, n)), ((3 * q + 1, 0), (q + 1, n))]
            add("cyl%d-%s-rhombus" % (n, "alt" if n > 24 else "al"), "cylinder", n, rhombus,
                "alternating" if n > 24 else "along")
    add("cyl24-along-three", "cylinder", 24, [((4, 0), (20, 24)), ((20, 0), (4, 24)), ((0, 11), (24, 14))], "along")
    add("cyl24-along-side-by-side", "cylinder", 24, [((18, 0), (6, 24)), ((19, 0), (7, 24))], "along")
    add("cyl24-across-side-by-side", "cylinder", 24, [((6, 0), (18, 24)), ((7, 0), (19, 24))], "across")
    # Side by side on alternating diagonals, a column apart: a sound layout
    # exists (each line two diagonals and two column edges every four rows,
    # within a column of its helix, the one two rows behind the other, no
    # node shared, no triangle with all three nodes on one line, no rim node
    # but its ends); two columns apart as a control.
    add("cyl24-alt-side-by-side", "cylinder", 24, [((6, 0), (18, 24)), ((7, 0), (19, 24))], "alternating")
    add("cyl24-alt-side-by-side-against", "cylinder", 24, [((18, 0), (6, 24)), ((19, 0), (7, 24))], "alternating")
    add("cyl36-alt-side-by-side", "cylinder", 36, [((9, 0), (27, 36)), ((10, 0), (28, 36))], "alternating")
    add("cyl24-alt-two-apart", "cylinder", 24, [((6, 0), (18, 24)), ((8, 0), (20, 24))], "alternating")
    for cut in ("along", "alternating"):
        add("cyl24-%s-ending-on-another" % CUT_SHORT[cut], "cylinder", 24,
            [((6, 0), (18, 24)), ((2, 0), (12, 12))], cut, regions=3)
    # A node of the helix's path held in one axis: it can slide to the
    # helix (along its generator in x or y, round its circle in z).
    for axis in "XYZ":
        add("cyl24-alt-held-%s" % axis.lower(), "cylinder", 24, [((6, 0), (18, 24))], "alternating",
            held=[(13, 12)], held_axes=" DISP_" + axis, regions=2)
    # The sphere cap: single lines (with and across the grid, rim to rim,
    # between inner nodes), pairs, three lines, held nodes.
    for n in (12, 24, 36):
        s = n // 6
        add("cap%d-inner" % n, "cap", n, [((s, 2 * s), (5 * s, 4 * s))])
        if n == 24:
            add("cap%d-diagonal" % n, "cap", n, [((s, s), (5 * s, 5 * s))])
        if n != 12:
            add("cap%d-rim-to-rim" % n, "cap", n, [((0, n // 4), (n, 3 * n // 4))], regions=2)
        if n != 36:
            add("cap%d-along-steep" % n, "cap", n, [((n // 2, 0), (n // 2 + n // 12, n))], "along", regions=2)
        add("cap%d-pair" % n, "cap", n, [((s, s), (5 * s, 5 * s)), ((s, 5 * s), (5 * s, s))], regions=1)
        add("cap%d-alt-pair" % n, "cap", n, [((s, s), (5 * s, 5 * s)), ((s, 5 * s), (5 * s, s))],
            "alternating", regions=1)
    for cut in ("own", "along", "alternating"):
        add("cap24-%s-three" % CUT_SHORT[cut], "cap", 24, [((4, 4), (20, 20)), ((4, 20), (20, 4)), ((12, 2), (13, 22))],
            cut, regions=2)
    add("cap24-along-ending-at-crossing", "cap", 24, [((0, 12), (24, 12)), ((12, 0), (12, 24)), ((2, 0), (12, 12))],
        "along", regions=5)
    for axis in "XYZ":
        add("cap24-held-%s-on-line" % axis.lower(), "cap", 24, [((4, 8), (20, 16))], held=[(12, 12)],
            held_axes=" DISP_" + axis, regions=1)
        add("cap24-held-%s-beside" % axis.lower(), "cap", 24, [((4, 8), (20, 16))], held=[(12, 13)],
            held_axes=" DISP_" + axis, regions=1)
    # The line through the held node, the node held across the line.
    add("cap24-held-x-on-steep-line", "cap", 24, [((8, 4), (16, 20))], held=[(12, 12)], held_axes=" DISP_X",
        regions=1)
    add("cap24-held-xy-on-line", "cap", 24, [((4, 8), (20, 16))], held=[(12, 12)], held_axes=" DISP_X DISP_Y",
        regions=1)
    # The tent, its ridge held in DISP_Z: single lines at several angles to
    # the ridge, its own cut and alternating, pairs crossing on the ridge,
    # a line ending on another there, a held row crossing the ridge.
    for n in (12, 24, 36):
        s, h = n // 6, n // 2
        for cut in ("own", "alternating"):
            if n == 36 and cut == "alternating":
                continue
            add("tent%d-%s-67deg" % (n, CUT_SHORT[cut]), "tent", n, [((s, s), (5 * s, 5 * s))], cut, regions=1)
            add("tent%d-%s-steep" % (n, CUT_SHORT[cut]), "tent", n, [((h - n // 12, 1), (h + n // 12, n - 1))], cut,
                regions=1)
            if n == 36 or (n == 12 and cut == "alternating"):
                continue
            add("tent%d-%s-row" % (n, CUT_SHORT[cut]), "tent", n, [((0, h), (n, h + 1))], cut, regions=2)
            add("tent%d-%s-one-slope" % (n, CUT_SHORT[cut]), "tent", n, [((1, 1), (h - 1, n - 2))], cut, regions=1)
        add("tent%d-crossing-on-ridge" % n, "tent", n, [((0, h), (n, h)), ((h - n // 4, 0), (h + n // 4, n))],
            regions=4)
        add("tent%d-ending-on-ridge-node" % n, "tent", n, [((0, h), (n, h)), ((h - n // 3, 0), (h, h))], regions=3)
    add("tent24-alt-crossing-beside-ridge", "tent", 24, [((0, 12), (24, 13)), ((8, 0), (16, 24))], "alternating",
        regions=4)
    for n in (12, 24):
        add("tent%d-held-row" % n, "tent", n,
            [((0, n // 12), (n, 7 * n // 12)), ((n // 3, 0), (2 * n // 3, 2 * n // 3))], held_row=n // 3, regions=3)
    # The roof, its hips held in DISP_Z or DISP_X DISP_Y.
    for held in (" DISP_Z", " DISP_X DISP_Y"):
        tag = "z" if held == " DISP_Z" else "xy"
        for lines in ([((0, 5), (12, 8))], [((0, 7), (16, 11))], [((0, 16), (24, 16))], [((0, 14), (24, 18))],
                      [((0, 11), (24, 16))], [((0, 21), (36, 27))]):
            n = lines[0][1][0]
            add("roof%d-%s-(%d,%d)-(%d,%d)" % (n, tag, lines[0][0][0], lines[0][0][1], lines[0][1][0], lines[0][1][1]),
                "roof", n, lines, hips_held=held, regions=2)
    # Past the apex, from the middle of one rim to the middle of the other.
    for n in (24, 36):
        add("roof%d-z-past-apex" % n, "roof", n, [((n // 2, 0), (n // 2, n))], regions=2)
    add("roof24-z-pair", "roof", 24, [((0, 16), (24, 16)), ((12, 0), (12, 24))], regions=4)
    # Refused: parallel lines from beside held corners over their one free
    # neighbour (no layout is sound).
    for surface, cut in (("cap", "own"), ("cylinder", "alternating")):
        add("%s12-beside-corners" % surface, surface, 12, [((1, 0), (12, 11)), ((0, 1), (11, 12))], cut,
            refusal="must")
    return out


# ---------------------------------------------------------------------------
# Running and judging.


def distinct_listings(lines):
    """The listings whose runs differ: a single line has two."""
    seen, out = [], []
    for which in range(4):
        ls = listing(lines, which)
        if ls not in seen:
            seen.append(ls)
            out.append(which)
    return out


def read(folder, name):
    path = os.path.join(folder, name)
    return open(path, errors="replace").read() if os.path.isfile(path) else ""


def run_one(olvex, folder, text, timeout, reuse):
    """Runs olvex on `text` in `folder` (model.dat); its exit status and
    seconds go to exit.txt. With `reuse`, a folder whose exit.txt is there
    and whose model.dat is this text is read again instead."""
    done = os.path.join(folder, "exit.txt")
    if not (reuse and os.path.isfile(done) and read(folder, "model.dat") == text):
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        os.makedirs(folder)
        with open(os.path.join(folder, "model.dat"), "w") as f:
            f.write(text)
        start = time.time()
        try:
            with open(os.path.join(folder, "stdout.txt"), "w") as out, \
                    open(os.path.join(folder, "stderr.txt"), "w") as err:
                rc = subprocess.run([olvex, "model.dat"], cwd=folder, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=err, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            rc = "timeout"
        with open(done, "w") as f:
            f.write("%s %.2f\n" % (rc, time.time() - start))
    rc, seconds = read(folder, "exit.txt").split()
    return {"exit": int(rc) if rc.lstrip("-").isdigit() else rc, "seconds": float(seconds),
            "log": read(folder, "out.log"), "err": read(folder, "out.err")}


LENGTH = re.compile(r"Length of optimized geodesic line:\s+(\S+)")
PART = re.compile(r"Number of elements in Part \d+:\s+(\d+)")
NOT_REACHED = re.compile(r"Geodesic line (\d+) did not reach its (?:shortest form|geodesic)")
LONGER = re.compile(r"Geodesic line (\d+) crosses .*? the line is ([0-9.]+) % longer")
# A refusal: the error of the line run, naming lines (a collapsed element is
# no refusal).
REFUSED = re.compile(r"Error in AnalysisFormfinding::\w+:\n(?:\d\d:\d\d:\d\d (?:\([^)]*\) )?)?Geodesic line")
# Short names of what out.err says.
WARNINGS = [("Geodesic lines ", "refusal"), ("did not reach", "short"), ("crosses held ridges", "ridge%"),
            ("runs over", "held"), ("cannot slide", "noslide"), ("drawn across a ridge", "drawn"),
            ("moved out of its surface", "offsurf"),
            ("has collapsed", "collapsed")]
# Said of a smooth surface, these are false.
FALSE_ON_SMOOTH = ("held", "noslide", "drawn", "offsurf", "ridge%")


def messages(err):
    return [re.sub(r"^\d\d:\d\d:\d\d (\([^)]*:\d+\) )?", "", line) for line in err.splitlines()]


def warned_short(err):
    """What out.err says, message by message, in short (see WARNINGS)."""
    counts = {}
    for m in messages(err):
        if not m.strip() or m.startswith(("Warning in", "Error in", "Held in ", "  ")) or m.endswith("Exit!"):
            continue
        short = next((short for key, short in WARNINGS if key in m), "other")
        counts[short] = counts.get(short, 0) + 1
    return [short if counts[short] == 1 else "%s*%d" % (short, counts[short])
            for short in [s for _, s in WARNINGS] + ["other"] if short in counts]


def given_index(which, k, count):
    """The line as given that line k (from 0) of listing `which` is."""
    return count - 1 - k if which & 2 else k


def judge(case, runs):
    """The verdict of a case from its runs (listing -> run) and what it
    rests on."""
    count = len(case.lines)
    refs = [reference(case, l) for l in case.lines]
    reasons, warned_lines = [], set()
    lengths = {}  # which -> lengths in the order as given
    refused = {}
    parts = {}
    warnings = set()
    for which, r in sorted(runs.items()):
        warnings.update(warned_short(r["err"]))
        refused[which] = (r["exit"] == 255 and REFUSED.search(r["err"]) is not None and
                          "has collapsed" not in r["err"])
        if r["exit"] != 0:
            continue
        got = [float(v) for v in LENGTH.findall(r["log"])]
        if len(got) != count:
            reasons.append("%s: %d lengths for %d lines" % (LISTINGS[which], len(got), count))
            continue
        ls = [0.0] * count
        for k, v in enumerate(got):
            ls[given_index(which, k, count)] = v
        lengths[which] = ls
        parts[which] = len(PART.findall(r["log"]))
        not_reached = {given_index(which, int(k) - 1, count) for k in NOT_REACHED.findall(r["err"])}
        longer = {given_index(which, int(k) - 1, count): float(x) for k, x in LONGER.findall(r["err"])}
        for k in range(count):
            ref, low, tol = refs[k][:3]
            v = ls[k]
            tag = "%s line %d" % (LISTINGS[which], k + 1)
            if v < low:
                reasons.append("%s %.4f %% below its %s" % (tag, 100.0 * (v / ref - 1.0), refs[k][3]))
            elif v > ref * (1.0 + tol):
                if k in not_reached:
                    warned_lines.add(k)
                elif case.surface != "roof":
                    reasons.append("%s %+.4f %%, unwarned" % (tag, 100.0 * (v / ref - 1.0)))
                else:
                    reasons.append("%s %+.4f %% over the hip nodes' way" % (tag, 100.0 * (v / ref - 1.0)))
            if case.surface == "roof":
                excess = 100.0 * (v / refs[k][4] - 1.0)
                if k in longer and abs(longer[k] - excess) > 0.01:
                    reasons.append("%s told %.4f %% longer, is %.4f %%" % (tag, longer[k], excess))
                if k not in longer and excess > 0.01 and k not in not_reached:
                    reasons.append("%s %.4f %% over the faces, no word of why" % (tag, excess))
        if case.smooth():
            false = [w for w in warned_short(r["err"]) if w.split("*")[0] in FALSE_ON_SMOOTH]
            if false:
                reasons.append("%s warns %s on a smooth surface" % (LISTINGS[which], ",".join(false)))
    exits = [runs[w]["exit"] for w in sorted(runs)]
    ok_exit = all(e == 0 for e in exits)
    all_refused = all(refused.values())
    if case.refusal == "must":
        if not all_refused:
            reasons.append("not refused in every listing")
    elif not ok_exit:
        if not (case.refusal == "may" and all_refused):
            for w in sorted(runs):
                if runs[w]["exit"] != 0:
                    reasons.append("%s exit %s%s" % (LISTINGS[w], runs[w]["exit"],
                                                     " (refused)" if refused[w] else ""))
    spread = []
    if lengths:
        for k in range(count):
            vs = [ls[k] for ls in lengths.values()]
            spread.append(max(vs) - min(vs))
        # The log gives six decimals: 1e-6 apart is one in the last.
        if len(lengths) == len(runs) and max(spread) > 1e-6 + 1e-12:
            reasons.append("listings differ by %.1e" % max(spread))
    part_counts = sorted(set(parts.values()))
    if len(part_counts) > 1:
        reasons.append("Parts %s by listing" % "/".join(str(parts[w]) for w in sorted(parts)))
    elif part_counts and case.regions is not None and part_counts[0] != case.regions:
        reasons.append("%d Parts for %d regions" % (part_counts[0], case.regions))
    # Each line's worst deviation over the listings, in %.
    pct = []
    for k in range(count):
        vs = [ls[k] for ls in lengths.values()]
        pct.append(max((100.0 * (v / refs[k][0] - 1.0) for v in vs), key=abs) if vs else None)
    if reasons:
        verdict = "FAIL"
    elif case.refusal != "fail" and all_refused:
        verdict = "REFUSED"
    elif warned_lines:
        verdict = "WARN"
    else:
        verdict = "PASS"
    return {"verdict": verdict, "exits": exits, "pct": pct, "refs": [r[0] for r in refs],
            "lengths": {LISTINGS[w]: lengths[w] for w in sorted(lengths)},
            "spread": max(spread) if spread else None, "parts": [parts.get(w) for w in sorted(runs)],
            "regions": case.regions, "warnings": sorted(warnings), "reasons": reasons,
            "seconds": sum(r["seconds"] for r in runs.values())}


def row(name, res):
    pct = " ".join("%+.4f" % p if p is not None else "-" for p in res["pct"])
    spread = "%.0e" % res["spread"] if res["spread"] is not None else "-"
    parts = "/".join("-" if p is None else str(p) for p in res["parts"])
    return "%-36s %-15s %-30s %-6s %-9s %-22s %s" % (
        name, ",".join(str(e) for e in res["exits"]), pct, spread, parts, ",".join(res["warnings"]) or "-",
        res["verdict"])


def sweep(args):
    sizes = {int(s) for s in args.sizes.split(",")}
    every = cases(sizes)
    for n in [int(v) for v in args.roof_lines.split(",")] if args.roof_lines else []:
        every += roof_lines(n) + roof_lines(n, " DISP_X DISP_Y")
    if args.roof_pairs:
        every += roof_pairs(args.roof_pairs)
    todo = [c for c in every if not args.only or re.search(args.only, c.name)]
    if args.list:
        for c in todo:
            print("%-36s %d runs" % (c.name, len(distinct_listings(c.lines))))
        print("%d cases, %d runs" % (len(todo), sum(len(distinct_listings(c.lines)) for c in todo)))
        return 0
    olvex = os.path.abspath(args.olvex or os.environ.get("OLVEX", ""))
    if not os.path.isfile(olvex):
        sys.exit("no olvex binary: give --olvex or OLVEX")
    jobs = []
    for c in todo:
        for which in distinct_listings(c.lines):
            jobs.append((c, which))
    print("%d cases, %d runs on %d jobs, %s" % (len(todo), len(jobs), args.jobs, olvex), flush=True)
    # The largest first, so that the sweep does not wait on one at its end.
    jobs.sort(key=lambda j: -(j[0].n * (j[0].rows or j[0].n) * (1 + len(j[0].lines))))
    results = {c.name: {} for c in todo}
    start = time.time()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(run_one, olvex, os.path.join(args.out, c.name, "l%d" % which),
                               model_text(c, listing(c.lines, which)), args.timeout, args.reuse): (c, which)
                   for c, which in jobs}
        for done, f in enumerate(concurrent.futures.as_completed(futures), 1):
            c, which = futures[f]
            results[c.name][which] = f.result()
            if done % 25 == 0 or done == len(jobs):
                print("  %d of %d runs, %.0f s" % (done, len(jobs), time.time() - start), file=sys.stderr, flush=True)
    print("%-36s %-15s %-30s %-6s %-9s %-22s %s" % ("case", "exit", "% vs reference", "spread", "Parts",
                                                    "warnings", "verdict"))
    judged = {}
    for c in todo:
        judged[c.name] = judge(c, results[c.name])
        print(row(c.name, judged[c.name]))
    counts = {}
    for res in judged.values():
        counts[res["verdict"]] = counts.get(res["verdict"], 0) + 1
    print("\n%d cases (%d runs) in %.0f s: %s" % (len(judged), len(jobs), time.time() - start,
                                                 ", ".join("%d %s" % (v, k) for k, v in sorted(counts.items()))))
    for name, res in judged.items():
        if res["verdict"] == "FAIL":
            print("  FAIL %s: %s" % (name, "; ".join(res["reasons"])))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"olvex": olvex, "cases": judged}, f, indent=1)
    return 1 if counts.get("FAIL") else 0


def compare(old_path, new_path):
    old, new = json.load(open(old_path))["cases"], json.load(open(new_path))["cases"]
    groups = {"fixed": [], "still failing": [], "broken": [], "passing": [], "new": [], "gone": []}
    for name in sorted(set(old) | set(new)):
        if name not in old:
            groups["new"].append(name)
        elif name not in new:
            groups["gone"].append(name)
        else:
            was, now = old[name]["verdict"] == "FAIL", new[name]["verdict"] == "FAIL"
            groups["still failing" if was and now else "fixed" if was else "broken" if now else "passing"].append(name)
    for group, names in groups.items():
        print("%s: %d" % (group, len(names)))
        if group == "passing":
            continue
        for name in names:
            detail = ""
            if name in new and name in old:
                detail = " (%s -> %s)" % (old[name]["verdict"], new[name]["verdict"])
            if name in new and new[name]["verdict"] == "FAIL":
                detail += ": " + "; ".join(new[name]["reasons"])
            print("  %s%s" % (name, detail))
    return 1 if groups["broken"] else 0


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--olvex", help="the olvex binary (default: $OLVEX)")
    p.add_argument("--out", default="geodesic_family_runs", help="folder of the runs")
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--sizes", default="12,24,36,48", help="the mesh sizes n to run")
    p.add_argument("--only", help="run the cases whose name matches this regular expression")
    p.add_argument("--timeout", type=float, default=600.0, help="seconds a run may take")
    p.add_argument("--json", help="write the results to this file")
    p.add_argument("--reuse", action="store_true",
                   help="read the runs already finished in --out (same input) instead of running them again")
    p.add_argument("--roof-lines", help="also run every single rim-to-rim line of the roofs of these sizes "
                   "(e.g. 12,16), hips held in DISP_Z and in DISP_X DISP_Y")
    p.add_argument("--roof-pairs", help="also run the two-line roof cases of this file (specs n:held:a,b,c,d, "
                   "e.g. benchmarks/geodesic_roof_pairs.txt)")
    p.add_argument("--list", action="store_true", help="list the cases and their runs, run nothing")
    p.add_argument("--compare", nargs=2, metavar=("OLD", "NEW"), help="compare two --json files")
    args = p.parse_args()
    if args.compare:
        return compare(*args.compare)
    return sweep(args)


if __name__ == "__main__":
    sys.exit(main())
