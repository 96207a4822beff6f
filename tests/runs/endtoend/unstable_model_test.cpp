// Whole-program runs of models that are not supported against rigid-body
// motion or are mechanisms: each direct solver ends the run with status 255
// and an error that names the node and the DOF of the refused equation. A
// stable model with a large stiffness contrast is solved.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

std::string example(const std::string& relative) {
    return olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/" + relative);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    for (; at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

const char* const kLinearSolvers[] = {"SANDIA_LDL", "CROUT_SKYLINE"};

std::string with_Solver(const std::string& model, const std::string& solver) {
    return replaced(model, "PC-SOLVER 1 : SANDIA_LDL", "PC-SOLVER 1 : " + solver);
}

// The node and DOF the error names ("Equation 17 (node 9, DISP_Y) has no
// stiffness: ..."), or node 0 when no such line is in out.err.
struct Named {
    int equation = 0, node = 0;
    std::string dof;
};
Named named_Equation(const RunResult& r) {
    static const std::regex line(
        "Equation ([0-9]+) \\(node ([0-9]+), ([A-Z_]+)\\) has no stiffness: the model is not supported against "
        "rigid-body motion or is a mechanism\\.");
    std::smatch m;
    Named n;
    if (std::regex_search(r.out_err, m, line)) {
        n.equation = std::stoi(m[1]);
        n.node = std::stoi(m[2]);
        n.dof = m[3];
    }
    return n;
}

// A plane truss model (z held at every node): nodes "ID X Y", bars
// "ID node node material", supports "node DOFs", loads "node fx fy".
std::string truss_Model(const std::vector<std::string>& nodes, const std::vector<std::string>& bars,
                        const std::vector<std::string>& supports, const std::vector<std::string>& loads,
                        double emod_1, double emod_2) {
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 12\n\nPC-SOLVER 1 : SANDIA_LDL\n\n";
    s << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = " << emod_1 << "  NUE = 0.3  DENS = 0.0\n";
    s << "EL-MAT 2 : LIN_ELAST_ISOTROPIC\n  EMOD = " << emod_2 << "  NUE = 0.3  DENS = 0.0\n";
    s << "EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n";
    // Property 2 (material 2) only where a bar takes it.
    bool material_2 = false;
    for (const std::string& b : bars) {
        std::istringstream f(b);
        std::string id, a, c, mat;
        f >> id >> a >> c >> mat;
        material_2 = material_2 || mat == "2";
    }
    if (material_2) s << "EL-PROP 2 : TRUSS1\n  AREA = 1.0\n  SIG11 = 0.0\n  MAT = EL-MAT 2\n  LAGRANGE = TOTAL\n";
    s << "EL-PART 1 NAME = truss\n\nND-COOR\n";
    for (const std::string& n : nodes) {
        std::istringstream f(n);
        std::string id, x, y;
        f >> id >> x >> y;
        s << "  NODE " << id << " X " << x << " Y " << y << " Z 0.0\n";
    }
    s << "\nEL-TOP 1\n";
    for (const std::string& b : bars) {
        std::istringstream f(b);
        std::string id, a, c, mat;
        f >> id >> a >> c >> mat;
        s << "  NEL " << id << " 1 " << mat << " " << a << " " << c << "\n";
    }
    s << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (const std::string& h : supports) s << "  NODE " << h << "\n";
    s << "\nLD-NODE 1 TYPE = FORCE\n";
    for (const std::string& l : loads) {
        std::istringstream f(l);
        std::string id, fx, fy;
        f >> id >> fx >> fy;
        s << "  NODE " << id << " D1 = " << fx << " D2 = " << fy << " D3 = 0.0 VAL = 1.0\n";
    }
    s << "\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
      << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
      << "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n"
      << "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return s.str();
}

// The displacements of the first result block: node -> components.
std::map<int, std::vector<double>> displacements(const std::string& res) {
    const olvex_test::GidResults results = olvex_test::GidResults::parse(res);
    return results.all().empty() ? std::map<int, std::vector<double>>{} : results.all().front().nodes;
}

}  // namespace

