// Whole runs of the two-element membrane example with the elastoplastic
// material in nonlinear statics: a negative KMOD hardens, and the uniaxial
// response of every load step follows sigma = YIELD_STRESS - KMOD * eps_p;
// a positive KMOD is refused naming the sign convention.

#include "unit/control/formfinding/FormfindingModels.h"

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using olvex_test::RunResult;

const double kE = 1000.0, kNu = 0.3, kYield = 5.0;
const int kSteps = 4;

// The membrane example (1 x 1, thickness 0.1, pulled by 0.5 + 0.5 in x on its
// right edge, so a nominal stress of 10) with the elastoplastic material of
// the given KMOD, loaded in kSteps equal steps of nonlinear statics.
std::string membrane(const std::string& kmod) {
    std::string input =
        olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/membrane/membrane.dat");
    input = olvex_test::replaced_once(input, "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n",
                     "EL-MAT 1 : ELASTOPLASTIC_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
                     "  YIELD_CRITERIA = VON_MISES  YIELD_STRESS = 5.0  KMOD = " + kmod + "\n");
    input = olvex_test::replaced_once(input, "PC-ANALYSIS 1 : STA_GEO_LIN\n",
                     "LD-CURVE 2 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 4.0 VAL = 1.0\n\n"
                     "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  CURVE = LD-CURVE 2  NUM_STEP = 4  PATHCONTROL = FORCE\n"
                     "  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-12\n");
    return input;
}

// Homogeneous uniaxial stretch lambda of a total Lagrangian membrane under
// the nominal stress P: S11 = P / lambda (second Piola-Kirchhoff), and the
// Green-Lagrange strain (lambda^2 - 1) / 2 = S11 / E + eps_p with
// eps_p = max(0, (S11 - sigma_Y) / -KMOD). Also gives S11 and eps_p. The
// left side grows and the right side falls with lambda: bisection.
double stretch(double P, double kmod, double& S11, double& plastic) {
    auto residual = [&](double lambda) {
        S11 = P / lambda;
        plastic = std::max(0.0, (S11 - kYield) / -kmod);
        return 0.5 * (lambda * lambda - 1.0) - S11 / kE - plastic;
    };
    double lo = 1.0, hi = 2.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (residual(mid) > 0.0 ? hi : lo) = mid;
    }
    const double lambda = 0.5 * (lo + hi);
    residual(lambda);
    return lambda;
}

}  // namespace

TEST(ElastoplasticMembraneRun, NegativeKmodHardensAlongTheUniaxialLaw) {
    const double kmod = -100.0;
    const RunResult r = olvex_test::run_olvex_on(membrane("-100.0"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    // The output holds displacements only: one result block per load step.
    const auto u = ff_test::displacement_Steps(r.file("out.post.res"));
    ASSERT_EQ(u.size(), static_cast<size_t>(kSteps)) << r.file("out.post.res").substr(0, 2000);
    int plastic_steps = 0;
    for (int step = 1; step <= kSteps; ++step) {
        SCOPED_TRACE(step);
        // Steps of nominal stress 2.5, 5, 7.5, 10: the first two elastic.
        double S11 = 0.0, plastic = 0.0;
        const double lambda = stretch(10.0 * step / kSteps, kmod, S11, plastic);
        if (plastic > 0.0) ++plastic_steps;
        // Lateral Green-Lagrange strain: elastic -nu S11 / E, plastic -eps_p / 2.
        const double e22 = -kNu * S11 / kE - 0.5 * plastic;
        const double mu = std::sqrt(1.0 + 2.0 * e22);
        const auto& at = u[static_cast<size_t>(step - 1)];
        EXPECT_NEAR(at.at(3)[0], lambda - 1.0, 1e-9);          // right edge
        EXPECT_NEAR(at.at(6)[0], lambda - 1.0, 1e-9);
        EXPECT_NEAR(at.at(2)[0], 0.5 * (lambda - 1.0), 1e-9);  // middle
        EXPECT_NEAR(at.at(4)[1], mu - 1.0, 1e-9);              // top edge
        EXPECT_NEAR(at.at(6)[1], mu - 1.0, 1e-9);
    }
    EXPECT_EQ(plastic_steps, 2);
    // Hardening: at the full load the plastic strain is (S11 - 5) / 100, a
    // stretch of about 1.05 where the elastic material gives 1.01.
    double S11 = 0.0, plastic = 0.0;
    EXPECT_GT(stretch(10.0, kmod, S11, plastic), 1.05);
    EXPECT_NEAR(S11, kYield - kmod * plastic, 1e-12);
}

TEST(ElastoplasticMembraneRun, PositiveKmodIsRefusedNamingTheConvention) {
    const RunResult r = olvex_test::run_olvex_on(membrane("100.0"));
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.err_messages(),
              (std::vector<std::string>{
                  "Error in MatElastoplasticIsotropic: material 1 has invalid constants",
                  "EMOD = 1000, NUE = 0.3, YIELD_STRESS = 5, KMOD = 100",
                  "Required: EMOD > 0, -1 < NUE < 1, YIELD_STRESS > 0 and KMOD <= 0.",
                  "The yield radius is sqrt(2/3) (YIELD_STRESS - KMOD alpha): a negative KMOD hardens, a positive "
                  "KMOD would soften, which is not supported."}))
        << r.out_err;
}

// The plastic law holds in plane stress only: a truss or a solid that takes
// the elastoplastic material is refused where its element is read, naming
// the element, its block, its kind, the property and the material block.
TEST(ElastoplasticRefusal, TrussAndSolidElementsAreRefusedWhenRead) {
    struct Case {
        const char* example;
        const char* kind;
        std::string header;  // the EL-MAT header line of the example
    };
    const Case cases[] = {
        {"truss/truss.dat", "TRUSS1", "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"},
        {"hexa_cantilever/hexa_cantilever.dat", "SOLIDHEXA1", "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"},
        {"tetra_block/tetra_block.dat", "SOLIDTETRA1", "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.example);
        std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/" + c.example);
        input = olvex_test::replaced_once(input, c.header, "EL-MAT 1 : ELASTOPLASTIC_ISOTROPIC\n"
                                                           "  YIELD_CRITERIA = VON_MISES  YIELD_STRESS = 240.0  KMOD = -1000.0\n");
        const RunResult r = olvex_test::run_olvex_on(input);
        EXPECT_EQ(r.exit_status, 255);
        const std::vector<std::string> err = r.err_messages();
        ASSERT_GE(err.size(), 2u) << r.out_err;
        EXPECT_EQ(err[0], "Error in InputOlvex::set_Element:");
        EXPECT_EQ(err[1], std::string("Element 1 (block EL-TOP 1, a ") + c.kind +
                              " element of property EL-PROP 1) takes material EL-MAT 1 : ELASTOPLASTIC_ISOTROPIC, "
                              "whose plastic law holds in plane stress only: it is taken by MEMBRANE1 elements; a " +
                              c.kind + " element needs an elastic material. Exit!");
        // Refused while the model is read: no analysis has started.
        EXPECT_EQ(r.out_log.find("starting Solution of problem"), std::string::npos);
    }
}
