// Whole-program runs of loads that belong to one load case: an analysis of
// a chain (MASTERJOB = PC-ANALYSIS a, PC-ANALYSIS b) sees the loads of its
// own case only, as if it ran alone (its stresses, support forces, load
// stiffness and eigenvalues included); two temperature loads in two cases of
// one analysis each keep their own temperatures; the linear integrators take
// a membrane pressure on the reference surface, so that their response is
// proportional to it.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using olvex_test::GidResult;
using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

std::string data(const std::string& name) {
    return olvex_test::read_file(olvex_test::test_data("data/solids_second/" + name));
}

// `text` with `from` replaced by `to` (once; the test fails if it is absent).
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "missing: " << from;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// The model with further blocks before its PC-PROBLEM block and the problem's
// masterjobs.
std::string with_Problem(const std::string& model, const std::string& blocks, const std::string& masterjobs) {
    const size_t at = model.find("PC-PROBLEM");
    EXPECT_NE(at, std::string::npos);
    return model.substr(0, at) + blocks + "PC-PROBLEM\n  MASTERJOB = " + masterjobs + "\n";
}

std::string analysis_Block(int id, const std::string& type, int load_case) {
    std::string block = "PC-ANALYSIS " + std::to_string(id) + " : " + type +
                        "\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM " +
                        std::to_string(load_case) + "\n  DOMAIN = EL-DOMAIN 1\n";
    if (type == "STA_GEO_NONLIN")
        block += "  PATHCONTROL = FORCE\n  CURVE = LD-CURVE 9\n  NUM_STEP = 1\n  MAX_ITER_EQUILIBRIUM = 30\n"
                 "  EQUILIBRIUM_ACCURACY = 1e-12\n";
    return block + "\n";
}

const char* kUnitCurve = "LD-CURVE 9 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 1.0 VAL = 1.0\n\n";

// Every block of `chain` that `alone` also writes (the last ones, after the
// blocks of the analyses before), compared row by row: the same names, and
// values equal to 1e-9 of the block's largest value, or to 1e-12 where that
// is zero (a nonlinear analysis that starts from the displacements of the
// one before iterates back to zero to the rounding of those, 1e-15).
void expect_Same_Blocks(const std::vector<const GidResult*>& chain, const std::vector<const GidResult*>& alone,
                        const std::string& what) {
    ASSERT_EQ(chain.size(), alone.size()) << what;
    ASSERT_FALSE(alone.empty()) << what;
    for (size_t b = 0; b < alone.size(); ++b) {
        const GidResult& c = *chain[b];
        const GidResult& a = *alone[b];
        ASSERT_EQ(c.name, a.name) << what;
        ASSERT_EQ(c.rows.size(), a.rows.size()) << what << ", " << a.name;
        double scale = 0.0;
        for (const std::vector<double>& row : a.rows)
            for (double v : row) scale = std::max(scale, std::fabs(v));
        for (size_t r = 0; r < a.rows.size(); ++r) {
            ASSERT_EQ(c.rows[r].size(), a.rows[r].size()) << what << ", " << a.name;
            for (size_t k = 0; k < a.rows[r].size(); ++k)
                EXPECT_NEAR(c.rows[r][k], a.rows[r][k], std::max(1e-9 * scale, 1e-12))
                    << what << ", " << a.name << " row " << r << " value " << k;
        }
    }
}

std::vector<const GidResult*> all_Blocks(const GidResults& res) {
    std::vector<const GidResult*> blocks;
    for (const GidResult& block : res.all()) blocks.push_back(&block);
    return blocks;
}

std::vector<const GidResult*> last_Blocks(const GidResults& res, size_t count) {
    std::vector<const GidResult*> blocks = all_Blocks(res);
    if (blocks.size() > count) blocks.erase(blocks.begin(), blocks.end() - static_cast<std::ptrdiff_t>(count));
    return blocks;
}

std::vector<const GidResult*> step_Blocks(const GidResults& res, double step) {
    std::vector<const GidResult*> blocks;
    for (const GidResult& block : res.all())
        if (block.step == step) blocks.push_back(&block);
    return blocks;
}

