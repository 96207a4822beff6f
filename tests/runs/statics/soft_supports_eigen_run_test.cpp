// Whole-program runs of the eigenfrequency analysis on a model whose lowest
// modes lie far below the rest: a thick plate of 20-node hexahedra on soft
// springs, against CalculiX run once on the identical model.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;

namespace {

std::string data(const std::string& name) { return olvex_test::read_file(olvex_test::test_data("data/eigen/" + name)); }

// The frequency column of the table "Results of eigenfrequency analysis".
std::vector<double> logged_Frequencies(const RunResult& run) {
    std::vector<double> frequencies;
    const std::vector<std::string> log = run.log_messages();
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i] == "  Number |   Eigenfrequency    |      Eigenvalue   ")
            for (std::size_t k = i + 2; k < log.size(); ++k) {
                int number = 0;
                double f = 0.0, lambda = 0.0;
                if (std::sscanf(log[k].c_str(), "%d %lf %lf", &number, &f, &lambda) != 3) break;
                frequencies.push_back(f);
            }
    return frequencies;
}

struct Mode {
    double eigenvalue, frequency;
};

// The rows "mode eigenvalue frequency" of a CalculiX results file (lines
// starting with '#' are its notes).
std::vector<Mode> ccx_Modes(const std::string& text) {
    std::vector<Mode> modes;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        int number = 0;
        Mode m{};
        if (std::sscanf(line.c_str(), "%d %lf %lf", &number, &m.eigenvalue, &m.frequency) == 3) modes.push_back(m);
    }
    return modes;
}

// A steel plate 10 x 10 x 1 of 10 x 10 x 2 twenty-node hexahedra on twelve
// massless springs (x, y, z at the four bottom corners): six rigid-body modes
// at 0.18 - 0.31 Hz, plate modes from 31.8 Hz on, the 7th eigenvalue 1.04e4
// times the 6th. The first projection of the subspace iteration is not
// positive definite in rounding; solved again on M-orthonormal vectors the
// run ends with 0 and every frequency agrees with CalculiX's C3D20 (the same
// 27 Gauss points, consistent mass, SPRING1 elements for the trusses).
// The table prints 7 digits: 1.6e-7 of a value at most, well inside 1e-6.
TEST(SoftSupportsEigenRun, PlateOnSoftSpringsEndsWithTheFrequenciesOfCalculix) {
    const std::vector<Mode> ccx = ccx_Modes(data("spring_plate_c3d20.ccx_results.txt"));
    ASSERT_EQ(ccx.size(), 12u);
    EXPECT_GT(ccx[6].eigenvalue / ccx[5].eigenvalue, 1e4);  // the model is what it claims to be

    const RunResult run = olvex_test::run_olvex_on(data("spring_plate_hexa20.dat"));
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    EXPECT_NE(run.out_err.find("Subspace Iteration Eigenvalue Solver: the projected problem of iteration 1 is solved "
                               "again with the iteration vectors made M-orthonormal (the same subspace)."),
              std::string::npos)
        << run.out_err;
    EXPECT_NE(run.out_err.find("Subspace Iteration Eigenvalue Solver: the projected problem of iteration 1 is solved."),
              std::string::npos)
        << run.out_err;
    EXPECT_EQ(run.out_err.find("Error in AnalysisEigenvalue"), std::string::npos) << run.out_err;
    EXPECT_NE(run.out_log.find("Convergence reached after"), std::string::npos);

    const std::vector<double> olvex = logged_Frequencies(run);
    ASSERT_EQ(olvex.size(), ccx.size()) << run.out_log;
    for (std::size_t k = 0; k < ccx.size(); ++k)
        EXPECT_NEAR(olvex[k], ccx[k].frequency, 1e-6 * ccx[k].frequency) << "mode " << k + 1;
}

}  // namespace
