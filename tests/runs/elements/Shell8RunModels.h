#ifndef OLVEX_TESTS_UNIT_SHELL8_SHELL8RUNMODELS_H
#define OLVEX_TESTS_UNIT_SHELL8_SHELL8RUNMODELS_H

// Input files of shell models for whole-program runs: one part of Shell8
// elements with one material and property, supports, node and element
// loads, and a linear static or eigenfrequency analysis; and the reader of
// the node results of the GiD result file.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace shell8_run {

// DOF codes as the input names them.
enum { DISP_X_ = 0, DISP_Y_ = 1, DISP_Z_ = 2, DIR_X_ = 6, DIR_Y_ = 7, DIR_Z_ = 8 };
const std::vector<int> kAllDofs = {DISP_X_, DISP_Y_, DISP_Z_, DIR_X_, DIR_Y_, DIR_Z_};

inline const char* dof_Name(int code) {
    switch (code) {
        case DISP_X_: return "DISP_X";
        case DISP_Y_: return "DISP_Y";
        case DISP_Z_: return "DISP_Z";
        case DIR_X_: return "DIR_DIFF_SHELL8_X";
        case DIR_Y_: return "DIR_DIFF_SHELL8_Y";
        default: return "DIR_DIFF_SHELL8_Z";
    }
}

