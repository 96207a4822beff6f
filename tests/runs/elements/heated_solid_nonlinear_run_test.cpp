// Heated solids in nonlinear statics carry the thermal strain inside their
// tangent and internal forces: S = C : (E - E_th) with the Green-Lagrange
// strain of the free thermal stretch theta = 1 + lambda alpha T,
// E_th = (theta^2 - 1) / 2 I. A free body stays free of stress at any
// temperature, a held one carries the material law's stress at E_th, and a
// restrained column buckles at its critical temperature. The models were
// written by tests/data/solids_heated/gen_heated.py.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::GidResults;
using olvex_test::RunResult;

namespace {

const char* kComponents[6] = {"Sig X", "Sig Y", "Sig Z", "Tau XY", "Tau YZ", "Tau XZ"};

std::string data(const std::string& name) {
    return olvex_test::read_file(olvex_test::test_data("data/solids_heated/" + name));
}

// The rows (load factor, |traced displacement|) of the load-displacement curve.
std::vector<std::pair<double, double>> curve_Rows(const RunResult& r) {
    std::vector<std::pair<double, double>> rows;
    std::istringstream in(r.file("sta_geo_nonlin_load_disp_curve.dat"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        double lambda = 0.0, u = 0.0;
        if (row >> lambda >> u) rows.emplace_back(lambda, u);
    }
    return rows;
}

}  // namespace

// One table over every solid kind that takes a temperature load: a bar
// 2 x 1 x 1 on rollers heated by T = 100 with alpha = 5e-4 in five steps of
// nonlinear statics (alpha T = 0.01 ... 0.05 at the load factors 0.2 ... 1).
// Free in x, it expands by the stretch theta = 1 + lambda alpha T and
// writes no stress (below 1e-8 E alpha T). Held in x at both ends, with its
// sides free, it is in uniaxial stress: E_xx = 0, so
// S_xx = -E E_th = -E (e + e^2 / 2), e = lambda alpha T, the other stresses
// zero, to 1e-8 of E alpha T.
TEST(HeatedSolidNonlinearRun, FreeBarsStayStressFreeAndHeldBarsCarryTheDocumentedThermalStrain) {
    const double E = 1000.0, alpha = 5e-4, T = 100.0;
    const double scale = E * alpha * T;
    for (const char* kind : {"hexa8", "hexa8eas9", "penta", "pentaeas9", "tetra4", "tetra10"}) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(held ? "held " : "free ") + kind);
            const RunResult run = olvex_test::run_olvex_on(data(std::string(held ? "held_" : "free_") + kind + ".dat"));
            ASSERT_EQ(run.exit_status, 0) << run.out_err;
            EXPECT_EQ(run.out_err, "");
            const std::vector<std::pair<double, double>> rows = curve_Rows(run);
            ASSERT_EQ(rows.size(), 5u);
            const GidResults res = GidResults::parse(run.file("out.post.res"));
            for (int component = 0; component < 6; ++component) {
                const std::vector<const olvex_test::GidResult*> steps = res.named(kComponents[component]);
                ASSERT_EQ(steps.size(), 5u) << kComponents[component];
                for (size_t s = 0; s < steps.size(); ++s) {
                    const double lambda = rows[s].first;
                    EXPECT_NEAR(lambda, 0.2 * static_cast<double>(s + 1), 1e-12);
                    const double e = lambda * alpha * T;
                    const double expected = held && component == 0 ? -E * (e + 0.5 * e * e) : 0.0;
                    ASSERT_FALSE(steps[s]->rows.empty());
                    for (const std::vector<double>& row : steps[s]->rows)
                        EXPECT_NEAR(row[0], expected, 1e-8 * scale)
                            << kComponents[component] << " step " << s + 1 << " lambda " << lambda;
                }
            }
            if (!held) {
                // The free end moves by (theta - 1) times its position:
                // u_x(x = 2) = 2 alpha T at the last step.
                const olvex_test::GidResult& u = res.last("Displacement");
                double largest = 0.0;
                for (const auto& node : u.nodes) largest = std::max(largest, node.second[0]);
                EXPECT_NEAR(largest, 2.0 * alpha * T, 1e-10);
            }
        }
    }
}

