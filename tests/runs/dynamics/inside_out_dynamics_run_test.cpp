// The nonlinear time integrators accept no state that turns an element
// inside out: after every step they test it as nonlinear statics does and
// end the run naming the element, the step and the analysis. They build
// their matrices from the elements' linear stiffness, so a material that
// has none is refused with a line naming the element, its material and the
// analysis.

#include "runs/elements/Shell8RunModels.h"
#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;

namespace {

const double kPi = 3.14159265358979323846;

struct Integrator {
    const char* name;
    const char* fields;
};

const Integrator kIntegrators[] = {
    {"NEWMARK_NLN", "  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n"},
    {"GENALPHA_NLN", "  ALGORITHM = GENALPHA_NLN\n  BETA = 0.3025  GAMMA = 0.6  ALPHA_M = 0.0  ALPHA_F = 0.1\n"},
    {"CENTRALDIFFERENCES_NLN", "  ALGORITHM = CENTRALDIFFERENCES_NLN\n"},
};

// Four steps of 0.01 with the integrator.
std::string dynamics(const Integrator& integrator) {
    return std::string("PC-SOLVER 1 : SANDIA_LDL\n\nPC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n"
                       "  STARTTIME = 0.0  ENDTIME = 0.035  TIMESTEP = 0.01\n") +
           integrator.fields +
           "  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-8\n"
           "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n"
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

// The unit cube of 2 x 2 x 2 hexahedra, or of 48 tetrahedra (six per
// hexahedron, along its diagonal), of `material` (E = 1000, nu = 0.3, density
// 1e4, heavy enough that a step of 0.01 is below the stable limit of central
// differences; with density 1 the limit is 0.0062 and that step is refused
// before the first step):
// its bottom face held, its top face prescribed to u_z = -1.5, through the
// bottom, from the first step on.
std::string cube(bool tetrahedra, const std::string& material) {
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n"
      << "EL-MAT 1 : " << material << "\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0e4\n\n"
      << (tetrahedra ? "EL-PROP 1 : SOLIDTETRA1\n  INT_TYPE_TETRA = FULL\n  MAT = EL-MAT 1\n\n"
                     : "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n\n")
      << "EL-PART 1 NAME = cube\n\nND-COOR\n";
    auto id = [](int i, int j, int k) { return 9 * k + 3 * j + i + 1; };
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                s << "  NODE " << id(i, j, k) << " X " << 0.5 * i << " Y " << 0.5 * j << " Z " << 0.5 * k << "\n";
    s << "\nEL-TOP 1\n";
    int element = 0;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                if (!tetrahedra) {
                    s << "  NEL " << ++element << " 1 1 " << id(i, j, k) << " " << id(i + 1, j, k) << " "
                      << id(i + 1, j + 1, k) << " " << id(i, j + 1, k) << " " << id(i, j, k + 1) << " "
                      << id(i + 1, j, k + 1) << " " << id(i + 1, j + 1, k + 1) << " " << id(i, j + 1, k + 1)
                      << "\n";
                    continue;
                }
                // Corner (0, 0, 0) to corner (1, 1, 1) through one edge and
                // one face diagonal per axis order; an odd order swaps two
                // nodes so that every volume is positive.
                const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {1, 0, 2}, {0, 2, 1}, {2, 1, 0}};
                for (int o = 0; o < 6; ++o) {
                    int at[3] = {i, j, k};
                    std::vector<int> nodes = {id(at[0], at[1], at[2])};
                    for (int step = 0; step < 2; ++step) {
                        ++at[orders[o][step]];
                        nodes.push_back(id(at[0], at[1], at[2]));
                    }
                    nodes.push_back(id(i + 1, j + 1, k + 1));
                    if (o >= 3) std::swap(nodes[1], nodes[2]);
                    s << "  NEL " << ++element << " 1 1";
                    for (int n : nodes) s << " " << n;
                    s << "\n";
                }
            }
    s << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int n = 1; n <= 9; ++n) s << "  NODE " << n << " DISP_X DISP_Y DISP_Z\n";
    s << "\nBC-DIRICHLET 2 : SPC-NONZERO\n";
    for (int n = 19; n <= 27; ++n) s << "  NODE " << n << " DISP_Z = -1.5\n";
    s << "\nLD-COM 1\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n";
    return s.str();
}

// The strip of the nonlinear statics check (L = 12, b = 1, t = 0.1,
// here E = 1.2e4, nu = 0, density 1e4, 16 x 1 SHELL8 elements, clamped at x = 0),
// its tip directors prescribed turned by 180 degrees about -y from the first
// step on: the director t / 2 (0, 0, 1) becomes t / 2 (-sin pi, 0, cos pi).
std::string strip_Folded() {
    const int nx = 16;
    // Soft and heavy enough that a step of 0.01 is below the stable limit of
    // central differences (with E = 1.2e6 the limit is about 0.005, and that
    // step is refused before the first step).
    shell8_run::ShellInput m = shell8_run::clamped_Strip(nx, 12.0, 1.2e4, 0.1);
    m.rho = 1.0e4;
    const std::map<int, double> folded = {
        {shell8_run::DIR_X_, -0.05 * std::sin(kPi)}, {shell8_run::DIR_Y_, 0.0}, {shell8_run::DIR_Z_, 0.05 * (std::cos(kPi) - 1.0)}};
    m.prescribed[nx + 1] = folded;
    m.prescribed[2 * nx + 2] = folded;
    return m.model();
}

}  // namespace