inline std::string num(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

struct ShellInput {
    double E = 1.0, nu = 0.0, rho = 0.0, t = 0.1;
    double sdc = 0.0;  // written as SDC when not 0
    bool with_thickness = true;
    std::string ans = "Q";
    std::string eas = "4, 0, 1, 0, 0";
    std::string material_block;                   // replaces the isotropic material when set
    std::vector<std::array<double, 3>> nodes;     // node k + 1
    std::vector<std::vector<int>> elements;       // element k + 1: node IDs
    std::map<int, std::vector<int>> held;         // node -> DOF codes held at zero
    std::map<int, std::map<int, double>> prescribed;  // node -> DOF code -> value
    std::vector<std::pair<int, std::array<double, 3>>> node_loads;  // node, force
    std::string load_blocks;                      // further load blocks (LD-ELEM ...)
    std::string load_case_lines;                  // their lines in the load case
    // The points of load curve 1, which the node loads follow.
    std::string load_curve_points = "  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n";

    std::string model() const {
        std::ostringstream s;
        s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n";
        if (material_block.empty())
            s << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = " << num(E) << "  NUE = " << num(nu)
              << "  DENS = " << num(rho) << "\n\n";
        else
            s << material_block << "\n";
        s << "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL\n";
        if (with_thickness) s << "  THICKNESS = " << num(t) << "\n";
        if (sdc != 0.0) s << "  SDC = " << num(sdc) << "\n";
        s << "  EAS = " << eas << "  ANS = " << ans << "  FORCE = XYZ\n\n";
        s << "EL-PART 1 NAME = shell\n\nND-COOR\n";
        for (size_t k = 0; k < nodes.size(); ++k)
            s << "  NODE " << k + 1 << " X " << num(nodes[k][0]) << " Y " << num(nodes[k][1]) << " Z "
              << num(nodes[k][2]) << "\n";
        s << "\nEL-TOP 1\n";
        for (size_t k = 0; k < elements.size(); ++k) {
            s << "  NEL " << k + 1 << " 1 1";
            for (int id : elements[k]) s << " " << id;
            s << "\n";
        }
        s << "\n";
        if (!held.empty()) {
            s << "BC-DIRICHLET 1 : SPC-ZERO\n";
            for (const auto& h : held) {
                s << "  NODE " << h.first;
                for (int code : h.second) s << " " << dof_Name(code);
                s << "\n";
            }
            s << "\n";
        }
        if (!prescribed.empty()) {
            s << "BC-DIRICHLET 2 : SPC-NONZERO\n";
            for (const auto& p : prescribed) {
                s << "  NODE " << p.first;
                for (const auto& v : p.second) s << " " << dof_Name(v.first) << " = " << num(v.second);
                s << "\n";
            }
            s << "\n";
        }
        s << "LD-CURVE 1 TYPE = DISCRETE\n" << load_curve_points << "\n";
        if (!node_loads.empty()) {
            s << "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n";
            for (const auto& l : node_loads) {
                const auto& f = l.second;
                const double size = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
                s << "  NODE " << l.first << " D1 = " << num(f[0] / size) << " D2 = " << num(f[1] / size)
                  << " D3 = " << num(f[2] / size) << " VAL = " << num(size) << "\n";
            }
            s << "\n";
        }
        s << load_blocks << "\n";
        s << "LD-COM 1\n";
        if (!node_loads.empty()) s << "  TYPE = LD-NODE 1 FAC = 1.0\n";
        s << load_case_lines;
        if (!held.empty()) s << "  TYPE = BC-DIRICHLET 1\n";
        if (!prescribed.empty()) s << "  TYPE = BC-DIRICHLET 2\n";
        s << "\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n";
        return s.str();
    }

    std::string statics() const {
        return model() + "PC-SOLVER 1 : SANDIA_LDL\n\nPC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n"
                         "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n"
                         "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    }

    // Nonlinear statics of the full load in one step (load curve 2 rising
    // from 0 to 1), equilibrium to 1e-10.
    std::string nonlinear_Statics_In_One_Step() const {
        return model() +
               "LD-CURVE 2 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 1.0 VAL = 1.0\n\n"
               "PC-SOLVER 1 : SANDIA_LDL\n\n"
               "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n"
               "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"
               "  CURVE = LD-CURVE 2\n  NUM_STEP = 1\n  MAX_ITER_EQUILIBRIUM = 30\n"
               "  EQUILIBRIUM_ACCURACY = 1e-10\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    }

    // Linear buckling under the load case, the first `modes` load factors.
    std::string linear_Buckling(int modes) const {
        return model() +
               "PC-SOLVER 1 : SANDIA_LDL\n\n"
               "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12\n\n"
               "PC-ANALYSIS 1 : LINEAR_BUCKLING\n  EIGEN_SOLVER = PC-SOLVER 2\n  LINEAR_SOLVER = PC-SOLVER 1\n"
               "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = " +
               std::to_string(modes) + "\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    }

    // Dynamics from 0 to `end` in steps of `step` with the Newmark
    // `algorithm` (NEWMARK_LIN or NEWMARK_NLN; beta 1/4, gamma 1/2),
    // equilibrium to 1e-10.
    std::string newmark(const std::string& algorithm, double end, double step) const {
        const std::string times = "  STARTTIME = 0.0  ENDTIME = " + num(end) + "  TIMESTEP = " + num(step) + "\n";
        return model() + "PC-SOLVER 1 : SANDIA_LDL\n\nPC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n" + times +
               "  ALGORITHM = " + algorithm +
               "\n  BETA = 0.25  GAMMA = 0.5\n  EQUILIBRIUM_ACCURACY = 1e-10\n  OUTPUT = PC-OUT 1\n"
               "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    }

    std::string eigenfrequency(int modes) const {
        return model() +
               "PC-SOLVER 1 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12\n\n"
               "PC-ANALYSIS 1 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
               "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = " +
               std::to_string(modes) + "\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    }
};

// A strip of nx x 1 elements along x, length L and width 1 (nodes 1 .. nx + 1
// at y = 0, nx + 2 .. 2 nx + 2 at y = 1), of modulus E, nu = 0 and thickness
// t, clamped at x = 0 (nodes 1 and nx + 2 held in every DOF); its tip nodes
// are nx + 1 and 2 nx + 2.
inline ShellInput clamped_Strip(int nx, double L, double E, double t) {
    ShellInput m;
    m.E = E;
    m.nu = 0.0;
    m.t = t;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i <= nx; ++i) m.nodes.push_back({L * i / nx, 1.0 * j, 0.0});
    for (int i = 0; i < nx; ++i) m.elements.push_back({i + 1, i + 2, nx + 3 + i, nx + 2 + i});
    m.held[1] = kAllDofs;
    m.held[nx + 2] = kAllDofs;
    return m;
}

// The rows of one node result block of a GiD result file: node -> values.
inline std::map<int, std::array<double, 3>> node_Block(const std::string& res, const std::string& name) {
    std::map<int, std::array<double, 3>> out;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(res);
    if (!results.has(name)) return out;
    const olvex_test::GidResult& block = results.first(name);
    for (const auto& row : block.nodes)
        if (row.second.size() >= 3) out[row.first] = block.node(row.first);
    return out;
}

// The largest magnitude among the values.
inline double max_Abs(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

}  // namespace shell8_run

#endif
