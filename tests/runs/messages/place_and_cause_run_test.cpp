// Messages that name their place and their cause: a block whose list stopped
// early reports the stop, not the fields after it as missing, in every
// block; a load curve shorter than a dynamic run, an element load on a
// truss; a successful buckling run with an indefinite geometric stiffness
// says that it goes on; a load on a Part without elements and a Part or
// property that nothing reads are warned of at read.

#include "runs/input/RefusalFixtures.h"
#include "support/BucklingTensionModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using olvex_test::at;
using olvex_test::FirstLinesCase;
using olvex_test::Lines;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;

std::string stop_Line(const std::string& block, const std::string& input, const std::string& head,
                      const std::string& text, const std::string& stop, const std::string& type,
                      const std::string& end) {
    return block + " (" + at(input, head) + ") ended at '" + text + "' on line " +
           std::to_string(olvex_test::line_Of(input, stop)) + ", which is no field of " + type +
           ": the fields after it were not read" + end;
}

}  // namespace

TEST(PlaceAndCause, RefusalsNameTheirPlaceAndCause) {
    // A list written with the block keyword at every ID stops the block;
    // the fields after it (OUTPUT of the FSI block, DOMAIN of linear
    // statics) were not read and are not called missing.
    const std::string fsi = replaced(example("coupled/saddle.dat"), "INTERFACE = EL-IF 1\n",
                                     "INTERFACE = EL-IF 1, EL-IF 2\n");
    const std::string statics = replaced(example("truss/truss.dat"), "  COMPCASE = LD-COM 1\n  DOMAIN",
                                         "  COMPCASE = LD-COM 1, LD-COM 2\n  DOMAIN");
    // The oscillator run past the end of its load curve (time 10).
    const std::string late = replaced(example("dynamics/oscillator.dat"), "ENDTIME = 0.995", "ENDTIME = 12.0");
    // A pressure on the bars of the truss.
    const std::string pressure = replaced(
        replaced(example("truss/truss.dat"), "\nLD-COM 1\n",
                 "\nLD-ELEM 2 PART = 1\n  TYPE = PRES D1 = 0.0 D2 = -1.0 D3 = 0.0 VAL = 1.0\n\nLD-COM 1\n"),
        "TYPE = LD-NODE 1 FAC = 1.0", "TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = LD-ELEM 2 FAC = 1.0");

    const std::vector<FirstLinesCase> cases = {
        {"a list stopped in the FSI block", fsi,
         {"Error in InputOlvex::set_analysis_fsi:",
          stop_Line("PC-ANALYSIS 2", fsi, "PC-ANALYSIS 2 :", "EL-IF", "INTERFACE = EL-IF 1, EL-IF 2", "FSI",
                    "; a list names EL-IF once: INTERFACE = EL-IF 1, 2")}},
        {"a list stopped in linear statics", statics,
         {"Error in InputOlvex::set_analysis_sta_geo_lin:",
          stop_Line("PC-ANALYSIS 1", statics, "PC-ANALYSIS 1 :", "LD-COM", "COMPCASE = LD-COM 1, LD-COM 2",
                    "STA_GEO_LIN", "; a list names LD-COM once: COMPCASE = LD-COM 1, 2")}},
        {"a load curve shorter than the run", late,
         {"Error in 'LoadCurve::compute_Factor'", "For curve with ID 1 requested time 10.010000 not specified!",
          "PC-ANALYSIS 1 (" + at(late, "PC-ANALYSIS 1 :") +
              "), integrated by NEWMARK_LIN, reads its loads at time 10.01, but their LD-CURVE 1 (" +
              at(late, "LD-CURVE 1 TYPE") +
              ") runs from time 0 to 10 only: the curves of its loads must cover its times from STARTTIME = 0 to "
              "ENDTIME = 12! Exit!"}},
        {"a pressure on a truss", pressure,
         {"Error in ElementTruss1::calc_Load_Pres:", "This load is not yet defined for this special element!",
          "Element 1 (TRUSS1, EL-TOP 1, " + at(pressure, "NEL 1 1 1 1 2") + ", of EL-PART 1 (" +
              at(pressure, "EL-PART 1") + ") \"truss\") takes no pressure load: LD-ELEM 2 (" +
              at(pressure, "LD-ELEM 2") +
              ") gives it one. Snow and pressure loads act on MEMBRANE1, SHELL8 and SHELL_NURBS_KL elements; a "
              "truss is loaded by forces on its nodes (LD-NODE)! Exit!"}},
    };
    olvex_test::expect_Refused_With(cases);
}

