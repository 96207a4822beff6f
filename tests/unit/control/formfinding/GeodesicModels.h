#ifndef OLVEX_TESTS_UNIT_GEODESIC_GEODESICMODELS_H
#define OLVEX_TESTS_UNIT_GEODESIC_GEODESICMODELS_H

// Triangle meshes for the geodesic-line analysis, written as input text: a
// structured grid of nx x ny squares, each split along the diagonal from its
// corner (i, j) to (i + 1, j + 1) into the triangles (00, 10, 11) and
// (00, 11, 01). Node (i, j) has the ID first_node + j (nx + 1) + i; a closed
// grid (a tube) has nx nodes per row, i counted modulo nx, and holds its
// first and last row.

#include "unit/control/formfinding/FormfindingModels.h"

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace geo_test {

using ff_test::num;
using ff_test::Point;

struct Grid {
    int nx = 8, ny = 2;
    std::function<Point(int, int)> at;
    std::function<bool(int, int)> held;  // boundary nodes by default
    int first_node = 1, first_element = 1;
    std::function<int(int, int)> part = [](int, int) { return 1; };  // Part of square (i, j)
    std::string lagrange = "TOTAL";
    double emod = 1000.0;
    Point b = {0.0, 1.0, 0.0};  // direction B of the membrane property
    bool closed = false;
    // Squares cut by the other diagonal, (i + 1, j) to (i, j + 1), into the
    // triangles (00, 10, 01) and (10, 11, 01).
    std::function<bool(int, int)> flipped;
    // Displacement the node carries as its DISP and UPD_REF results (none by
    // default), as a restart file of a "TOTAL" model writes it.
    std::function<Point(int, int)> carried;

    int columns() const { return closed ? nx : nx + 1; }
    int id(int i, int j) const { return first_node + j * columns() + (closed ? ((i % nx) + nx) % nx : i); }
    int element_id(int i, int j, int t) const { return first_element + 2 * (j * nx + i) + t; }
};

// Material, membrane property 1, the truss property 2 where an extra
// element takes it, the Parts that elements use (of 1 to 3), nodes, EL-TOP 1
// and the held nodes as BC-DIRICHLET 1; `extra_elements` ("  NEL <id>
// <part> <property> <nodes>" lines) is appended to EL-TOP 1.
inline std::string grid_Model(const Grid& g, const std::string& extra_elements = "") {
    std::set<int> parts, properties = {1};
    for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i) parts.insert(g.part(i, j));
    std::istringstream extra(extra_elements);
    for (std::string nel; extra >> nel;) {
        int id = 0, part = 0, property = 0;
        if (nel != "NEL" || !(extra >> id >> part >> property)) continue;
        parts.insert(part);
        properties.insert(property);
    }
    const char* const part_names[3] = {"first", "second", "third"};
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\nPC-SOLVER 1 : SANDIA_LDL\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = " << num(g.emod) << "  NUE = 0.0  DENS = 0.0\n"
      << "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.01\n  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0\n"
      << "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = " << num(g.b[0]) << "  B_Y = " << num(g.b[1])
      << "  B_Z = " << num(g.b[2]) << "\n  LAGRANGE = " << g.lagrange << "\n";
    if (properties.count(2)) s << "EL-PROP 2 : TRUSS1\n  AREA = 1.0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n";
    for (int part : parts) s << "EL-PART " << part << " NAME = " << part_names[part - 1] << "\n";
    s << "ND-COOR\n";
    for (int j = 0; j <= g.ny; ++j)
        for (int i = 0; i < g.columns(); ++i) {
            const Point p = g.at(i, j);
            s << "  NODE " << g.id(i, j) << " X " << num(p[0]) << " Y " << num(p[1]) << " Z " << num(p[2]) << "\n";
            if (g.carried) {
                const Point u = g.carried(i, j);
                for (int c = 0; c < 3; ++c)
                    s << "    DOF = DISP_" << "XYZ"[c] << "  UPD_REF = " << num(u[c]) << "  DISP = " << num(u[c]) << "\n";
            }
        }
    s << "EL-TOP 1\n";
    for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i) {
            const int a = g.id(i, j), b = g.id(i + 1, j), c = g.id(i + 1, j + 1), d = g.id(i, j + 1);
            const bool flip = g.flipped && g.flipped(i, j);
            s << "  NEL " << g.element_id(i, j, 0) << " " << g.part(i, j) << " 1 " << a << " " << b << " "
              << (flip ? d : c) << "\n";
            s << "  NEL " << g.element_id(i, j, 1) << " " << g.part(i, j) << " 1 " << (flip ? b : a) << " " << c << " "
              << d << "\n";
        }
    s << extra_elements;
    s << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= g.ny; ++j)
        for (int i = 0; i < g.columns(); ++i) {
            const bool held = g.held ? g.held(i, j) : (j == 0 || j == g.ny || (!g.closed && (i == 0 || i == g.nx)));
            if (held) s << "  NODE " << g.id(i, j) << " DISP_X DISP_Y DISP_Z\n";
        }
    return s.str();
}