// A 4 x 4 MEMBRANE1 square 1 x 1 (t 0.01, prestress 10, E 1e4, nu 0.3,
// density 1), its edges held, with a pressure `pressure` in LD-COM 2 (on a
// curve from 0 at t = 0 to 1 at t = `ramp`, then 1) and the supports alone in
// LD-COM 1. `analyses` are the analysis blocks, `masterjobs` the problem's.
std::string membrane(double pressure, double ramp, const std::string& analyses, const std::string& masterjobs) {
    const int n = 4;
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    std::ostringstream s;
    s.precision(17);
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  STRESS = 1  SUPPORT_FORCE = 1  PREC = 14\n\n"
      << "PC-SOLVER 1 : SANDIA_LDL\n\n"
      << "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 500  REL_TOLERANCE = 1e-13\n\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 10000.0  NUE = 0.3  DENS = 1.0\n\n"
      << "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.01\n"
      << "  SIG11 = 10.0  SIG22 = 10.0  SIG12 = 0.0\n  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n"
      << "  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n\nEL-PART 1 NAME = membrane\n\nND-COOR\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            s << "  NODE " << id(i, j) << " X " << double(i) / n << " Y " << double(j) / n << " Z 0.0\n";
    s << "\nEL-TOP 1\n";
    int e = 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            s << "  NEL " << e++ << " 1 1 " << id(i, j) << " " << id(i + 1, j) << " " << id(i + 1, j + 1) << " "
              << id(i, j + 1) << "\n";
    s << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            if (i == 0 || j == 0 || i == n || j == n) s << "  NODE " << id(i, j) << " DISP_X DISP_Y DISP_Z\n";
    s << "\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = " << ramp
      << " VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n\n"
      << "LD-ELEM 2 PART = 1\n  LD-CURVE = LD-CURVE 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = " << pressure
      << "\n\nLD-COM 1\n  TYPE = BC-DIRICHLET 1\n\nLD-COM 2\n  TYPE = LD-ELEM 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
      << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << analyses << "PC-PROBLEM\n  MASTERJOB = " << masterjobs << "\n";
    return s.str();
}

const int kMembraneCentre = 13;  // the node at (0.5, 0.5)

const char* kPressureNonlinear =
    "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
    "  COMPCASE = LD-COM 2\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 4\n"
    "  MAX_ITER_EQUILIBRIUM = 30\n  EQUILIBRIUM_ACCURACY = 1e-12\n\n";
const char* kEigen = "PC-ANALYSIS 2 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n"
                     "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 4\n\n";

struct Chain {
    std::string name;
    std::string chain;   // the analyses one after the other
    std::string alone;   // the last analysis of the chain alone
    bool eigenvalues;    // the last analysis is an eigenvalue analysis
    bool zero_state;     // alone, the analysis writes no stress and no support force
};

// The solid models of the chains: a block on rollers heated by T = 100
// (LD-COM 1), then held by the same rollers with no load (LD-COM 5) in a
// linear or nonlinear analysis; the hexa8 cantilever (clamped, four tip
// forces, LD-COM 1) heated first (LD-COM 5).
std::vector<Chain> solid_Chains() {
    std::vector<Chain> chains;
    const std::string output_line = "GEOM = 1  DISP = 1  STRESS = 1";
    const std::string with_supports = "GEOM = 1  DISP = 1  STRESS = 1  SUPPORT_FORCE = 1";
    for (const char* kind : {"hexa8", "hexa8eas9", "hexa20", "tetra10", "penta"}) {
        const std::string model =
            replaced(data(std::string("thermal_") + kind + ".dat"), output_line, with_supports);
        for (const char* type : {"STA_GEO_LIN", "STA_GEO_NONLIN"}) {
            const std::string held =
                std::string(kUnitCurve) + "LD-COM 5\n  TYPE = BC-DIRICHLET 1\n\n" + analysis_Block(5, type, 5);
            chains.push_back({std::string("heated, then held: ") + kind + ", " + type,
                              with_Problem(model, held, "PC-ANALYSIS 1, PC-ANALYSIS 5"),
                              with_Problem(model, held, "PC-ANALYSIS 5"), false, true});
        }
    }
    const std::string cantilever = replaced(data("cantilever_hexa8.dat"), output_line, with_supports);
    const std::string heat = "LD-ELEM 7\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 1\n  NODE = 1 LAYER = 1 VAL = 100.0\n\n"
                             "LD-COM 5\n  TYPE = LD-ELEM 7 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n" +
                             analysis_Block(5, "STA_GEO_LIN", 5);
    // The model without its own analysis block, which stands before the problem.
    const std::string model = cantilever.substr(0, cantilever.find("PC-ANALYSIS 1")) + "PC-PROBLEM\n";
    for (const char* type : {"STA_GEO_LIN", "STA_GEO_NONLIN"}) {
        const std::string blocks = heat + kUnitCurve + analysis_Block(1, type, 1);
        chains.push_back({std::string("hexa8 cantilever heated, then tip forces: ") + type,
                          with_Problem(model, blocks, "PC-ANALYSIS 5, PC-ANALYSIS 1"),
                          with_Problem(model, blocks, "PC-ANALYSIS 1"), false, false});
    }
    return chains;
}

}  // namespace