// The clamped column 20 x 1 x 1 (every DOF of both end faces held, DISP_Y
// on the face y = 0, so that it bends in the x-z plane only), E 1000,
// alpha 1e-4, heated uniformly to 1.8 T_cr with a lateral force of 1e-3
// (times the load factor) at mid-span, in steps of 0.05 T_cr with steps of
// 0.01 T_cr from 0.9 to 1.1 T_cr. The clamped Euler column buckles where
// E alpha T A = 4 pi^2 E I / L^2, so alpha T_cr = pi^2 h^2 / (3 L^2) =
// pi^2 / 1200 (T_cr = 82.25). The mid-span deflection stays at the order of
// the lateral force below T_cr and grows by orders of magnitude past it: at
// 1.2 T_cr it is more than 100 times that at 0.8 T_cr (the buckled clamped
// column has the amplitude (2 L / pi) sqrt(alpha (T - T_cr)) = 0.52 there),
// and the steepest rise of the written steps (per unit of T) lies between
// 0.95 and 1.05 T_cr. Once buckled the column carries about the critical
// compression: the mean "Sig X" of the two middle cells at 1.8 T_cr is
// within 10 % of -E alpha T_cr = -8.22 (a straight restrained column would
// carry -14.8). For EAS hexahedra and ten-node tetrahedra.
TEST(HeatedSolidNonlinearRun, ClampedColumnBucklesAtItsCriticalTemperature) {
    const double pi = 3.14159265358979323846;
    const double E = 1000.0, L = 20.0, h = 1.0;  // alpha = 1e-4 in the input
    const double alpha_T_cr = pi * pi * h * h / (3.0 * L * L);
    struct Case {
        const char* file;
        int elements_per_cell;
    };
    for (const Case& c : {Case{"column_hexa8eas9.dat", 1}, Case{"column_tetra10.dat", 6}}) {
        SCOPED_TRACE(c.file);
        const RunResult run = olvex_test::run_olvex_on(data(c.file));
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        EXPECT_EQ(run.out_err, "");
        const std::vector<std::pair<double, double>> rows = curve_Rows(run);
        ASSERT_EQ(rows.size(), 52u);
        // T / T_cr of each step: the load factor times 1.8.
        std::vector<double> T(rows.size());
        for (size_t k = 0; k < rows.size(); ++k) T[k] = 1.8 * rows[k].first;
        auto at = [&](double ratio) {
            for (size_t k = 0; k < rows.size(); ++k)
                if (std::fabs(T[k] - ratio) < 1e-9) return rows[k].second;
            ADD_FAILURE() << "no step at " << ratio << " T_cr";
            return 0.0;
        };
        const double w08 = at(0.8), w12 = at(1.2);
        EXPECT_GT(w08, 0.0);
        EXPECT_GT(w12, 100.0 * w08) << "w(0.8 T_cr) = " << w08 << ", w(1.2 T_cr) = " << w12;
        size_t steepest = 1;
        auto slope = [&](size_t k) { return (rows[k].second - rows[k - 1].second) / (T[k] - T[k - 1]); };
        for (size_t k = 1; k < rows.size(); ++k)
            if (slope(k) > slope(steepest)) steepest = k;
        EXPECT_GE(T[steepest - 1], 0.95 - 1e-9) << "steepest rise from " << T[steepest - 1] << " T_cr";
        EXPECT_LE(T[steepest], 1.05 + 1e-9) << "steepest rise to " << T[steepest] << " T_cr";
        // Mean axial stress of the middle cells (x from 9 to 11) at the last step.
        const GidResults res = GidResults::parse(run.file("out.post.res"));
        const olvex_test::GidResult& sigma = res.last("Sig X");
        double sum = 0.0;
        int count = 0;
        for (const auto& e : sigma.elements) {
            const int cell = (e.first - 1) / (2 * c.elements_per_cell);
            if (cell != 9 && cell != 10) continue;
            for (const std::vector<double>& row : e.second) {
                sum += row[0];
                ++count;
            }
        }
        ASSERT_GT(count, 0);
        const double mean = sum / count, critical = -E * alpha_T_cr;
        EXPECT_NEAR(mean, critical, 0.1 * std::fabs(critical)) << "mean Sig X " << mean;
    }
}

