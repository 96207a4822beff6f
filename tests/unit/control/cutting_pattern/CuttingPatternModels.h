#ifndef OLVEX_TESTS_UNIT_CONTROL_CUTTING_PATTERN_CUTTINGPATTERNMODELS_H
#define OLVEX_TESTS_UNIT_CONTROL_CUTTING_PATTERN_CUTTINGPATTERNMODELS_H

// Input of small cutting-pattern models: membrane quads in two parts and the
// cutting-pattern analysis, for the tests in process and the runs.

#include "unit/control/formfinding/FormfindingModels.h"

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cutting_test {

using ff_test::num;
using ff_test::Point;

struct Quad {
    int id, part;
    std::array<int, 4> nodes;
};

inline std::string node_Line(int id, const Point& p) {
    return "  NODE " + std::to_string(id) + " X " + num(p[0]) + " Y " + num(p[1]) + " Z " + num(p[2]) + "\n";
}

// Output (with reference directors), solver, material, membrane property 1
// with directions A and B, part 1 and, where a quad or the PATTERN list of
// `fields` names it, part 2, the nodes, the quads in EL-TOP 1,
// `extra` (more blocks), the load case of `blocks`, domain, the analysis
// fields and the problem.
inline std::string model(const std::map<int, Point>& nodes, const std::vector<Quad>& quads, const std::string& fields,
                         const Point& a = {1, 0, 0}, const Point& b = {0, 1, 0}, const std::string& extra = "",
                         const std::vector<int>& blocks = {}) {
    bool part_2 = false;
    for (const Quad& q : quads) part_2 = part_2 || q.part == 2;
    const std::size_t pattern = fields.find("PATTERN = PART");
    if (pattern != std::string::npos) {
        std::istringstream list(fields.substr(pattern + 14));
        for (int id = 0; list >> id;) {
            part_2 = part_2 || id == 2;
            char comma = 0;
            if (!(list >> comma) || comma != ',') break;
        }
    }
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  NODAL_DIRECTOR_REF = 1\n"
         "PC-SOLVER 1 : SANDIA_LDL\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.0  DENS = 0.0\n"
         "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.01\n  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0\n"
      << "  A_X = " << num(a[0]) << "  A_Y = " << num(a[1]) << "  A_Z = " << num(a[2]) << "\n  B_X = " << num(b[0])
      << "  B_Y = " << num(b[1]) << "  B_Z = " << num(b[2])
      << "\n  FIB1_X = 1.0  FIB1_Y = 0.0  FIB1_Z = 0.0\n  FIB2_X = 0.0  FIB2_Y = 1.0  FIB2_Z = 0.0\n"
         "  LAGRANGE = UPDATED\nEL-PART 1 NAME = one\n"
      << (part_2 ? "EL-PART 2 NAME = two\n" : "") << "ND-COOR\n";
    for (const auto& n : nodes) s << node_Line(n.first, n.second);
    s << "EL-TOP 1\n";
    for (const Quad& q : quads)
        s << "  NEL " << q.id << " " << q.part << " 1 " << q.nodes[0] << " " << q.nodes[1] << " " << q.nodes[2] << " "
          << q.nodes[3] << "\n";
    s << extra << "LD-COM 1\n";
    for (int block : blocks) s << "  TYPE = BC-DIRICHLET " << block << "\n";
    if (blocks.empty()) s << "  TYPE = BC-DIRICHLET 1\n";
    s << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
         "PC-ANALYSIS 1 : CUTTING_PATTERN\n  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1\n"
         "  OUTPUT = PC-OUT 1  MAX_ITER_EQUILIBRIUM = 10  EQUILIBRIUM_ACCURACY = 1.0\n"
      << fields << "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return s.str();
}

}  // namespace cutting_test

#endif
