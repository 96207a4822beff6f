// The stable limits of the Newmark-type rules: the largest omega dt for
// which the spectral radius of the undamped amplification matrix stays at
// most 1.

#include "control/analysis/dynamic/StableStep.h"

#include <gtest/gtest.h>

#include <cmath>

// Newmark's rule with BETA < GAMMA/2 (GAMMA >= 1/2): (GAMMA/2 - BETA)^(-1/2),
// the textbook limit (linear acceleration, BETA = 1/6: sqrt(12) = 3.4641);
// the radius of the amplification matrix is 1 just below it and above 1 just
// above it. BETA >= GAMMA/2 >= 1/4 is stable for every step.
TEST(StableStep, NewmarksLimitIsWhereTheAmplificationLeavesTheUnitCircle) {
    struct Case {
        double beta, gamma, limit;
    };
    const Case cases[] = {{1.0 / 6.0, 0.5, std::sqrt(12.0)}, {0.2, 0.6, 1.0 / std::sqrt(0.1)}, {0.0, 0.5, 2.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(critical_Omega_Dt(c.beta, c.gamma, 0.0, 0.0), c.limit, 1e-12 * c.limit) << c.beta;
        EXPECT_LE(amplification_Radius(c.beta, c.gamma, 0.0, 0.0, 0.999 * c.limit), 1.0 + 1e-7) << c.beta;
        EXPECT_GT(amplification_Radius(c.beta, c.gamma, 0.0, 0.0, 1.001 * c.limit), 1.0 + 1e-3) << c.beta;
    }
    EXPECT_TRUE(std::isinf(critical_Omega_Dt(0.25, 0.5, 0.0, 0.0)));
    EXPECT_TRUE(std::isinf(critical_Omega_Dt(0.3025, 0.6, 0.0, 0.0)));
}

// Generalized alpha: BETA = 0.2, GAMMA = 0.6, ALPHA_M = 0.1, ALPHA_F = 0.05
// leaves the unit circle between omega dt = 2.98 (radius 0.9977) and 2.99
// (1.0183), by powers of the amplification matrix in a separate script
// (run once). Chung and Hulbert's choice for a spectral radius of 0.8 at
// infinity (ALPHA_M = 1/3, ALPHA_F = 4/9, GAMMA = 1/2 - ALPHA_M + ALPHA_F,
// BETA = (1 - ALPHA_M + ALPHA_F)^2 / 4) is stable for every step, and tends
// to 0.8 there.
TEST(StableStep, GeneralizedAlphaLimitsFollowTheAmplification) {
    const double limit = critical_Omega_Dt(0.2, 0.6, 0.1, 0.05);
    EXPECT_GT(limit, 2.98);
    EXPECT_LT(limit, 2.99);
    const double am = 1.0 / 3.0, af = 4.0 / 9.0, gamma = 0.5 - am + af, beta = 0.25 * (1.0 - am + af) * (1.0 - am + af);
    EXPECT_TRUE(std::isinf(critical_Omega_Dt(beta, gamma, am, af)));
    EXPECT_NEAR(amplification_Radius(beta, gamma, am, af, 1e6), 0.8, 1e-3);
}