// The quad plate example with no node held in y: a rigid translation in y.
TEST(UnstableModel, QuadPlateWithoutAnySupportInY) {
    const std::string model = replaced(example("quad/quad.dat"), "NODE 1 DISP_X DISP_Y", "NODE 1 DISP_X");
    for (const char* solver : kLinearSolvers) {
        RunResult r = run_olvex_on(with_Solver(model, solver));
        EXPECT_EQ(r.exit_status, 255) << solver;
        const Named n = named_Equation(r);
        EXPECT_GE(n.node, 1) << solver << "\n" << r.out_err;
        EXPECT_LE(n.node, 15) << solver;
        EXPECT_EQ(n.dof, "DISP_Y") << solver << "\n" << r.out_err;
        if (r.has_file("out.post.res")) {
            const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
            EXPECT_TRUE(res.all().empty()) << solver << ": no result may be written";
        }
    }
}

// The plane truss example with node 3 free in z: no bar along z reaches it.
TEST(UnstableModel, TrussNodeWithoutABarAlongOneDirection) {
    const std::string model = replaced(example("truss/truss.dat"), "  NODE 3 DISP_Z\n", "");
    for (const char* solver : kLinearSolvers) {
        RunResult r = run_olvex_on(with_Solver(model, solver));
        EXPECT_EQ(r.exit_status, 255) << solver;
        const Named n = named_Equation(r);
        EXPECT_EQ(n.node, 3) << solver << "\n" << r.out_err;
        EXPECT_EQ(n.dof, "DISP_Z") << solver;
        EXPECT_NE(r.out_err.find("zero or non-finite pivot 0 in column " + std::to_string(n.equation) + ":"),
                  std::string::npos)
            << solver << "\n" << r.out_err;
    }
}

// A four-bar frame with pinned joints: the base bar 1-2 held at both ends,
// posts 1-4 and 2-3, top bar 4-3; the frame sways.
TEST(UnstableModel, FourBarFrameWithPinnedJointsIsAMechanism) {
    const std::string model =
        truss_Model({"1 0.0 0.0", "2 1000.0 0.0", "3 1000.0 1000.0", "4 0.0 1000.0"},
                    {"1 1 2 1", "2 2 3 1", "3 3 4 1", "4 4 1 1"},
                    {"1 DISP_X DISP_Y DISP_Z", "2 DISP_X DISP_Y DISP_Z", "3 DISP_Z", "4 DISP_Z"}, {"4 100.0 0.0"},
                    210000.0, 210000.0);
    for (const char* solver : kLinearSolvers) {
        RunResult r = run_olvex_on(with_Solver(model, solver));
        EXPECT_EQ(r.exit_status, 255) << solver;
        const Named n = named_Equation(r);
        EXPECT_TRUE(n.node == 3 || n.node == 4) << solver << "\n" << r.out_err;
        EXPECT_EQ(n.dof, "DISP_X") << solver;
    }
}

// Soft bars (E = 1e-2) hanging from a stiff frame (E = 1e12) that is held
// directly: every stiff part has its own supports, so the model is stable
// and solved, whatever the contrast.
TEST(UnstableModel, LargeStiffnessContrastWithStiffPartsHeldDirectlyIsSolved) {
    // Stiff triangle 1-2-3 on supports 1 and 2; node 4 below hangs on soft
    // bars from 1, 2 and 3; a load on 3 and on 4.
    const std::string model = truss_Model(
        {"1 0.0 0.0", "2 2000.0 0.0", "3 1000.0 1000.0", "4 1000.0 -1000.0"},
        {"1 1 3 1", "2 2 3 1", "3 1 4 2", "4 2 4 2", "5 3 4 2"},
        {"1 DISP_X DISP_Y DISP_Z", "2 DISP_X DISP_Y DISP_Z", "3 DISP_Z", "4 DISP_Z"},
        {"3 0.0 -1.0", "4 0.0 -1.0"}, 1e12, 1e-2);
    std::map<int, std::vector<double>> first;
    for (const char* solver : kLinearSolvers) {
        RunResult r = run_olvex_on(with_Solver(model, solver));
        ASSERT_EQ(r.exit_status, 0) << solver << "\n" << r.out_err;
        auto u = displacements(r.file("out.post.res"));
        ASSERT_GE(u[4].size(), 2u) << solver;
        ASSERT_GE(u[3].size(), 2u) << solver;
        // Node 4: the two diagonal soft bars (k = 1e-2 / (1000 sqrt 2) each,
        // vertical share 1/2) and the soft post (k = 1e-2 / 2000) against the
        // barely moving node 3: u_y = -1 / (k_diag + k_post).
        const double k_diag = 1e-2 / (1000.0 * std::sqrt(2.0)), k_post = 1e-2 / 2000.0;
        EXPECT_NEAR(u[4][1] / (-1.0 / (k_diag + k_post)), 1.0, 1e-9) << solver;
        EXPECT_NEAR(u[4][0], 0.0, 1e-6 * std::fabs(u[4][1])) << solver;
        EXPECT_LT(std::fabs(u[3][1]), 1e-6) << solver;
        if (first.empty()) {
            first = u;
        } else {
            for (int node = 1; node <= 4; ++node)
                for (std::size_t c = 0; c < u[node].size(); ++c)
                    EXPECT_NEAR(u[node][c], first[node][c], 1e-10 * std::fabs(u[4][1])) << node << " " << c;
        }
    }
}

