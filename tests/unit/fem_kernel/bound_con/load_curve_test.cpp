// Load curves: interpolation, the 1e-6 tolerance at table times, the exact
// ends, and the table checks.

#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/LoadCurveDiscrete.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

// The 1e-6 tolerance works only just above a table time: 1.0000005 takes the table value 10.0,
// where plain interpolation would give 9.999995, while 0.9999995 is interpolated and does give
// 9.999995. The 1e-12 bound is tight enough to tell the two apart.
TEST(LoadCurveDiscrete, InterpolatesInsideTheTable) {
    LoadCurveDiscrete curve(3, {0.0, 1.0, 2.0}, {0.0, 10.0, 0.0});
    const struct {
        double t, factor;
    } cases[] = {{0.0, 0.0}, {0.5, 5.0}, {1.0, 10.0}, {1.5, 5.0}, {2.0, 0.0},
                 {0.25, 2.5}, {1.0000005, 10.0}, {0.9999995, 9.999995}};
    for (const auto& c : cases) EXPECT_NEAR(curve.calc_Factor(c.t), c.factor, 1e-12) << c.t;
}

// At the doubled time 1.0 the value before the jump counts. Past it, interpolation starts from the
// second entry, so 1.5 lies between 5.0 and 5.0.
TEST(LoadCurveDiscrete, AJumpTakesTheFirstOfTwoEqualTimes) {
    LoadCurveDiscrete curve(1, {0.0, 1.0, 1.0, 2.0}, {0.0, 1.0, 5.0, 5.0});
    EXPECT_DOUBLE_EQ(curve.calc_Factor(1.0), 1.0);
    EXPECT_DOUBLE_EQ(curve.calc_Factor(1.5), 5.0);
    EXPECT_DOUBLE_EQ(curve.calc_Factor(0.5), 0.5);
}

// A constant curve has no time range, so even a negative time is accepted.
TEST(LoadCurveConst, SameValueAtEveryTime) {
    LoadCurveConst curve(0, 1.5);
    for (double t : {-3.0, 0.0, 1e9}) EXPECT_EQ(curve.calc_Factor(t), 1.5);
}

// Both times miss the table by less than 1e-6 and are still refused, so the tolerance does not
// widen the ends. The message prints six decimals, which is why it shows 2.000000 and -0.000000.
TEST(LoadCurveDiscreteDeathTest, TimeOutsideTheTableEndsTheRun) {
    OLVEX_EXPECT_FATAL(LoadCurveDiscrete(3, {0.0, 1.0, 2.0}, {0.0, 10.0, 0.0}).calc_Factor(2.0000001),
                       "Error in 'LoadCurve::compute_Factor'(.|\n)*"
                       "For curve with ID 3 requested time 2.000000 not specified!");
    OLVEX_EXPECT_FATAL(LoadCurveDiscrete(3, {0.0, 1.0, 2.0}, {0.0, 10.0, 0.0}).calc_Factor(-1e-9),
                       "For curve with ID 3 requested time -0.000000 not specified!");
}

TEST(LoadCurveDiscreteDeathTest, BadTablesAreRefused) {
    OLVEX_EXPECT_FATAL(LoadCurveDiscrete(4, {0.0}, {1.0}),
                       "Curve with ID 4: A load curve with less than 2 value pairs defined");
    OLVEX_EXPECT_FATAL(LoadCurveDiscrete(4, {}, {}), "less than 2 value pairs");
    OLVEX_EXPECT_FATAL(LoadCurveDiscrete(5, {0.0, 2.0, 1.0}, {0.0, 1.0, 2.0}),
                       "Curve with ID 5 does not have time values in ascending order");
    OLVEX_EXPECT_FATAL(LoadCurveDiscrete(6, {0.0, 1.0, 2.0}, {0.0, 1.0}),
                       "Curve with ID 6: the number of time values \\(3\\) and of factors \\(2\\) differ");
}

TEST(LoadCurveDiscrete, SmallFallBackIsAccepted) {
    LoadCurveDiscrete curve(7, {0.0, 1.0, 1.0 - 5e-7, 2.0}, {0.0, 1.0, 1.0, 3.0});
    EXPECT_NEAR(curve.calc_Factor(1.5), 1.0 + 2.0 * (1.5 - (1.0 - 5e-7)) / (2.0 - (1.0 - 5e-7)), 1e-14);
}
