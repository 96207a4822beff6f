#!/usr/bin/env python3
"""Length of the shortest path between two nodes over the triangles of a mesh.

Reads the nodes (coordinates plus their DISP results) and the three-node
elements of an Olvex restart file (or any input file with ND-COOR and NEL
lines), and finds the shortest path over the surface of the triangles:

1. Dijkstra over the nodes and K points on every edge, joined within each
   triangle by straight segments (an upper bound of the geodesic).
2. The path's crossing points then slide along their edges (each to the
   point of its edge nearest the straight line between its neighbours, a
   convex problem in one parameter) until no point moves: the shortest
   path through the same sequence of edges, a geodesic of the polyhedral
   surface.

    polyhedral_geodesic.py FILE FROM TO [K]

prints the length after both stages. Used for the reference lengths of the
geodesic-line tests on form-found meshes (tests/runs/formfinding/).
"""
import heapq
import math
import re
import sys


def read(path):
    text = open(path).read()
    nodes = {}
    pattern = re.compile(r"NODE\s+(\d+)\s+X\s+(\S+)\s+Y\s+(\S+)\s+Z\s+(\S+)[^\n]*\n((?:\s+DOF[^\n]*\n)*)")
    for m in pattern.finditer(text):
        u = [0.0, 0.0, 0.0]
        for d in re.finditer(r"DOF = DISP_(\w)\s.*?\bDISP = (\S+)", m.group(5)):
            u["XYZ".index(d.group(1))] = float(d.group(2))
        nodes[int(m.group(1))] = tuple(float(m.group(k)) + u[k - 2] for k in (2, 3, 4))
    triangles = []
    for m in re.finditer(r"NEL\s+\d+\s+\d+\s+\d+\s+([\d\s]+)", text):
        ids = [int(v) for v in m.group(1).split()]
        if len(ids) == 3:
            triangles.append(tuple(ids))
    return nodes, triangles


def lerp(a, b, t):
    return tuple(a[i] + t * (b[i] - a[i]) for i in range(3))


def shortest(nodes, triangles, source, target, k):
    # Points: ("n", id) for nodes, ("e", p, q, s) for the s-th of k points on
    # edge (p, q) with p < q.
    def edge_points(p, q):
        a, b = min(p, q), max(p, q)
        return [("e", a, b, s) for s in range(1, k + 1)]

    def position(point):
        if point[0] == "n":
            return nodes[point[1]]
        _, a, b, s = point
        return lerp(nodes[a], nodes[b], s / (k + 1.0))

    neighbours = {}
    for tri in triangles:
        pts = [("n", v) for v in tri]
        for i in range(3):
            pts += edge_points(tri[i], tri[(i + 1) % 3])
        xyz = [position(p) for p in pts]
        for i in range(len(pts)):
            for j in range(i + 1, len(pts)):
                w = math.dist(xyz[i], xyz[j])
                neighbours.setdefault(pts[i], []).append((pts[j], w))
                neighbours.setdefault(pts[j], []).append((pts[i], w))
    start, goal = ("n", source), ("n", target)
    best = {start: 0.0}
    before = {}
    heap = [(0.0, start)]
    while heap:
        d, p = heapq.heappop(heap)
        if p == goal:
            break
        if d > best[p]:
            continue
        for q, w in neighbours[p]:
            if d + w < best.get(q, math.inf):
                best[q] = d + w
                before[q] = p
                heapq.heappush(heap, (d + w, q))
    path = [goal]
    while path[-1] != start:
        path.append(before[path[-1]])
    path.reverse()
    return best[goal], path


def straighten(nodes, path, k):
    # Each crossing point moves along its own edge (parameter t in [0, 1]);
    # the nodes the path runs through stay.
    items = []
    for p in path:
        if p[0] == "n":
            items.append([None, None, None, nodes[p[1]]])
        else:
            _, a, b, s = p
            items.append([nodes[a], nodes[b], s / (k + 1.0), None])

    def at(item):
        return item[3] if item[0] is None else lerp(item[0], item[1], item[2])

    for _ in range(20000):
        moved = 0.0
        for i in range(1, len(items) - 1):
            item = items[i]
            if item[0] is None:
                continue
            before, after = at(items[i - 1]), at(items[i + 1])
            f = lambda t: math.dist(before, lerp(item[0], item[1], t)) + math.dist(lerp(item[0], item[1], t), after)
            lo, hi = 0.0, 1.0
            for _ in range(80):
                m1, m2 = lo + (hi - lo) / 3.0, hi - (hi - lo) / 3.0
                if f(m1) < f(m2):
                    hi = m2
                else:
                    lo = m1
            t = 0.5 * (lo + hi)
            moved = max(moved, abs(t - item[2]) * math.dist(item[0], item[1]))
            item[2] = t
        if moved < 1e-13:
            break
    return sum(math.dist(at(items[i]), at(items[i + 1])) for i in range(len(items) - 1))


def main():
    path_file, source, target = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    k = int(sys.argv[4]) if len(sys.argv) > 4 else 6
    nodes, triangles = read(path_file)
    length, path = shortest(nodes, triangles, source, target, k)
    print("graph %.9f" % length)
    print("geodesic %.9f" % straighten(nodes, path, k))


if __name__ == "__main__":
    main()