// The same columns heated in 36 equal steps of 0.05 T_cr (the load factor
// k / 36 in step k, T = 0.05 k T_cr). A step that jumps past the critical
// temperature lets Newton's method converge to the nearly straight state,
// an equilibrium whose tangent has a negative pivot (the straight clamped
// column above its critical temperature is unstable in its first buckling
// mode): the column either buckles, as in the fine steps (w(1.2 T_cr) >
// 100 w(0.8 T_cr)), or the first converged step at or above the critical
// temperature of the mesh logs a count above 0 and is warned of, naming the
// step, the load factor and the count, while the steps before it log 0.
// That temperature lies between 0.95 and 1.05 T_cr (the steepest rise of
// the fine steps, checked above), so the first unstable step is step 20
// (1.0 T_cr, load factor 0.555556) or step 21 (1.05 T_cr, 0.583333). The
// fine steps of the test above stay without any warning (its out.err is
// empty).
TEST(HeatedSolidNonlinearRun, ClampedColumnInCoarseStepsBucklesOrIsWarnedOfFromItsFirstUnstableStep) {
    const std::string curve_Fine =
        "LD-CURVE 9 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 18.0 VAL = 0.5\n"
        "  TIME = 38.0 VAL = 0.611111111111\n  TIME = 52.0 VAL = 1.0\n";
    const std::string curve_Coarse = "LD-CURVE 9 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 36.0 VAL = 1.0\n";
    for (const char* file : {"column_hexa8eas9.dat", "column_tetra10.dat"}) {
        SCOPED_TRACE(file);
        std::string model = data(file);
        const size_t curve_At = model.find(curve_Fine), steps_At = model.find("NUM_STEP = 52");
        ASSERT_NE(curve_At, std::string::npos);
        ASSERT_NE(steps_At, std::string::npos);
        model.replace(steps_At, 13, "NUM_STEP = 36");
        model.replace(model.find(curve_Fine), curve_Fine.size(), curve_Coarse);
        const RunResult run = olvex_test::run_olvex_on(model);
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        const std::vector<std::pair<double, double>> rows = curve_Rows(run);
        ASSERT_EQ(rows.size(), 36u);
        std::vector<int> counts;
        for (const std::string& m : run.log_messages()) {
            const std::string head = "Negative pivots of the tangent stiffness: ";
            if (m.rfind(head, 0) == 0) counts.push_back(std::stoi(m.substr(head.size())));
        }
        ASSERT_EQ(counts.size(), 36u);
        // w at 0.8 and 1.2 T_cr: steps 16 and 24.
        const bool buckled = rows[23].second > 100.0 * rows[15].second;
        if (buckled) {
            EXPECT_EQ(run.out_err, "");
            continue;
        }
        size_t first = 0;
        while (first < counts.size() && counts[first] == 0) ++first;
        ASSERT_TRUE(first == 19 || first == 20) << "first step with a negative pivot: " << first + 1;
        const std::vector<std::string> err = run.err_messages();
        ASSERT_GE(err.size(), 2u) << run.out_err;
        EXPECT_EQ(err[0], "Warning in AnalysisStaGeoNonLin::evaluate_Time_Step:");
        char place[120];
        std::snprintf(place, sizeof place, "PC-ANALYSIS 1 (STA_GEO_NONLIN), time step %d, load factor %g: ",
                      static_cast<int>(first) + 1, static_cast<double>(first + 1) / 36.0);
        const std::string expected =
            std::string(place) + "the tangent stiffness of the converged state has " +
            std::to_string(counts[first]) + (counts[first] == 1 ? " negative pivot" : " negative pivots") +
            " (0 in the step before): a bifurcation or limit point was passed, and under PATHCONTROL = FORCE this "
            "state is an unstable equilibrium";
        EXPECT_EQ(err[1].rfind(expected, 0), 0u) << err[1];
        EXPECT_NE(err[1].find("Take smaller load steps there, or path following (PATHCONTROL = ARCLENGTH)."),
                  std::string::npos);
        // Later warnings only where the count rises.
        for (size_t k = 2; k + 1 < err.size(); k += 2) {
            int step = 0;
            ASSERT_EQ(std::sscanf(err[k + 1].c_str(), "PC-ANALYSIS 1 (STA_GEO_NONLIN), time step %d", &step), 1);
            EXPECT_GT(counts[static_cast<size_t>(step - 1)], counts[static_cast<size_t>(step - 2)]) << err[k + 1];
        }
    }
}

