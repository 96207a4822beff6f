// Messages that name the input that caused them: a node far off the mesh
// under an eigen solve that fails, a NURBS control point too large, a folded
// membrane, an actuator or a sensor on a held DOF, THETA = 0 of the
// feasible-direction method, and the line that says an eigenfrequency run
// goes on after the Jacobi solver's error lines; the SNOW row of the input
// reference.

#include "runs/input/RefusalFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using olvex_test::at;
using olvex_test::Lines;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;

// A line of out.err as expected: the whole line, or where it holds "…",
// its pieces in order, the first at the start and the last at the end
// (numbers of the run between them).
bool matches(const std::string& line, const std::string& expected) {
    const std::string gap = "…";
    std::vector<std::string> pieces;
    for (std::size_t from = 0;;) {
        const std::size_t at = expected.find(gap, from);
        pieces.push_back(expected.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + gap.size();
    }
    if (pieces.size() == 1) return line == expected;
    if (line.compare(0, pieces.front().size(), pieces.front()) != 0) return false;
    std::size_t pos = pieces.front().size();
    for (std::size_t k = 1; k + 1 < pieces.size(); ++k) {
        pos = line.find(pieces[k], pos);
        if (pos == std::string::npos) return false;
        pos += pieces[k].size();
    }
    const std::string& last = pieces.back();
    return line.size() >= pos + last.size() && line.compare(line.size() - last.size(), last.size(), last) == 0;
}

}  // namespace

