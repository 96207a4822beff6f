// Whole-program runs of the central-difference integrators near their stable
// limit on chains of TRUSS1 bars along x (y and z held everywhere, node 1
// held in x): a uniform chain, whose highest frequencies form a dense
// cluster, its twin in mm/N/s, and chains with one odd element, whose
// highest mode is isolated. Every step above the true limit must be refused
// before the first step or by the energy watch while the motion is still
// small, naming the time step; every step just below it runs.
//
// The true limits come from a dense eigen solve of the same consistent
// matrices (numpy, run once: data/dynamics/chain_true_limits.py): K and M of
// the chain from the element matrices EA/L [1 -1; -1 1] and rho A L / 6
// [2 1; 1 2], node 1 removed, M = L L^T, the highest eigenvalue of
// L^-1 K L^-T (numpy.linalg.eigvalsh). The uniform
// chain agrees with its closed form 2 sqrt(3) c / h (c = sqrt(E / rho)) to
// 3e-5; its two highest eigenvalues lie 0.99963 apart.

#include "unit/control/dynamic/DynamicsFixtures.h"
#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;

namespace {

// A chain of `elements` TRUSS1 bars of length L, modulus E, area A and
// density rho; element `odd` (1-based; 0: none) has E * odd_stiffness and
// L * odd_length. A force F at the free end, switched on over the first
// step (0 at t = 0, F from t = dt on).
struct Chain {
    int elements = 200;
    double E = 2e4, A = 0.5, rho = 3.0, L = 1.0, F = 0.01;
    int odd = 0;
    double odd_stiffness = 1.0, odd_length = 1.0;
    std::string analysis;  // the analysis fields after SOLVER

