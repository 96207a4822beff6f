#ifndef OLVEX_TESTS_UNIT_CONTROL_CUTTING_PATTERN_COMPENSATIONMODELS_H
#define OLVEX_TESTS_UNIT_CONTROL_CUTTING_PATTERN_COMPENSATIONMODELS_H

// Input of small flattening-compensation models: one part of membrane quads
// and the cutting-pattern analysis with its settings, for the tests in
// process and the runs.

#include "unit/control/formfinding/FormfindingModels.h"

#include <array>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace compensation_test {

using ff_test::num;
using ff_test::Point;

struct Quad {
    int id;
    std::array<int, 4> nodes;
};

struct Settings {
    double sig11 = 1.0, sig22 = 1.0, E = 1000.0, nu = 0.3, accuracy = 1e-10;
    int relaxation = 0, max_iter = 20, bc = 1;
};

// One part of quads, TOTAL membrane property with A = x, B = y, node 1 held
// in the load case, and the cutting-pattern analysis with the settings.
inline std::string model(const std::map<int, Point>& nodes, const std::vector<Quad>& quads, const Settings& s) {
    std::ostringstream o;
    o << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\nPC-SOLVER 1 : SANDIA_LDL\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = " << num(s.E) << "  NUE = " << num(s.nu) << "  DENS = 0.0\n"
      << "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 1.0\n  SIG11 = " << num(s.sig11)
      << "  SIG22 = " << num(s.sig22) << "  SIG12 = 0.0\n"
      << "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
      << "EL-PART 1 NAME = one\nND-COOR\n";
    for (const auto& n : nodes)
        o << "  NODE " << n.first << " X " << num(n.second[0]) << " Y " << num(n.second[1]) << " Z " << num(n.second[2])
          << "\n";
    o << "EL-TOP 1\n";
    for (const Quad& q : quads)
        o << "  NEL " << q.id << " 1 1 " << q.nodes[0] << " " << q.nodes[1] << " " << q.nodes[2] << " " << q.nodes[3]
          << "\n";
    o << "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\nLD-COM 1\n  TYPE = BC-DIRICHLET 1\n"
      << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
      << "PC-ANALYSIS 1 : CUTTING_PATTERN\n  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1\n"
      << "  OUTPUT = PC-OUT 1  MAX_ITER_EQUILIBRIUM = " << s.max_iter << "  EQUILIBRIUM_ACCURACY = " << num(s.accuracy)
      << "\n  PATTERN = PART 1  BC_CONFIGURATION = TYPE " << s.bc << "\n  RELAXATION = " << s.relaxation
      << "\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return o.str();
}

// nx x ny quads on the grid through at(i, j); node (i, j) is j (nx + 1) + i + 1.
inline void grid(int nx, int ny, const std::function<Point(int, int)>& at, std::map<int, Point>& nodes,
                 std::vector<Quad>& quads) {
    auto id = [nx](int i, int j) { return j * (nx + 1) + i + 1; };
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) nodes[id(i, j)] = at(i, j);
    int e = 1;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) quads.push_back({e++, {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}});
}

}  // namespace compensation_test

#endif