TEST(InsideOutDynamicsRun, EveryNonlinearIntegratorRefusesAStateTurnedInsideOut) {
    struct Model {
        const char* name;
        std::string input;
        std::string element_line;  // what the line naming the element says after its number
        // The highest eigenfrequency of the model's K and M with its supports
        // (prescribed values held), from a dense generalized eigen solve of
        // the assembled matrices (LAPACK dsygv, run once): the estimate of
        // central differences must lie above it (up to its 6 written digits), by at most
        // a per cent.
        double omega_max;
    };
    const Model models[] = {
        {"hexahedra pushed through the bottom", cube(false, "LIN_ELAST_ISOTROPIC"), " (solid) is turned inside out",
         3.214157761},
        {"tetrahedra pushed through the bottom", cube(true, "LIN_ELAST_ISOTROPIC"), " (solid) is turned inside out",
         4.513366984},
        {"strip folded at its tip", strip_Folded(), " (SHELL8) is turned inside out", 38.20521267},
    };
    for (const Model& m : models)
        for (const Integrator& integrator : kIntegrators) {
            SCOPED_TRACE(std::string(m.name) + ", " + integrator.name);
            const RunResult run = olvex_test::run_olvex_on(m.input + dynamics(integrator));
            EXPECT_EQ(run.exit_status, 255) << run.out_err;
            const std::vector<std::string> err = run.err_messages();
            ASSERT_EQ(err.size(), 4u) << run.out_err;
            EXPECT_EQ(err[0], "Error in AnalysisDynamicBasis::solve4NextTimestep:");
            // Which element turns first depends on the integrator's path.
            EXPECT_EQ(err[1].rfind("Element ", 0), 0u) << err[1];
            EXPECT_NE(err[1].find(m.element_line), std::string::npos) << err[1];
            // The prescribed values act in full from the first step on.
            EXPECT_EQ(err[2], "The state accepted in time step 1 (t = 0.01) of PC-ANALYSIS 1 (" +
                                  std::string(integrator.name) + ") is no admissible deformation.");
            EXPECT_EQ(err[3], "Time step 1 (t = 0.01) is not written. Exit!");
            EXPECT_FALSE(olvex_test::GidResults::parse(run.file("out.post.res")).has("Displacement"));
            if (std::string(integrator.name) != "CENTRALDIFFERENCES_NLN") continue;
            // The bounds of omega_max hold it, and the Lanczos estimate lies
            // within 1 % of it.
            double lower = 0.0, upper = 0.0, estimate = 0.0;
            for (const std::string& line : run.log_messages()) {
                if (line.rfind("Stable time step of central differences: ", 0) != 0) continue;
                auto number_After = [&line](const std::string& text) {
                    const size_t at = line.find(text);
                    return at == std::string::npos ? 0.0 : std::stod(line.substr(at + text.size()));
                };
                lower = number_After("(omega_max at least ");
                upper = number_After(" and at most ");
                estimate = number_After(" Lanczos steps estimate it as ");
            }
            EXPECT_LE(lower, m.omega_max * (1.0 + 1e-5)) << run.out_log;  // 6 digits written
            EXPECT_GE(upper, m.omega_max * (1.0 - 1e-5)) << run.out_log;
            EXPECT_NEAR(estimate, m.omega_max, 0.01 * m.omega_max) << run.out_log;
        }
}

// A St. Venant-Kirchhoff cube: the element refuses its linear stiffness, and
// the line after its own names the element, the material and the analysis.
TEST(InsideOutDynamicsRun, NonlinearMaterialIsRefusedNamingElementMaterialAndAnalysis) {
    const std::string model = cube(false, "ST_VENANT_KIRCHHOFF_ISOTROPIC");
    const std::string element_line = std::to_string(
        std::count(model.begin(), model.begin() + static_cast<long>(model.find("  NEL 1 ")), '\n') + 1);
    for (const Integrator& integrator : kIntegrators) {
        SCOPED_TRACE(integrator.name);
        const RunResult run = olvex_test::run_olvex_on(model + dynamics(integrator));
        EXPECT_EQ(run.exit_status, 255) << run.out_err;
        EXPECT_EQ(run.err_messages(),
                  (std::vector<std::string>{
                      "Error in ElementSolidHexa1::calc_Geo_Lin_Stiff:",
                      "The selected material is not suitable for a linear analysis.",
                      "Element 1 (SOLIDHEXA1, EL-TOP 1, model.dat line " + element_line +
                          ") has the material EL-MAT 1 (model.dat line 4), of type ST_VENANT_KIRCHHOFF_ISOTROPIC, "
                          "which is not linear: PC-ANALYSIS 1 (" +
                          std::string(integrator.name) +
                          ") builds its stiffness, mass and damping matrices from the elements' linear stiffness, "
                          "and the integrators take linear materials only (such as LIN_ELAST_ISOTROPIC). Exit!"}));
    }
}