// Each analysis of a chain writes what it writes alone: the element loads
// of a load case leave their elements when its analysis ends. Hand values
// where the analysis alone has nothing to carry: zero stresses and support
// forces (the body held, no load).
TEST(LoadCaseRelease, EveryAnalysisOfAChainEqualsTheAnalysisAlone) {
    std::vector<Chain> chains = solid_Chains();
    // A membrane under a follower pressure, then its eigenfrequencies with no
    // load: the pressure's load stiffness leaves the linear stiffness.
    chains.push_back({"membrane pressure, then eigenfrequencies",
                      membrane(-0.5, 1.0, std::string(kPressureNonlinear) + kEigen, "PC-ANALYSIS 1, PC-ANALYSIS 2"),
                      membrane(-0.5, 1.0, std::string(kPressureNonlinear) + kEigen, "PC-ANALYSIS 2"), true, false});
    for (const Chain& c : chains) {
        SCOPED_TRACE(c.name);
        const RunResult chain = run_olvex_on(c.chain);
        const RunResult alone = run_olvex_on(c.alone);
        ASSERT_EQ(chain.exit_status, 0) << chain.out_err;
        ASSERT_EQ(alone.exit_status, 0) << alone.out_err;
        const GidResults chain_res = GidResults::parse(chain.file("out.post.res"));
        const GidResults alone_res = GidResults::parse(alone.file("out.post.res"));
        const size_t count = alone_res.all().size();
        ASSERT_GT(chain_res.all().size(), count);
        expect_Same_Blocks(last_Blocks(chain_res, count), all_Blocks(alone_res), c.name);
        if (c.eigenvalues) {
            const std::vector<double> a = alone.final_eigenvalues(), b = chain.final_eigenvalues();
            ASSERT_EQ(a.size(), 4u);
            ASSERT_EQ(b.size(), a.size());
            for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(b[k], a[k], 1e-9 * a[k]) << "eigenvalue " << k + 1;
        }
        if (c.zero_state) {
            for (const char* name : {"Sig X", "Sig Y", "Sig Z", "von Mises"})
                for (const std::vector<double>& row : chain_res.last(name).rows)
                    EXPECT_NEAR(row[0], 0.0, 1e-12) << name;
            for (const auto& node : chain_res.last("Support Force").nodes)
                for (double f : node.second) EXPECT_NEAR(f, 0.0, 1e-12) << "node " << node.first;
        }
    }
}