// Runs that go on: the warning says what the run does.
TEST(PlaceAndCause, WarningsOfRunsThatGoOn) {
    const std::string plate = olvex_test::shear_Plate(8);

    struct Case {
        const char* what;
        std::string input;
        Lines expected;  // consecutive lines of out.err
    };
    const std::vector<Case> cases = {
        {"buckling with the stiffness as the metric", plate,
         {"Error in UblasSolverEigenGenJacobi::solve_Eigen_System:", "Matrices are not positive definite! Check 1! ",
          "Eigenvalue solution will be stopped!",
          "Subspace Iteration Eigenvalue Solver: the projected problem of iteration 1 is solved again with the "
          "iteration vectors made M-orthonormal (the same subspace).",
          "Subspace Iteration Eigenvalue Solver: the solve goes on: the geometric stiffness is indefinite (tension "
          "in part of the model), and the buckling factors are found with the stiffness as the metric, so the "
          "lines above report no failure of the run."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 0) << r.out_err;
        const Lines err = r.err_messages();
        const auto found = std::search(err.begin(), err.end(), c.expected.begin(), c.expected.end());
        EXPECT_NE(found, err.end()) << r.out_err;
    }
}

// A Part without elements loads nothing, and a Part or property that no
// element uses and no other block names is never read: the reading warns of
// each, naming the block and its line, and the run gives the results of the
// model without them.
TEST(PlaceAndCause, PartsAndPropertiesThatNothingReadsAreWarnedOf) {
    const std::string truss = example("truss/truss.dat");
    const RunResult plain = run_olvex_on(truss);
    ASSERT_EQ(plain.exit_status, 0) << plain.out_err;
    ASSERT_EQ(plain.out_err, "");
    ASSERT_TRUE(plain.has_file("out.post.res"));

    const std::string part_line = "EL-PART 1 NAME = truss\n";
    const std::string spare_part = replaced(truss, part_line, part_line + "EL-PART 2 NAME = spare\n");
    // A dead load on the empty Part 2, in the load case of the run.
    const std::string loaded = replaced(
        replaced(spare_part, "\nLD-COM 1\n",
                 "\nLD-ELEM 2 PART = 2\n  TYPE = DEAD D1 = 0.0 D2 = -1.0 D3 = 0.0 VAL = 1.0\n\nLD-COM 1\n"),
        "TYPE = LD-NODE 1 FAC = 1.0", "TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = LD-ELEM 2 FAC = 1.0");
    // A temperature load interpolated to the empty Part 2.
    const std::string heated =
        replaced(spare_part, "\nLD-COM 1\n",
                 "\nLD-ELEM 3\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 2\n  NODE = 3 LAYER = 1 VAL = 20.0\n"
                 "\nLD-COM 1\n");
    const std::string spare_property =
        replaced(truss, part_line,
                 "EL-PROP 2 : TRUSS1\n  AREA = 50.0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n" + part_line);
    // An element set names the empty Part 2: the set's own lines only.
    const std::string set_part = spare_part + "\nEL-SET 1\n  PART 2\n";
    const std::string heading = "Warning in InputOlvex::warn_Unused_Parts_And_Properties:";

    const std::vector<olvex_test::FirstLinesCase> cases = {
        {"a load on a Part without elements", loaded,
         {heading, "The PART line of LD-ELEM 2 (" + at(loaded, "LD-ELEM 2") + ") names EL-PART 2 (" +
                       at(loaded, "EL-PART 2") + "), which holds no elements: the load acts on nothing there."}},
        {"a temperature on a Part without elements", heated,
         {heading, "Field 'INTERPOLATE_PART' of LD-ELEM 3 (" + at(heated, "LD-ELEM 3") + ") names EL-PART 2 (" +
                       at(heated, "EL-PART 2") + "), which holds no elements: the load acts on nothing there."}},
        {"a Part that nothing reads", spare_part,
         {heading, "EL-PART 2 (" + at(spare_part, "EL-PART 2") +
                       ") holds no elements and no other block names it: nothing reads it."}},
        {"a property that nothing reads", spare_property,
         {heading, "EL-PROP 2 (" + at(spare_property, "EL-PROP 2") +
                       ") is used by no element and no other block names it: nothing reads it."}},
        {"a Part that an element set names", set_part,
         {"InputOlvex::set_elements2set, check input data for ",
          "PART 2! There are no elements referencing this part!"}},
    };
    for (const olvex_test::FirstLinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.err_messages(), c.expected);
        EXPECT_EQ(r.file("out.post.res"), plain.file("out.post.res"));
    }
}
