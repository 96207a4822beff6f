// Whole-program runs of the displacement responses and the nonlinear strain
// energy: the example optimization and the refusals, each with its lines.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

// The file is read anew on each call and returned by value, so a caller can edit its copy without
// touching what another case gets.
std::string example() {
    return olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/optimization/displacement.dat");
}

// The model (the example by default) with its objective block replaced by
// `response` (which must keep the ID 1), and with `analysis` added.
std::string with_Response(const std::string& response, const std::string& analysis = "",
                          std::string text = example()) {
    // Both markers must occur in the text, in this order, and the first match of each counts.
    // Everything between them is dropped, while the line-search block and all that follows it
    // stay. Without the second marker, substr would throw std::out_of_range.
    const size_t begin = text.find("OPT-RESPONSE_FCT 1");
    const size_t end = text.find("OPT-LINE_SEARCH 1");
    // The added blocks stand ahead of the response, so an analysis or variable that the response
    // names is already defined when the input reaches it.
    return text.substr(0, begin) + analysis + response + text.substr(end);
}

// The example's strip as a nonlinear membrane (z held everywhere), one load
// step; OPT-VAR 2 is the node load. Its optimization blocks follow with
// `response` (ID 1, over PC-ANALYSIS 2).
std::string nonlinear(const std::string& response) {
    std::string text = example();
    // Swaps the first exact match, spaces and line breaks included. If the example's wording
    // changes, the expectation records the text that was sought, then replace throws at npos, so
    // no case runs on a half-edited model.
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    // Thickness 0.1 and material 1 are carried over, so only the element type changes.
    replace("EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 0.1\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n",
            "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
            "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n");
    // A flat membrane without prestress has no stiffness normal to its plane, so z is held at all
    // four nodes; otherwise the equations for z would be singular. The supports in the plane stay
    // as they were.
    replace("  NODE 1 DISP_X DISP_Y\n  NODE 4 DISP_X\n",
            "  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Z\n  NODE 2 DISP_Z\n  NODE 3 DISP_Z\n");
    // The curve is 1.0 at both ends, so the single load step carries the full load whatever its
    // time between 0 and 10. The analysis takes ID 2 because the example's PC-ANALYSIS 1 stays in
    // the text, and it shares that model's solver, output, load case and domain.
    return with_Response(response,
                         "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 10.0 VAL = 1.0\n"
                         "PC-ANALYSIS 2 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE\n"
                         "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
                         "  NUM_STEP = 1  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-10\n"
                         "OPT-VAR 2\n  TYPE =LD-NODE 1\n",
                         text);
}

// The block is left open after its second line: each case appends its own NODE, DOF, GOAL and
// gradient items, or leaves one out to provoke the refusal.
const std::string kDispLin = "OPT-RESPONSE_FCT 1 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n";

}  // namespace

TEST(DisplacementResponseRun, ExampleShortensTheStripToItsBound) {
    const olvex_test::RunResult r = run_olvex_on(example());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<std::string> lines = olvex_test::split_lines(r.file("opt_response_iter_curve.dat"));
    // The header and at least two rows, so that at least one pair of designs is compared.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "# Response function values ");
    // Larger than any objective here, so the first row passes and only sets the reference for the
    // next.
    double previous = 1e300;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::istringstream row(lines[i]);
        double step = 0.0, value = 0.0;
        row >> step >> value;
        // The small allowance lets rows repeat to within rounding, as they may once the strip
        // rests on its bound.
        EXPECT_LE(value, previous + 1e-12) << lines[i];
        // After the loop this holds the last row's value, which the closed form below checks: 0.01
        // per unit length times 9.75 gives 0.0975.
        previous = value;
    }
    // u = F L / (E b t) at L = 9.75.
    EXPECT_NEAR(previous, 0.0975, 1e-9);
    // This compares text, so a change in the spacing or number format of the restart file fails it
    // even when the geometry is right.
    EXPECT_NE(r.file("opt_restart_file_4.dat").find("  NODE  2   X  9.75   Y  0   Z  0\n"), std::string::npos);
}

