// Whole runs of the program on input files that hold only PC-OUT blocks: the
// files the writers leave and the messages of refused blocks.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OutputBlockRuns, MeshFileAtReadTimeAndResultFileHeader) {
    // Such a model holds no problem: the run ends after reading (255).
    olvex_test::RunResult geom = olvex_test::run_olvex_on("PC-OUT 1 : GID\n  GEOM = 1\n");
    EXPECT_EQ(geom.exit_status, 255) << geom.out_err;
    EXPECT_TRUE(geom.has_file("out.post.msh"));
    EXPECT_EQ(geom.file("out.post.msh"), "");
    EXPECT_FALSE(geom.has_file("out.post.res"));

    olvex_test::RunResult disp = olvex_test::run_olvex_on("PC-OUT 1 : GID\n  DISP = 1\n");
    EXPECT_EQ(disp.exit_status, 255) << disp.out_err;
    EXPECT_EQ(disp.file("out.post.res").rfind("GiD Post Results File 1.0\n", 0), 0u);
}

TEST(OutputBlockRuns, DuplicateIdsAndRepeatedSwitchesEndTheRunWithTheirMessages) {
    olvex_test::RunResult dup = olvex_test::run_olvex_on("PC-OUT 1 : GID\n  GEOM = 1\n\nPC-OUT 1 : GID\n  DISP = 1\n");
    EXPECT_EQ(dup.exit_status, 255);
    EXPECT_EQ(dup.err_messages(),
              (std::vector<std::string>{"InputOlvex::set_Output, Output object with id 1 already exists!", "Exit!",
                                        "PC-OUT 1 is given twice (model.dat line 1 and model.dat line 4): a block ID "
                                        "names one block only! Exit!"}));

    olvex_test::RunResult twice = olvex_test::run_olvex_on(
        "PC-OUT 2 : GID\n DISP = 1 STRESS = 1\n DISP = 1\n"
        " STRESS = 0 FPN = 1 FPN = 1\n");
    EXPECT_EQ(twice.exit_status, 255);
    EXPECT_EQ(twice.err_messages(),
              (std::vector<std::string>{
                  "Error in InputOlvex::set_Output:", "Optional variable 'DISP' has been defined multiple times!",
                  "Optional variable 'STRESS' has been defined multiple times!",
                  "Optional variable 'FPN' defined multiple times!", "Exit!"}));
}

}  // namespace