// A free hexa8 bar 2 x 1 x 1 on rollers (E 1000, nu 0.25, alpha 1e-5):
// LD-ELEM 2 heats it by +100 in LD-COM 1, LD-ELEM 3 by -40 in LD-COM 2, in
// one linear statics of both cases. Each case writes what it writes alone,
// u_x(x = 2) = alpha T L (0.002 and -0.0008); held in x at x = 2 too, each
// carries "Sig X" = -E alpha T (-1.0 and +0.4). No load case gives a node
// two temperatures, so nothing warns.
TEST(LoadCaseRelease, TwoTemperatureCasesEachKeepTheirOwnTemperatures) {
    const std::string base = replaced(data("thermal_hexa8.dat"), "GEOM = 1  DISP = 1  STRESS = 1",
                                      "GEOM = 1  DISP = 1  STRESS = 1  SUPPORT_FORCE = 1");
    const std::string cold = "LD-ELEM 3\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 1\n"
                             "  NODE = 1 LAYER = 1 VAL = -40.0\n\n";
    const std::string cases = "LD-COM 1\n  TYPE = LD-ELEM 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
                              "LD-COM 2\n  TYPE = LD-ELEM 3 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n";
    // The tip x = 2 (nodes 9 to 12 of the generated mesh) held in x too.
    const std::string tip_held = "BC-DIRICHLET 3 : SPC-ZERO\n  NODE 9 DISP_X\n  NODE 10 DISP_X\n"
                                 "  NODE 11 DISP_X\n  NODE 12 DISP_X\n\n";
    auto model = [&](const std::string& compcase, bool held) {
        std::string m = replaced(base, "LD-COM 1\n  TYPE = LD-ELEM 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n",
                                 cold + cases);
        m = replaced(m, "  COMPCASE = LD-COM 1\n", "  COMPCASE = " + compcase + "\n");
        if (held) {
            m = replaced(m, "LD-ELEM 2\n", tip_held + "LD-ELEM 2\n");
            m = replaced(m, "  TYPE = LD-ELEM 2 FAC = 1.0\n", "  TYPE = LD-ELEM 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 3\n");
            m = replaced(m, "  TYPE = LD-ELEM 3 FAC = 1.0\n", "  TYPE = LD-ELEM 3 FAC = 1.0\n  TYPE = BC-DIRICHLET 3\n");
        }
        return m;
    };
    const double temperature[2] = {100.0, -40.0};
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held in x" : "free");
        const RunResult both = run_olvex_on(model("LD-COM 1, 2", held));
        ASSERT_EQ(both.exit_status, 0) << both.out_err;
        EXPECT_EQ(both.out_log.find("Multiple temperature loads"), std::string::npos);
        const GidResults both_res = GidResults::parse(both.file("out.post.res"));
        for (int k = 0; k < 2; ++k) {
            const std::string name = "LD-COM " + std::to_string(k + 1);
            const RunResult alone = run_olvex_on(model(name, held));
            ASSERT_EQ(alone.exit_status, 0) << alone.out_err;
            const GidResults alone_res = GidResults::parse(alone.file("out.post.res"));
            expect_Same_Blocks(step_Blocks(both_res, k), all_Blocks(alone_res), name);
            const double alpha_T = 1e-5 * temperature[k];
            for (const GidResult* block : step_Blocks(both_res, k)) {
                if (!held && block->name == "Displacement") {
                    for (int node : {9, 10, 11, 12}) EXPECT_NEAR(block->node(node)[0], 2.0 * alpha_T, 1e-12) << name;
                }
                if (held && block->name == "Sig X") {
                    for (const std::vector<double>& row : block->rows)
                        EXPECT_NEAR(row[0], -1000.0 * alpha_T, 1e-10) << name;
                }
            }
        }
    }
}

// The membrane under a pressure ramped to -0.5 and to -1.0 over 0.02 s, in
// the linear integrators: a linear system answers in proportion to its load,
// so the centre moves twice as far at every step of the second run.
TEST(LoadCaseRelease, LinearIntegratorsAnswerInProportionToTheMembranePressure) {
    for (const char* algorithm : {"NEWMARK_LIN  BETA = 0.25  GAMMA = 0.5",
                                  "GENALPHA_LIN  BETA = 0.36  GAMMA = 0.7  ALPHA_M = 0.2  ALPHA_F = 0.4"}) {
        SCOPED_TRACE(algorithm);
        const std::string analysis = std::string("PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n") +
                                     "  STARTTIME = 0.0  ENDTIME = 0.05  TIMESTEP = 0.001\n  ALGORITHM = " +
                                     algorithm + "\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 2\n"
                                                 "  DOMAIN = EL-DOMAIN 1\n\n";
        std::vector<std::vector<double>> centre(2);
        for (int k = 0; k < 2; ++k) {
            const RunResult run = run_olvex_on(membrane(k == 0 ? -0.5 : -1.0, 0.02, analysis, "PC-ANALYSIS 1"));
            ASSERT_EQ(run.exit_status, 0) << run.out_err;
            const GidResults res = GidResults::parse(run.file("out.post.res"));
            for (const GidResult* step : res.named("Displacement"))
                centre[k].push_back(step->node(kMembraneCentre)[2]);
        }
        ASSERT_EQ(centre[0].size(), centre[1].size());
        ASSERT_GE(centre[0].size(), 50u);
        EXPECT_LT(centre[0].back(), -1e-3);  // it moves, down
        for (size_t s = 0; s < centre[0].size(); ++s)
            EXPECT_NEAR(centre[1][s], 2.0 * centre[0][s], 1e-9 * std::fabs(centre[1].back())) << "step " << s;
    }
}