// A chain: the held EAS bar heated in nonlinear statics (analysis 1), then
// the same bar pulled along z by 0.5 at each node of z = 1 with no heat
// (analysis 2, its own load case). The heat of analysis 1 is released with
// it: analysis 2 writes the displacements and stresses it writes alone.
TEST(HeatedSolidNonlinearRun, UnheatedAnalysisAfterAHeatedOneEqualsItselfAlone) {
    const std::string heated = data("held_hexa8eas9.dat");
    const std::string pulled =
        "LD-NODE 3 TYPE = FORCE\n"
        "  NODE 5 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.5\n  NODE 6 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.5\n"
        "  NODE 7 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.5\n  NODE 8 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.5\n"
        "  NODE 11 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.5\n  NODE 12 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.5\n\n"
        "LD-COM 2\n  TYPE = LD-NODE 3 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
        "PC-ANALYSIS 2 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE  OUTPUT = PC-OUT 1\n"
        "  COMPCASE = LD-COM 2  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 9  NUM_STEP = 5\n"
        "  MAX_ITER_EQUILIBRIUM = 40  EQUILIBRIUM_ACCURACY = 1e-13\n\n";
    const std::string problem = "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    const size_t at = heated.find(problem);
    ASSERT_NE(at, std::string::npos);
    const std::string body = heated.substr(0, at) + pulled;
    const RunResult chain = olvex_test::run_olvex_on(body + "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS 2\n");
    const RunResult alone = olvex_test::run_olvex_on(body + "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 2\n");
    ASSERT_EQ(chain.exit_status, 0) << chain.out_err;
    ASSERT_EQ(alone.exit_status, 0) << alone.out_err;
    const GidResults c = GidResults::parse(chain.file("out.post.res"));
    const GidResults a = GidResults::parse(alone.file("out.post.res"));
    // The chain wrote the five steps of each analysis.
    ASSERT_EQ(c.named("Sig X").size(), 10u);
    ASSERT_EQ(a.named("Sig X").size(), 5u);
    const olvex_test::GidResult& uc = c.last("Displacement");
    const olvex_test::GidResult& ua = a.last("Displacement");
    ASSERT_EQ(uc.nodes.size(), ua.nodes.size());
    double largest = 0.0;
    for (const auto& node : ua.nodes)
        for (double v : node.second) largest = std::max(largest, std::fabs(v));
    ASSERT_GT(largest, 1e-4);
    for (const auto& node : ua.nodes)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(uc.nodes.at(node.first)[k], node.second[k], 1e-10 * largest) << "node " << node.first;
    for (const char* component : kComponents) {
        const auto& sc = c.last(component).rows;
        const auto& sa = a.last(component).rows;
        ASSERT_EQ(sc.size(), sa.size()) << component;
        for (size_t r = 0; r < sa.size(); ++r) EXPECT_NEAR(sc[r][0], sa[r][0], 1e-9) << component << " row " << r;
    }
}
