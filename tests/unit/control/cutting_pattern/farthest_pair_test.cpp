// The support pair of BC_CONFIGURATION 4: the hull scan finds the pair the
// scan over all pairs finds, ties and coinciding points included, also on
// patterns whose rows wave by less than any tolerance would notice.

#include "control/analysis/cutting_pattern/AnalysisCuttingPattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using Points = std::vector<std::array<double, 3>>;

std::pair<size_t, size_t> all_Pairs(const Points& at) {
    double best = 0.0;
    std::pair<size_t, size_t> pair{0, 0};
    for (size_t a = 0; a < at.size(); ++a)
        for (size_t b = 0; b < at.size(); ++b) {
            const double dx = at[a][0] - at[b][0], dy = at[a][1] - at[b][1], dz = at[a][2] - at[b][2];
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d > best) {
                best = d;
                pair = {a, b};
            }
        }
    return pair;
}

// An m x m grid of the unit square, row by row; interior and edge points
// move by up to `wave` (the corners stay).
Points grid(int m, double wave) {
    Points at;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const double x = i / double(m - 1), y = j / double(m - 1);
            at.push_back({x + wave * std::sin(M_PI * y * 37.0) * std::sin(M_PI * x),
                          y + wave * std::sin(M_PI * x * 41.0) * std::sin(M_PI * y), 0.0});
        }
    return at;
}

}  // namespace

TEST(FarthestPair, HullScanFindsThePairOfTheScanOverAllPairs) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Points cloud;
    for (int k = 0; k < 300; ++k) cloud.push_back({unit(random), unit(random), 0.0});
    // A square's two diagonals tie; its corner 2 stands twice (2 and 4).
    const Points square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.5, 0}};
    const Points line = {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, {3, 0, 0}};
    const Points same = {{1, 2, 0}, {1, 2, 0}, {1, 2, 0}};
    for (const Points& at : {cloud, square, line, same, grid(20, 0.0), grid(20, 1e-9), grid(20, 1e-4)})
        EXPECT_EQ(AnalysisCuttingPattern::farthest_Pair_Of(at), all_Pairs(at)) << at.size() << " points";
    EXPECT_EQ(AnalysisCuttingPattern::farthest_Pair_Of(square), std::make_pair(size_t(0), size_t(2)));
    EXPECT_EQ(AnalysisCuttingPattern::farthest_Pair_Of(same), std::make_pair(size_t(0), size_t(0)));
}

// 90,000 points whose rows wave by 1e-9: the corners' diagonal, found from
// the hull's few points (a chain that kept slight right turns scanned them
// all, pair by pair).
TEST(FarthestPair, WavyPatternOfManyNodes) {
    const int m = 300;
    EXPECT_EQ(AnalysisCuttingPattern::farthest_Pair_Of(grid(m, 1e-9)), std::make_pair(size_t(0), size_t(m * m - 1)));
}