// A stiff bar (E = 1e12) held only through soft bars. With E = 1e-2 for
// them the pivot of the stiff pair is about 1e-14 of its diagonal, but well
// above the rounding of its null vector: the model is solved, to the digits
// that pivot carries (the exact solution, by rational arithmetic on the same
// matrix: u3 = (-20829.9, 10415.0), u4 = (-20829.9, -115230.6)). With
// E = 1e-5 (1e-17) the pivot is lost in rounding, and the model is refused
// naming a node of the stiff part and the two nodes the stiff bar moves.
TEST(UnstableModel, StiffPartHeldOnlyThroughSoftMembers) {
    for (double soft : {1e-2, 1e-5}) {
        const std::string model = truss_Model(
            {"1 0.0 0.0", "2 2000.0 0.0", "3 500.0 1000.0", "4 1500.0 1000.0"},
            {"1 3 4 1", "2 1 3 2", "3 2 4 2", "4 1 4 2"},
            {"1 DISP_X DISP_Y DISP_Z", "2 DISP_X DISP_Y DISP_Z", "3 DISP_Z", "4 DISP_Z"}, {"4 0.0 -1.0"}, 1e12,
            soft);
        for (const char* solver : kLinearSolvers) {
            SCOPED_TRACE(std::string(solver) + ", soft E " + std::to_string(soft));
            RunResult r = run_olvex_on(with_Solver(model, solver));
            if (soft > 1e-3) {
                ASSERT_EQ(r.exit_status, 0) << r.out_err;
                const auto u = displacements(r.file("out.post.res"));
                EXPECT_NEAR(u.at(3)[0] / -20829.917, 1.0, 0.02);
                EXPECT_NEAR(u.at(3)[1] / 10414.959, 1.0, 0.02);
                EXPECT_NEAR(u.at(4)[0] / -20829.917, 1.0, 0.02);
                EXPECT_NEAR(u.at(4)[1] / -115230.645, 1.0, 0.02);
                continue;
            }
            EXPECT_EQ(r.exit_status, 255);
            const Named n = named_Equation(r);
            EXPECT_TRUE(n.node == 3 || n.node == 4) << r.out_err;
            EXPECT_NE(r.out_err.find("PC-ANALYSIS 1 (STA_GEO_LIN): the mechanism (the null vector of this pivot) "
                                     "moves nodes "),
                      std::string::npos)
                << r.out_err;
            EXPECT_TRUE(r.out_err.find("moves nodes 3 and 4 most") != std::string::npos ||
                        r.out_err.find("moves nodes 4 and 3 most") != std::string::npos)
                << r.out_err;
        }
    }
}

// The eigenvalue solver factorizes the stiffness with the same test: the
// string example with neither end held in y is refused.
TEST(UnstableModel, EigenfrequenciesOfAnUnsupportedString) {
    std::string model = replaced(example("eigenfrequency/string.dat"), "NODE 1 DISP_X DISP_Y DISP_Z",
                                 "NODE 1 DISP_X DISP_Z");
    model = replaced(model, "NODE 11 DISP_X DISP_Y DISP_Z", "NODE 11 DISP_X DISP_Z");
    RunResult r = run_olvex_on(model);
    EXPECT_EQ(r.exit_status, 255);
    const Named n = named_Equation(r);
    EXPECT_GE(n.node, 1) << r.out_err;
    EXPECT_EQ(n.dof, "DISP_Y") << r.out_err;
}