    std::string input(double dt) const {
        std::ostringstream s;
        s.precision(17);
        s << "PC-OUT 1 : GID\n  GEOM = 0  DISP = 1  PREC = 16\n\n"
          << "PC-SOLVER 1 : CROUT_SKYLINE\n\n"
          << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = " << E << "  NUE = 0.0  DENS = " << rho << "\n\n"
          << "EL-PROP 1 : TRUSS1\n  AREA = " << A << "  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n";
        if (odd > 0)
            s << "EL-MAT 2 : LIN_ELAST_ISOTROPIC\n  EMOD = " << E * odd_stiffness << "  NUE = 0.0  DENS = " << rho
              << "\n\n"
              << "EL-PROP 2 : TRUSS1\n  AREA = " << A << "  SIG11 = 0.0\n  MAT = EL-MAT 2\n  LAGRANGE = TOTAL\n\n";
        s << "EL-PART 1 NAME = chain\n\nND-COOR\n";
        double x = 0.0;
        for (int i = 1; i <= elements + 1; ++i) {
            s << "  NODE " << i << " X " << x << " Y 0.0 Z 0.0\n";
            x += i == odd ? L * odd_length : L;
        }
        s << "\nEL-TOP 1\n";
        for (int e = 1; e <= elements; ++e) s << "  NEL " << e << " 1 " << (e == odd ? 2 : 1) << " " << e << " " << e + 1 << "\n";
        s << "\nBC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n";
        for (int i = 2; i <= elements + 1; ++i) s << "  NODE " << i << " DISP_Y DISP_Z\n";
        s << "\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = " << dt
          << " VAL = 1.0\n  TIME = 1e6 VAL = 1.0\n\n"
          << "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE " << elements + 1
          << " D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = " << F << "\n\n"
          << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
          << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
          << "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n" << analysis
          << "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n"
          << "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
        return s.str();
    }
};

// The analysis fields of `steps` steps of dt.
std::string fields(const std::string& algorithm, double dt, int steps, const std::string& extra = "") {
    char text[256];
    std::snprintf(text, sizeof text, "  ENDTIME = %.17g  TIMESTEP = %.17g\n  ALGORITHM = %s\n", (steps - 0.5) * dt,
                  dt, algorithm.c_str());
    return text + extra;
}

// The largest |u_x| of every written displacement, and the number of result
// blocks.
struct Written {
    size_t blocks = 0;
    double largest = 0.0;
};

Written written(const std::string& res) {
    Written out;
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(res);
    for (const olvex_test::GidResult* block : gid.named("Displacement")) {
        ++out.blocks;
        for (const auto& node : block->nodes)
            if (!node.second.empty()) out.largest = std::max(out.largest, std::fabs(node.second[0]));
    }
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// FNV-1a over a file's bytes.
std::uint64_t fnv(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
    return h;
}

const char* const kDamping = "  DAMPING = 1  A1 = 0.1  A2 = 1e-5\n";

}  // namespace

// The uniform chain (true omega_max = 282.83616994917980, limit
// 0.0070712313787849746) and its mm/N/s twin (200 bars of 5000 mm, E =
// 210000 N/mm^2, A = 100 mm^2, rho = 7.85e-9 t/mm^3, F = 1000 N: omega_max =
// 3583.3183350645531, limit 0.00055814187102189747), 600 steps. The true
// peak of the end displacement is twice the static one, 2 F n L / (E A): 4e-4
// and 2 * 1000 * 1e6 / 2.1e7 = 95.2. At 1.001 and 1.003 times the limit
// every integrator ends with 255 naming the time step, before the first
// step or before any written displacement exceeds ten times the peak. At
// 0.999 times the limit all run to their end; the linear integrator's result
// file is byte for byte the one of the build before the watch and the new
// estimate (its FNV-1a hash stored here, from a run of that build).
TEST(CentralStableStep, ChainsAboveTheirTrueLimitAreRefusedNamingTheTimeStep) {
    struct Model {
        const char* name;
        Chain chain;
        double limit, peak;
        std::uint64_t below_lin, below_damped;  // hashes of the 0.999 results of the build before
    };
    Chain mm;
    mm.E = 210000.0;
    mm.A = 100.0;
    mm.rho = 7.85e-9;
    mm.L = 5000.0;
    mm.F = 1000.0;
    const Model models[] = {
        {"uniform", Chain{}, 0.0070712313787849746, 4e-4, 0xdf37de5a2873d7dbull, 0x1a42d6eed569bbf5ull},
        {"mm/N/s", mm, 0.00055814187102189747, 2.0 * 1000.0 * 200.0 * 5000.0 / (210000.0 * 100.0),
         0xc190fee3d1c5acd5ull, 0xc7e10364f5f32ee5ull},
    };
    const char* const algorithms[] = {"CENTRALDIFFERENCES_LIN", "CENTRALDIFFERENCES_LIN damped",
                                      "CENTRALDIFFERENCES_NLN"};
    for (const Model& model : models) {
        for (const std::string algorithm : algorithms) {
            const bool damped = contains(algorithm, "damped");
            const std::string name = algorithm.substr(0, algorithm.find(' '));
            for (const double share : {1.001, 1.003, 0.999}) {
                const double dt = share * model.limit;
                Chain c = model.chain;
                c.analysis = fields(name, dt, 600, damped ? kDamping : "");
                const std::string what = std::string(model.name) + " " + algorithm + " at " + std::to_string(share);
                const auto r = run_olvex_on(c.input(dt));
                const Written w = written(r.file("out.post.res"));
                if (share < 1.0) {
                    ASSERT_EQ(r.exit_status, 0) << what << r.out_err;
                    EXPECT_EQ(w.blocks, 600u) << what;
                    EXPECT_TRUE(contains(r.out_err, "is close to the stable limit")) << what << r.out_err;
                    const std::uint64_t before = damped ? model.below_damped : model.below_lin;
                    if (name == "CENTRALDIFFERENCES_LIN") {
                        EXPECT_EQ(fnv(r.file("out.post.res")), before) << what << ": differs from the build before";
                    }
                    continue;
                }
                ASSERT_EQ(r.exit_status, 255) << what;
                const bool before_first = contains(r.out_err, "is above the stable limit");
                const bool watched = contains(r.out_err, "the kinetic plus strain energy") &&
                                     contains(r.out_err, "is above the true stable limit") &&
                                     contains(r.out_err, "TIMESTEP = ");
                EXPECT_TRUE(before_first || watched) << what << r.out_err;
                EXPECT_FALSE(contains(r.out_err, "stiffened")) << what << r.out_err;
                if (before_first) {
                    EXPECT_EQ(w.blocks, 0u) << what;
                }
                EXPECT_LT(w.largest, 10.0 * model.peak) << what;
            }
        }
    }
}

// Chains whose highest mode is isolated: one bar 100 times stiffer (true
// omega_max = 1718.6437348631530; the elements' own bound, 10 * 2 sqrt(3) c
// / h = 2828.4, is 1.65 times too high), one bar 1/100 as long
// (2152.2621028121121; the bound 28284 is 13 times too high), and a single
// held bar (omega^2 = k / m = (EA/L) / (rho A L / 3) = 3 E / (rho L^2) = 2e4,
// omega_max = 141.42135623730950). At 0.999 times the true limit neither
// integrator refuses them; at 1.01 times it both do, before the first step.
TEST(CentralStableStep, IsolatedHighestModesAreNotRefusedJustBelowTheirLimits) {
    struct Model {
        const char* name;
        int elements, odd;
        double stiffness, length, omega;
    };
    const Model models[] = {
        {"one bar 100 times stiffer", 200, 100, 100.0, 1.0, 1718.643734863153},
        {"one bar 1/100 as long", 200, 100, 1.0, 0.01, 2152.2621028121121},
        {"a single held bar", 1, 0, 1.0, 1.0, 141.42135623730950},
    };
    for (const Model& m : models) {
        for (const char* algorithm : {"CENTRALDIFFERENCES_LIN", "CENTRALDIFFERENCES_NLN"}) {
            for (const double share : {0.999, 1.01}) {
                Chain c;
                c.elements = m.elements;
                c.odd = m.odd;
                c.odd_stiffness = m.stiffness;
                c.odd_length = m.length;
                const double dt = share * 2.0 / m.omega;
                c.analysis = fields(algorithm, dt, 100);
                const std::string what = std::string(m.name) + " " + algorithm + " at " + std::to_string(share);
                const auto r = run_olvex_on(c.input(dt));
                if (share < 1.0) {
                    ASSERT_EQ(r.exit_status, 0) << what << r.out_err;
                    EXPECT_EQ(written(r.file("out.post.res")).blocks, 100u) << what;
                } else {
                    ASSERT_EQ(r.exit_status, 255) << what;
                    EXPECT_TRUE(contains(r.out_err, "is above the stable limit")) << what << r.out_err;
                }
            }
        }
    }
}

// The floor of the time step stays, and the line after it tells the step in
// full and the remedy: a stiff steel element in mm/N/s has a stable step of
// about 9.2e-7 s.
TEST(CentralStableStep, AStepBelowTheFloorSaysWhatItIsAndWhatToDo) {
    Chain c;
    c.elements = 1;
    c.analysis = fields("CENTRALDIFFERENCES_LIN", 9.2e-7, 10);
    const auto r = run_olvex_on(c.input(9.2e-7));
    ASSERT_EQ(r.exit_status, 255);
    const std::vector<std::string> err = r.err_messages();
    const std::vector<std::string> expected = {
        "Error in 'AnalysisDynamicCentralDifferences_Lin::AnalysisDynamicCentralDifferences_Lin'",
        "Timestep size 0.000001 zero or nearly zero",
        "TIMESTEP = 9.2e-07 is below the smallest time step 1e-06 (load curves and restart times are told apart to "
        "1e-06): take milliseconds as the time unit, with the other units consistent with it (e.g. mm, ms, kg, "
        "kN: E in kN/mm^2, density in kg/mm^3), so that every time and TIMESTEP is 1,000 times larger."};
    auto first = std::find(err.begin(), err.end(), expected[0]);
    ASSERT_NE(first, err.end()) << r.out_err;
    ASSERT_GE(static_cast<size_t>(err.end() - first), expected.size()) << r.out_err;
    EXPECT_EQ(std::vector<std::string>(first, first + 3), expected);
}