// Load case, domain and the geodesic-line analysis with `lines` (NUMGEO,
// GEO_LINE text), then the problem.
inline std::string geodesic_Tail(int steps, const std::string& lines) {
    return "LD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
           ff_test::analysis_Block(steps, "1e-8", 20, "  GEODESIC_LINES = 1\n" + lines) +
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

inline std::string numgeo(int count, int from, int to) {
    return "  NUMGEO " + std::to_string(count) + " NODE_I = " + std::to_string(from) +
           " NODE_J = " + std::to_string(to) + "\n";
}

// The catenoid r = a cosh(z / a) between the rings of radius 1 at z = -0.5
// and z = 0.5 (a cosh(0.5 / a) = 1 on the wider of its two solutions), nx
// squares around and ny along, node (0, j) at angle 0, (i, j) at 360 i / nx
// degrees: a minimal surface, in balance under an isotropic prestress.
const double kCatenoidWaist = 0.8483379380949791;
inline Grid catenoid(int nx, int ny) {
    Grid g;
    g.nx = nx;
    g.ny = ny;
    g.closed = true;
    g.b = {0.0, 0.0, 1.0};
    g.at = [nx, ny](int i, int j) {
        const double t = 2.0 * M_PI * i / nx, z = -0.5 + double(j) / ny;
        const double r = kCatenoidWaist * std::cosh(z / kCatenoidWaist);
        return Point{r * std::cos(t), r * std::sin(t), z};
    };
    return g;
}

// The unit-sphere patch of longitude 0 to 40 deg and latitude 10 to 50 deg,
// n x n squares, E = 1 (E / sigma = 1), edges held: isotropic prestress
// does not hold a sphere in balance (its mean curvature is not zero), and
// the soft patch sinks off the sphere under it.
inline Grid sphere_Patch(int n) {
    Grid g;
    g.nx = g.ny = n;
    g.emod = 1.0;
    g.b = {0.0, 0.0, 1.0};
    g.at = [n](int i, int j) {
        const double deg = M_PI / 180.0, lon = 40.0 * deg * i / n, lat = (10.0 + 40.0 * j / n) * deg;
        return Point{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    };
    return g;
}

// The sphere cap of radius R (1 unless given) of n x n squares: node (i,
// j) at R (u, v, 1) / |(u, v, 1)| for u, v from -tan 40 to tan 40 degrees,
// squares cut by the other diagonal, rim held; in balance under its
// prestress with the inner pressure 2 sigma t / R (0.02 / R). With `rows`
// (n where 0) the cells are n along u and `rows` along v.
inline Grid sphere_Cap(int n, double radius = 1.0, int rows = 0) {
    Grid g;
    g.nx = n;
    g.ny = rows > 0 ? rows : n;
    g.flipped = [](int, int) { return true; };
    const double a = std::tan(40.0 * M_PI / 180.0);
    g.at = [n, ny = g.ny, a, radius](int i, int j) {
        const double u = -a + 2.0 * a * i / n, v = -a + 2.0 * a * j / ny, r = std::sqrt(u * u + v * v + 1.0);
        return Point{radius * u / r, radius * v / r, radius / r};
    };
    return g;
}

// The flat rectangle 4 x 1 of 8 x 2 squares.
inline Grid flat_Rectangle(int first_id = 1) {
    Grid g;
    g.at = [](int i, int j) { return Point{0.5 * i, 0.5 * j, 0.0}; };
    g.first_node = first_id;
    g.first_element = first_id;
    return g;
}

}  // namespace geo_test

#endif
