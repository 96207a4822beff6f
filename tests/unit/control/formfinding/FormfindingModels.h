#ifndef OLVEX_TESTS_UNIT_FORMFINDING_FORMFINDINGMODELS_H
#define OLVEX_TESTS_UNIT_FORMFINDING_FORMFINDINGMODELS_H

// Small form-finding models written as input text, and readers of what a run
// leaves: node coordinates of a restart file, displacements of a GiD result
// file, table rows of the log.

#include "support/GidResults.h"

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace ff_test {

using Point = std::array<double, 3>;

inline std::string num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Output, LDL solver, material (E, nu = 0) and the membrane property 1 with
// isotropic prestress 1, directions A = x and the given B.
inline std::string membrane_Head(const std::string& lagrange = "UPDATED", double thickness = 0.01,
                                 const Point& b = {0.0, 1.0, 0.0}) {
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
           "PC-SOLVER 1 : SANDIA_LDL\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.0  DENS = 0.0\n"
           "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = " +
           num(thickness) +
           "\n  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0\n"
           "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = " +
           num(b[0]) + "  B_Y = " + num(b[1]) + "  B_Z = " + num(b[2]) + "\n  LAGRANGE = " + lagrange +
           "\n"
           "EL-PART 1 NAME = membrane\n";
}

// A structured mesh of nx x ny quads, node (i, j) numbered j (nx + 1) + i + 1
// (i cycles when `closed`: the last column meets the first), the held nodes
// in BC-DIRICHLET 1 with all three displacements.
inline std::string quad_Mesh(int nx, int ny, bool closed, const std::function<Point(int, int)>& at,
                             const std::function<bool(int, int)>& held) {
    const int columns = closed ? nx : nx + 1;
    auto id = [&](int i, int j) { return j * columns + (closed ? i % nx : i) + 1; };
    std::ostringstream s;
    s << "ND-COOR\n";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i < columns; ++i) {
            const Point p = at(i, j);
            s << "  NODE " << id(i, j) << " X " << num(p[0]) << " Y " << num(p[1]) << " Z " << num(p[2]) << "\n";
        }
    s << "EL-TOP 1\n";
    int e = 1;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            s << "  NEL " << e++ << " 1 1 " << id(i, j) << " " << id(i + 1, j) << " " << id(i + 1, j + 1) << " "
              << id(i, j + 1) << "\n";
    s << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i < columns; ++i)
            if (held(i, j)) s << "  NODE " << id(i, j) << " DISP_X DISP_Y DISP_Z\n";
    return s.str();
}

inline std::string analysis_Block(int steps, const std::string& accuracy, int max_iter, const std::string& extra = "",
                                  int id = 1) {
    return "PC-ANALYSIS " + std::to_string(id) +
           " : FORMFINDING\n  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1\n"
           "  OUTPUT = PC-OUT 1  FORMFINDING_STEP = " +
           std::to_string(steps) + "\n  MAX_ITER_EQUILIBRIUM = " + std::to_string(max_iter) +
           "  EQUILIBRIUM_ACCURACY = " + accuracy + "\n" + extra;
}

// Load case of the Dirichlet blocks, domain of EL-TOP 1, the analysis and the problem.
inline std::string formfinding_Tail(int steps, const std::string& accuracy, int max_iter,
                                    const std::string& extra = "", const std::string& blocks = "1") {
    std::string s = "LD-COM 1\n";
    std::istringstream ids(blocks);
    for (std::string b; ids >> b;) s += "  TYPE = BC-DIRICHLET " + b + "\n";
    return s + "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" + analysis_Block(steps, accuracy, max_iter, extra) +
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

// The flat unit square of 2 x 2 quads, edge nodes held; the centre node
// (number 5) at `centre`.
inline std::string flat_Square(const Point& centre = {0.5, 0.5, 0.0}) {
    return membrane_Head() + quad_Mesh(2, 2, false,
                                       [&](int i, int j) {
                                           if (i == 1 && j == 1) return centre;
                                           return Point{0.5 * i, 0.5 * j, 0.0};
                                       },
                                       [](int i, int j) { return !(i == 1 && j == 1); });
}

// NODE lines of a restart file (or any input text): ID -> coordinates.
inline std::map<int, Point> node_Coordinates(const std::string& text) {
    std::map<int, Point> nodes;
    static const std::regex line(R"(NODE\s+(\d+)\s+X\s+(\S+)\s+Y\s+(\S+)\s+Z\s+(\S+))");
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        nodes[std::stoi((*it)[1])] = {std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])};
    return nodes;
}

// The displacement results of a GiD result file, one map per result block
// (the models write displacements only).
inline std::vector<std::map<int, Point>> displacement_Steps(const std::string& res) {
    std::vector<std::map<int, Point>> steps;
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(res);
    for (const olvex_test::GidResult& block : gid.all()) {
        steps.emplace_back();
        for (const auto& row : block.nodes)
            if (row.second.size() >= 3) steps.back()[row.first] = block.node(row.first);
    }
    return steps;
}

// Table rows of the iterations: (||dU||, ||RHS||) in log order.
inline std::vector<std::array<double, 2>> iteration_Rows(const std::vector<std::string>& messages) {
    std::vector<std::array<double, 2>> rows;
    static const std::regex row(R"(^\s+\d+\s+\|\s+(\S+)\s+\|\s+(\S+)\s+\|$)");
    std::smatch m;
    for (const std::string& line : messages)
        if (std::regex_match(line, m, row)) rows.push_back({std::stod(m[1]), std::stod(m[2])});
    return rows;
}

// The values after every occurrence of `key` ("  DISP = ") in the text.
inline std::vector<double> values_After(const std::string& text, const std::string& key) {
    std::vector<double> values;
    for (size_t pos = text.find(key); pos != std::string::npos; pos = text.find(key, pos + 1))
        values.push_back(std::stod(text.substr(pos + key.size())));
    return values;
}

}  // namespace ff_test

#endif
