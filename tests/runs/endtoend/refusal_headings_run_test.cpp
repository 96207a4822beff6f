// Refusals that used to end the run with a bare line: each example with one
// edit ends with 255, an "Error in" heading first, the refusal's own text
// word for word, and a line that names the field or block and its value
// (and the input line where the reader knows it).

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using olvex_test::RunResult;
using Lines = std::vector<std::string>;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;

// The regularization example with two truss elements hung on its corner
// node 16: their free node 17 joins the surface set, but no surface element
// gives it a normal.
std::string surface_Node_Without_Normal() {
    std::string s = example("regularization/regularization.dat");
    s = replaced(s, "  NODE 16 X 3.0  Y 3.0  Z 0.0\n",
                 "  NODE 16 X 3.0  Y 3.0  Z 0.0\n  NODE 17 X 4.0  Y 3.0  Z 0.0\n  NODE 18 X 5.0  Y 3.0  Z 0.0\n");
    s = replaced(s, "EL-PART 1 NAME = membrane\n",
                 "EL-PART 1 NAME = membrane\nEL-PART 2 NAME = bar\n"
                 "EL-PROP 2 : TRUSS1\n  MAT = EL-MAT 1\n  AREA = 1.0  SIG11 = 0.0\n  LAGRANGE = TOTAL\n");
    s = replaced(s, "  NEL 9 1 1 11 12 16 15\n",
                 "  NEL 9 1 1 11 12 16 15\n\nEL-TOP 2\n  NEL 10 2 2 16 17\n  NEL 11 2 2 17 18\n");
    s = replaced(s, "NODE 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n",
                 "NODE 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n");
    return replaced(s, "  ELEMENTS = EL-TOP 1\n", "  ELEMENTS = EL-TOP 1, 2\n");
}

struct HeadedRefusal {
    const char* what;
    std::string input;
    Lines lines;  // the error's first lines, in order from the heading on
};

TEST(RefusalHeadings, EachRefusalOpensWithItsHeadingAndNamesItsField) {
    const std::string truss = example("truss/truss.dat");
    const std::string strip = example("optimization/strip.dat");
    const std::string plate = example("nurbs_plate/nurbs_plate.dat");
    const std::string support_v2 = replaced(plate, "DE-SUP 3  1  v = 0  DISP_Z\n", "DE-SUP 3  1  v = 2  DISP_Z\n");
    const int support_line =
        1 + static_cast<int>(std::count(support_v2.begin(),
                                        support_v2.begin() + static_cast<long>(support_v2.find("DE-SUP 3")), '\n'));

    const std::vector<HeadedRefusal> cases = {
        {"a negative MAX_STEP_LENGTH",
         replaced(strip, "MAX_STEP_LENGTH = 0.1", "MAX_STEP_LENGTH = -0.5"),
         {"Error in OptLineSearchBasis::OptLineSearchBasis:",
          "Check of data integrity failed for line search with ID 1",
          "Negative values for 'MAX_STEP_LENGTH' are not allowed!", "OPT-LINE_SEARCH 1: MAX_STEP_LENGTH = -0.5",
          "Exit!"}},
        {"a knot vector whose span misses the curve's start",
         replaced(example("nurbs_material/nurbs_material.dat"),
                  "NURBS_SETUP_1D\n  RDIM = 3  NCTRL = 1  PDEG = 1\n  UKNOT = 0.0, 0.0, 1.0, 1.0\n",
                  "NURBS_SETUP_1D\n  RDIM = 3  NCTRL = 1  PDEG = 1\n  UKNOT = 0.0, 1.0, 1.0, 1.0\n"),
         {"Error in NurbsBasis::find_Knot_Span:", "Out of range: Knot of Interest is not an element of the knot vector",
          "The parameter 0 lies outside the knot range [1, 1]."}},
        {"ETA = -1",
         replaced(strip, "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n",
                  "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = -1.0\n"),
         {"Error in OptRespFuncBasis::OptRespFuncBasis:",
          "OptRespFuncBasis::OptRespFuncBasis: Value for Eta equals -1.000000 not valid!",
          "OPT-RESPONSE_FCT 1: ETA = -1, it must be at least 2.220446049250313e-16.", "Choose larger value! Exit!"}},
        {"a surface node without a normal",
         surface_Node_Without_Normal(),
         {"Error in compute_Cartesian_Tangent_System:",
          "compute_Cartesian_Tangent_System: normal vector not valid! Exit!",
          "EL-REGULARIZATION 1: node 17 of SURFACE_NODES has no surface normal (no membrane or shell element holds "
          "it)."}},
        {"no PC-PROBLEM block",
         replaced(truss, "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n", ""),
         {"Error in Olvex::Run_Shell_Mode:", "The input holds no problem to solve (no PC-PROBLEM block)."}},
        {"a design support at v = 2",
         support_v2,
         {"Error in InputOlvex::set_Design_Support:", "Design NURBS Element can't apply supports: only 0 or 1 allowed ",
          "DE-SUP 3 (model.dat line " + std::to_string(support_line) +
              "): v = 2; a location is 0 or 1, or -1 for the whole range. Exit!"}},
    };
    for (const HeadedRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = olvex_test::run_olvex_on(c.input, "model.dat");
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        const Lines err = r.err_messages();
        ASSERT_GE(err.size(), c.lines.size()) << r.out_err;
        EXPECT_EQ(Lines(err.begin(), err.begin() + static_cast<long>(c.lines.size())), c.lines) << r.out_err;
    }
}

// A plane bound reads only the direction of its normal: components near the
// top of the double range give the run of the unit normal, where the normal's
// length overflowed before and the run ended with "normal vector not valid!".
TEST(RefusalHeadings, PlaneNormalWithHugeComponentsKeepsItsDirection) {
    const std::string model = example("optimization/constrained.dat");
    const std::string unit = "NORMAL_X = -1 NORMAL_Y = 0 NORMAL_Z = 0";
    const RunResult reference = olvex_test::run_olvex_on(model, "model.dat");
    const RunResult huge =
        olvex_test::run_olvex_on(replaced(model, unit, "NORMAL_X = -1e200 NORMAL_Y = 0 NORMAL_Z = 0"), "model.dat");
    ASSERT_EQ(reference.exit_status, 0) << reference.out_err;
    EXPECT_EQ(huge.exit_status, 0) << huge.out_err;
    // The example's writer asks for the mesh alone (its responses use no analysis).
    EXPECT_FALSE(reference.file("out.post.msh").empty());
    EXPECT_EQ(huge.file("out.post.msh"), reference.file("out.post.msh"));
    EXPECT_EQ(huge.file("opt_response_iter_curve.dat"), reference.file("opt_response_iter_curve.dat"));
}

}  // namespace
