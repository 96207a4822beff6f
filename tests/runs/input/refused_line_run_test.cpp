// Lines the reader cannot read, and switches and analyses that the
// isogeometric shell cannot answer, end the run naming their line and what
// is wrong: an LD-ELEM TYPE line without its direction or with its type in
// small letters, a NODE line without a coordinate, STRESS = 1 and an
// eigenfrequency analysis on SHELL_NURBS_KL elements (refused before any
// result is written).

#include "runs/input/RefusalFixtures.h"
#include "support/GidResults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using olvex_test::at;
using olvex_test::FirstLinesCase;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;

const char* const kTypeForm =
    ": a TYPE line reads TYPE = DEAD, PRES or SNOW, then D1 = d1 D2 = d2 D3 = d3 VAL = v, on one line. Exit!";

}  // namespace

TEST(RefusedLine, ElementLoadTypeAndNodeLinesNameTheirLineAndWhatTheyLack) {
    const std::string roof = example("shell_roof/shell_roof.dat");
    const std::string dead = "  TYPE = DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 1.0\n";
    const std::string no_direction = replaced(roof, dead, "  TYPE = PRES VAL = -1000.0\n");
    const std::string small = replaced(roof, dead, "  TYPE = pres D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = -1000.0\n");
    const std::string other = replaced(roof, dead, "  TYPE = WIND D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 1.0\n");
    const std::string truss = example("truss/truss.dat");
    const std::string no_z = replaced(truss, "  NODE 3 X 1000.0 Y 1000.0 Z 0.0\n", "  NODE 3 X 1000.0 Y 1000.0\n");
    const std::string bad_y = replaced(truss, "  NODE 3 X 1000.0 Y 1000.0 Z 0.0\n", "  NODE 3 X 1000.0 Y one Z 0.0\n");
    const std::string load = "Error in InputOlvex::set_ElementLoad:";
    const std::string node = "Error in InputOlvex::set_Node:";
    olvex_test::expect_Refused_With({
        {"PRES without D1 to D3", no_direction,
         {load, "The TYPE line of LD-ELEM 1 (" + at(no_direction, "TYPE = PRES VAL") +
                    ") lacks D1, D2 and D3 (the direction is needed by every type)" + kTypeForm}},
        {"the type in small letters", small,
         {load, "The TYPE line of LD-ELEM 1 (" + at(small, "TYPE = pres") +
                    ") writes the load type 'pres' in small letters (write PRES)" + kTypeForm}},
        {"no load type", other,
         {load, "The TYPE line of LD-ELEM 1 (" + at(other, "TYPE = WIND") + ") names the load type 'WIND', which is none" +
                    kTypeForm}},
        {"NODE without Z", no_z,
         {node, "The line NODE 3 (" + at(no_z, "  NODE 3 X") +
                    ") lacks its Z coordinate: a node line reads NODE n X x Y y Z z, on one line. Exit!"}},
        {"NODE with a Y that is no number", bad_y,
         {node, "The line NODE 3 (" + at(bad_y, "  NODE 3 X") +
                    ") gives its Y coordinate as 'one', which is no number: a node line reads NODE n X x Y y Z z, "
                    "on one line. Exit!"}},
    });
}

// The NURBS plate of the examples: stresses asked for, or its first
// analysis turned into an eigenfrequency analysis. The run ends while the
// input is read: the result file holds its header and no result.
TEST(RefusedLine, NurbsShellsRefuseStressesAndMassBeforeAnyResultIsWritten) {
    const std::string plate = example("nurbs_plate/nurbs_plate.dat");
    const std::string stresses = replaced(plate, "GEOM = 1  DISP = 1", "GEOM = 1  DISP = 1  STRESS = 1");
    std::string eigen = replaced(plate, "PC-SOLVER 1 : SANDIA_LDL\n",
                                 "PC-SOLVER 1 : SANDIA_LDL\n\nPC-SOLVER 2 : EIGEN_SUBSPACE_IT\n"
                                 "  MAX_NUM_ITER = 100  REL_TOLERANCE = 1e-10\n");
    eigen = replaced(eigen, "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n",
                     "PC-ANALYSIS 1 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  NUM_ROOT = 3\n");
    const std::vector<FirstLinesCase> cases = {
        {"STRESS = 1",
         stresses,
         {"Error in InputOlvex::set_analysis_sta_geo_lin:",
          "Field 'STRESS' of PC-OUT 1 (" + at(stresses, "STRESS = 1") +
              ") asks for stresses, which SHELL_NURBS_KL elements do not give: PC-ANALYSIS 1 : STA_GEO_LIN (" +
              at(stresses, "PC-ANALYSIS 1") + ") writes through it on element 1 (EL-TOP 1).",
          "Set STRESS = 0 in PC-OUT 1 for a model of SHELL_NURBS_KL elements. Exit!"}},
        {"EIGENFREQUENCY",
         eigen,
         {"Error in InputOlvex::set_analysis_eigenvalue:",
          "PC-ANALYSIS 1 : EIGENFREQUENCY (" + at(eigen, "PC-ANALYSIS 1") +
              ") needs the mass matrix of every element of its domain; SHELL_NURBS_KL elements, such as element 1 "
              "(EL-TOP 1), have none.",
          "Use SHELL8 elements for analyses with mass (eigenfrequencies, dynamics). Exit!"}},
    };
    olvex_test::expect_Refused_With(cases);
    for (const FirstLinesCase& c : cases) {
        const olvex_test::RunResult r = olvex_test::run_olvex_on(c.input, "model.dat");
        const olvex_test::GidResults results = olvex_test::GidResults::parse(r.file("out.post.res"));
        EXPECT_FALSE(results.has("Displacement")) << c.what;
        EXPECT_EQ(r.file("out.post.msh"), "") << c.what;
    }
}