TEST(MisplacedMessages, EachNamesItsBlockAndLine) {
    // Node 52 of the plate moved to z = 2147483647 (its DISP_X, DISP_Y and
    // DISP_Z held): the eigen solve fails on K, and the line names the node
    // far off, 2.147e9 from the plate of size 1.
    const std::string plate = example("tutorial_plate/tutorial_plate.dat");
    const std::string far_node = replaced(plate, "NODE 52 X 0 Y 0.1875 Z 0.0", "NODE 52 X 0 Y 0.1875 Z 2147483647");
    // A DE-NODE of the NURBS plate at x = 1e60: the shell's matrices would
    // overflow (eight lengths multiplied pass 1.8e308 beyond 1.3e38), and
    // the solver would name a refined node, the same for every DE-NODE.
    const std::string nurbs = example("nurbs_plate/nurbs_plate.dat");
    auto nurbs_Far = [&](const std::string& line, const std::string& moved) { return replaced(nurbs, line, moved); };
    const std::string de_node_2 = nurbs_Far("DE-NODE 2  1.0 0.0 0.0", "DE-NODE 2  1e60 0.0 0.0");
    const std::string de_node_4 = nurbs_Far("DE-NODE 4  1.0 1.0 0.0", "DE-NODE 4  1.0 1e60 0.0");
    auto nurbs_Line = [&](const std::string& input, int node, const char* axis, const char* value) {
        return "DE-NODE " + std::to_string(node) + " (" + at(input, "DE-NODE " + std::to_string(node) + " ") +
               ") of DE-EL 1 (" + at(input, "DE-EL 1  1 1") + "): its coordinate " + axis + " = " + value +
               " is too large: the elements of the patch multiply up to eight lengths, which overflow beyond "
               "1.3e38; give the model in smaller units. Exit!";
    };
    // Node 6 of the membrane example moved onto the edge 2-3: element 2
    // (2, 3, 6, 5) folds into a bow tie. Linear statics solved it without a
    // word before (node 5 moved against the pull).
    const std::string membrane = example("membrane/membrane.dat");
    const std::string folded = replaced(membrane, "NODE 6 X 1.0 Y 1.0 Z 0.0", "NODE 6 X 0.75 Y 0.0 Z 0.0");
    // The chain of the state-space example with a second actuator on a
    // node load along y at node 3 (held in y) and a second sensor reading z
    // at node 3 (held in z): both columns are zero. Each warning names the
// block and the line of the entry that made the actuator or sensor.
    std::string chain = example("state-space/chain.dat");
    chain = replaced(chain, "LD-COM 1\n",
                     "LD-NODE 3 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 3 D1 = 0.0 D2 = 1.0 D3 = 0.0 VAL = 1.0\n\n"
                     "LD-COM 1\n");
    chain = replaced(chain, "CONTROL-SENS 1\n  TYPE",
                     "CONTROL-ACT 2\n  TYPE = LD-NODE 3\n\nCONTROL-SENS 2\n  TYPE = NODE_DISP\n  NODE 3 D3 = 1.0\n\n"
                     "CONTROL-SENS 1\n  TYPE");
    chain = replaced(replaced(chain, "ACTUATORS = CONTROL-ACT 1", "ACTUATORS = CONTROL-ACT 1, 2"),
                     "SENSORS = CONTROL-SENS 1", "SENSORS = CONTROL-SENS 1, 2");
    // THETA = 0 takes the push-off from the feasible-direction method.
    const std::string constrained =
        replaced(example("optimization/constrained.dat"), "THETA = 1.0", "THETA = 0");

    struct Case {
        const char* what;
        std::string input;
        int exit_status;
        Lines expected;  // consecutive lines of out.err
    };
    const std::vector<Case> cases = {
        {"a node far off the plate", far_node, 255,
         {"Eigen solver 1: the matrix K of K*phi = lambda*M*phi is not positive definite on the M-orthonormal "
          "iteration vectors: pivot … Node 52 (x = 0, y = 0.1875, z = 2.14748e+09) lies 2.15e+09 from the middle of "
          "the mesh, whose nodes lie within …: the stiffness of the elements at it is degenerate (a coordinate too "
          "large?). Exit!"}},
        {"DE-NODE 2 at x = 1e60", de_node_2, 255,
         {"Error in InputOlvex::set_Design_Element:", nurbs_Line(de_node_2, 2, "X", "1e+60")}},
        {"DE-NODE 4 at y = 1e60", de_node_4, 255,
         {"Error in InputOlvex::set_Design_Element:", nurbs_Line(de_node_4, 4, "Y", "1e+60")}},
        {"a folded membrane", folded, 255,
         {"Error in InputOlvex::refuse_Folded_Membranes:",
          "Element 2 is folded in its reference shape: at integration point …(a node on the wrong "
          "side of an edge, or the nodes out of their order around the element?). It stands in EL-TOP 1, " +
              at(folded, "NEL 2 1 1 2 3 6 5") + ". Exit!"}},
        {"an actuator and a sensor on held DOFs", chain, 0,
         {"Warning in ControlProblemStateSpace::build_State_Space_Matrices:",
          "PC-CONTROLPROBLEM 1: CONTROL-ACT 2 (its entry at " + at(chain, "TYPE = LD-NODE 3") +
              ") acts along node 3 DISP_Y, which a Dirichlet condition holds: column 2 of B is zero, the input moves "
              "nothing there.",
          "Warning in ControlProblemStateSpace::build_State_Space_Matrices:",
          "PC-CONTROLPROBLEM 1: CONTROL-SENS 2 (its entry at model.dat line " +
              std::to_string(olvex_test::line_Of(chain, "CONTROL-SENS 2") + 1) +
              ") acts along node 3 DISP_Z, which a Dirichlet condition holds: column 2 of C is zero, the output reads "
              "nothing there."}},
        {"THETA = 0", constrained, 255,
         {"Error in OptProblemNandBasis::solve_Yourself:",
          "The direction-finding system of optimization step … could not be solved: OPT-CTR 1 (" +
              at(constrained, "OPT-CTR 1 :") + ") has THETA = 0 (" + at(constrained, "THETA = 0") +
              "), which takes away the push-off from the active constraints, so that the system has no solution: "
              "THETA > 0 (1 is usual) pushes the design off them."}},
        // The plate on soft springs: the first projection is not positive
        // definite in rounding, solved again it gives the right values.
        {"an eigenfrequency run that goes on",
         olvex_test::read_file(olvex_test::test_data("data/eigen/spring_plate_hexa20.dat")), 0,
         {"Eigenvalue solution will be stopped!",
          "Subspace Iteration Eigenvalue Solver: the projected problem of iteration 1 is solved again with the "
          "iteration vectors made M-orthonormal (the same subspace).",
          "Subspace Iteration Eigenvalue Solver: the projected problem of iteration 1 is solved.",
          "Subspace Iteration Eigenvalue Solver: the solve goes on: the projection on M-orthonormal vectors of the "
          "same subspace gives its Ritz pairs, so the lines above report no failure of the run."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run_olvex_on(c.input, "model.dat");
        EXPECT_EQ(r.exit_status, c.exit_status) << r.out_err;
        const Lines err = r.err_messages();
        const auto found = std::search(err.begin(), err.end(), c.expected.begin(), c.expected.end(), matches);
        EXPECT_NE(found, err.end()) << r.out_err;
    }
}

// The input reference says what snow acts on, as it does for pressure.
TEST(MisplacedMessages, TheSnowRowSaysWhatTheLoadFollows) {
    const std::string docs = olvex_test::read_file(std::string(OLVEX_SOURCE_DIR) + "/docs/input.md");
    const std::size_t row = docs.find("| `TYPE = SNOW ... VAL = q` |");
    ASSERT_NE(row, std::string::npos);
    const std::string line = docs.substr(row, docs.find('\n', row) - row);
    EXPECT_NE(line.find("the projected area is that of the reference configuration in every analysis"),
              std::string::npos)
        << line;
}