TEST(DisplacementResponseRun, Refusals) {
    struct Case {
        std::string name, input;
        Lines err;
    };
    // Apart from the fault it is named after, each input should be valid, since one further
    // message would break the match. The refusals come at different stages: while the input is
    // read (set_respfunc), when the response is set up (init_yourself) and when gradients are
    // computed. The message for node 7 quotes a line number of the edited input, so adding or
    // removing lines above the response block in the example changes the expected text.
    const std::vector<Case> cases = {
        {"traced DOF held fixed",
         with_Response(kDispLin + "  NODE = 1  DOF = DISP_X  GOAL = MIN\n"),
         {"Error in OptRespFuncDispBasis::init_yourself:", "OptRespFuncDispLin::OptRespFuncDispLin:",
          "traced DOF has got no equation number."}},
        {"node outside the domain",
         with_Response(kDispLin + "  NODE = 7  DOF = DISP_X  GOAL = MIN\n"),
         {"Error in OptRespFuncDispBasis::init_yourself:", "OptRespFuncDispBasis::init_yourself:",
          "invalid number of target nodes found.",
          "Field 'NODE' of OPT-RESPONSE_FCT 1 (model.dat line 46) names node 7, which is no node of the domain of "
          "PC-ANALYSIS 1! Exit!"}},
        {"direct",
         with_Response(kDispLin + "  NODE = 2  DOF = DISP_X  GOAL = MIN  GRAD = DIRECT\n"),
         {"Error in OptRespFuncDispLin::comp_Data4State_Derivative:",
          "OptRespFuncDispLin::comp_Data4State_Derivative: state derivative",
          "of direct sensitivity analysis not implemented yet! Exit!"}},
        {"no FOREWARD",
         with_Response(kDispLin +
                       "  NODE = 2  DOF = DISP_X  GOAL = MIN  GRAD = ADJOINT SA = SEMI_ANALYTIC FDA = NOFDA\n"),
         {"OptRespFuncDispLin::comp_Gradients_Adjoint_Semi_Analytic",
          "Requested approximation of derivatives not implemented yet! Exit!"}},
        {"node-load variable in the nonlinear strain energy",
         nonlinear("OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_NONLIN\n  DESVAR = OPT-VAR 2  ANALYSIS = PC-ANALYSIS 2\n"
                   "  GRAD = ADJOINT SA = SEMI_ANALYTIC FDA = FOREWARD\n"),
         {"OptRespFuncStrainEnergyNonLin::comp_Gradients_Adjoint_Semi_Analytic_NodeLoad,",
          "not implemented yet! Exit!"}},
        {"no GOAL",
         with_Response(kDispLin + "  NODE = 2  DOF = DISP_X\n"),
         {"Error in InputOlvex::set_respfunc:", "InputOlvex::set_respfunc (Displacement linear):",
          "Parameter GOAL defined invalid times."}},
        {"no LOAD_CONSTANT",
         nonlinear("OPT-RESPONSE_FCT 1 : DISPLACEMENT_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2\n"
                   "  NODE = 2  DOF = DISP_X  GOAL = MIN\n"),
         {"Error in InputOlvex::set_respfunc:", "InputOlvex::set_respfunc (Displacement nonlinear):",
          "Parameter LOAD_CONSTANT defined invalid times."}},
        {"displacement over the nonlinear analysis as linear",
         nonlinear("OPT-RESPONSE_FCT 1 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2\n"
                   "  NODE = 2  DOF = DISP_X  GOAL = MIN\n"),
         {"Error in InputOlvex::set_respfunc: Analysis of response function 1 is not of correct type! Exit!"}},
        {"nonlinear strain energy over a linear analysis",
         with_Response("OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"),
         {"Error in InputOlvex::set_respfunc: Analysis of response function 1 is not of correct type! Exit!"}},
    };
    for (const Case& c : cases) {
        const olvex_test::RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 255) << c.name;
        // The whole list is compared, so a missing, extra or reordered message fails the case; the
        // raw output is printed to show which.
        EXPECT_EQ(r.err_messages(), c.err) << c.name << "\n" << r.out_err;
    }
}

TEST(DisplacementResponseRun, NonlinearResponsesDriveTheOptimizationOfTheMembraneStrip) {
    // The membrane strip under a constant load: the displacement and the
    // strain energy fall as the strip shortens to its bound.
    for (const std::string& response :
         {std::string("OPT-RESPONSE_FCT 1 : DISPLACEMENT_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2\n"
                      "  NODE = 2  DOF = DISP_X  GOAL = MIN  LOAD_CONSTANT = 1\n"
                      "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n"),
          std::string("OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2\n"
                      "  LOAD_CONSTANT = 1  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n")}) {
        const olvex_test::RunResult r = run_olvex_on(nonlinear(response));
        // An assertion leaves the whole test, so if the displacement run fails, the strain energy
        // is not tried.
        ASSERT_EQ(r.exit_status, 0) << response << r.out_err;
        const std::vector<std::string> lines = olvex_test::split_lines(r.file("opt_response_iter_curve.dat"));
        ASSERT_GE(lines.size(), 3u);
        // Starts afresh for each response, because displacements and energies are not comparable
        // with each other.
        double previous = 1e300;
        for (size_t i = 1; i < lines.size(); ++i) {
            std::istringstream row(lines[i]);
            double step = 0.0, value = 0.0;
            row >> step >> value;
            EXPECT_LE(value, previous + 1e-12) << lines[i];
            previous = value;
        }
        // Both responses must end in the same geometry. Their final values are not compared with a
        // closed form here, only their fall from row to row.
        EXPECT_NE(r.file("opt_restart_file_4.dat").find("  NODE  2   X  9.75   Y  0   Z  0\n"), std::string::npos)
            << response;
    }
}
