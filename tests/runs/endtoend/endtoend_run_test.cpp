// Whole-program runs from input file to result files: the examples and small
// models whose displacements and frequencies are known in closed form.

#include "support/GidResults.h"
#include "support/OlvexRun.h"
#include "support/SupportForces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

std::string example(const std::string& relative) {
    return olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/" + relative);
}
std::string test_file(const std::string& relative) {
    return olvex_test::read_file(olvex_test::test_data("data/endtoend/" + relative));
}

// Every occurrence of `from` replaced by `to`; the text must hold it.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    for (; at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

bool has_Line(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

using NodeVectors = std::map<int, std::vector<double>>;  // node ID -> components

// The "Vector OnNodes" blocks of a GiD result file, in file order.
std::vector<NodeVectors> node_Vector_Blocks(const std::string& res) {
    std::vector<NodeVectors> blocks;
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(res);
    for (const olvex_test::GidResult& block : gid.all())
        if (block.type == "Vector" && block.location == "OnNodes") blocks.push_back(block.nodes);
    return blocks;
}
NodeVectors first_Node_Vectors(const std::string& res) {
    std::vector<NodeVectors> blocks = node_Vector_Blocks(res);
    return blocks.empty() ? NodeVectors() : blocks.front();
}

// The rows of the eigenfrequency table: {frequency, eigenvalue} per mode.
std::vector<std::pair<double, double>> eigen_Table(const Lines& log) {
    std::vector<std::pair<double, double>> rows;
    auto it = std::find(log.begin(), log.end(), "  Number |   Eigenfrequency    |      Eigenvalue   ");
    if (it == log.end()) return rows;
    for (it += 2; it != log.end() && *it != std::string(55, '-'); ++it) {
        int k;
        double f, lambda;
        if (std::sscanf(it->c_str(), "%d %lf %lf", &k, &f, &lambda) == 3) rows.emplace_back(f, lambda);
    }
    return rows;
}

// Writes results with twelve digits, so that the checks below see the
// solution and not the print rounding.
std::string precise(const std::string& model) { return replaced(model, "GEOM = 1  DISP = 1", "GEOM = 1  DISP = 1  PREC = 12"); }

// Node ID -> {x, y, z} of the "NODE id X x Y y Z z" lines of an input text.
std::map<int, std::vector<double>> node_Coordinates(const std::string& input) {
    std::map<int, std::vector<double>> coords;
    std::istringstream in(input);
    std::string line;
    while (std::getline(in, line)) {
        int id;
        double x, y, z;
        if (std::sscanf(line.c_str(), " NODE %d X %lf Y %lf Z %lf", &id, &x, &y, &z) == 4) coords[id] = {x, y, z};
    }
    return coords;
}

}  // namespace

// The typical run: two membrane elements in uniform tension, LDL solver,
// GiD output. Stress 1.0 / (1 * 0.1) = 10, strain 10 / 1000 = 0.01.
TEST(EndToEndRun, MembraneExampleInUniformTension) {
    const std::string model = precise(example("membrane/membrane.dat"));
    for (double factor : {1.0, 2.0}) {
        const std::string text = factor == 1.0 ? model : replaced(model, "FAC = 1.0", "FAC = 2.0");
        RunResult r = run_olvex_on(text);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_TRUE(r.has_file("out.post.msh"));
        auto u = first_Node_Vectors(r.file("out.post.res"));
        ASSERT_EQ(u.size(), 6u) << r.file("out.post.res");
        const double ux[] = {0.0, 0.005, 0.01, 0.0, 0.005, 0.01};
        const double uy[] = {0.0, 0.0, 0.0, -0.003, -0.003, -0.003};
        for (int node = 1; node <= 6; ++node) {
            ASSERT_GE(u[node].size(), 2u) << node;
            EXPECT_NEAR(u[node][0], factor * ux[node - 1], 1e-9) << "u_x at node " << node;
            EXPECT_NEAR(u[node][1], factor * uy[node - 1], 1e-9) << "u_y at node " << node;
            if (u[node].size() > 2) {
                EXPECT_NEAR(u[node][2], 0.0, 1e-12) << "u_z at node " << node;
            }
        }
    }
}

// One bar, 1000 long, EA = 2.1e6, force 500 with factor 2.0:
// u = 1000 * 1000 / 2.1e6 with each linear solver.
TEST(EndToEndRun, TwoNodeTrussWithEachLinearSolver) {
    const std::string model = precise(test_file("truss_bar.dat"));
    const std::string solvers[] = {"PC-SOLVER 1 : SANDIA_LDL", "PC-SOLVER 1 : CROUT_SKYLINE",
                                   "PC-SOLVER 1 : MKL_CG MAX_NUM_ITER = 100 REL_TOLERANCE = 1e-13"};
    for (const std::string& solver : solvers) {
        RunResult r = run_olvex_on(replaced(model, "PC-SOLVER 1 : SANDIA_LDL", solver));
        ASSERT_EQ(r.exit_status, 0) << solver << "\n" << r.out_err;
        auto u = first_Node_Vectors(r.file("out.post.res"));
        ASSERT_GE(u[2].size(), 1u) << solver;
        EXPECT_NEAR(u[2][0] / (1.0e6 / 2.1e6), 1.0, 1e-9) << solver;
        EXPECT_NEAR(u[2][0], 0.476190476, 1e-9);
        if (solver == solvers[0]) {
            // The solver's start line reaches out.log.
            EXPECT_TRUE(has_Line(r.log_messages(), "Solver LDL: starting solution of equation system.")) << r.out_log;
        }
    }
}

// The plane truss example: a triangle with a load at its top.
// Bar forces by statics: -P / sqrt(2) in the inclined bars, P / 2 in the
// bottom bar; by virtual work the top moves down by
// (2 * (P/sqrt2)^2/P * L_incl + (P/2)^2/P * L_bottom) / EA.
TEST(EndToEndRun, PlaneTrussExample) {
    RunResult r = run_olvex_on(precise(example("truss/truss.dat")));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    auto u = first_Node_Vectors(r.file("out.post.res"));
    const double P = 10000.0, EA = 210000.0 * 100.0, L_incl = 1000.0 * std::sqrt(2.0), L_bottom = 2000.0;
    const double down = (2.0 * (P / 2.0) * L_incl + (P / 4.0) * L_bottom) / EA;
    const double stretch = (P / 2.0) * L_bottom / EA;
    ASSERT_GE(u[3].size(), 2u);
    ASSERT_GE(u[2].size(), 2u);
    EXPECT_NEAR(u[3][1], -down, 1e-9);
    EXPECT_NEAR(u[3][0], stretch / 2.0, 1e-9);
    EXPECT_NEAR(u[2][0], stretch, 1e-9);
    EXPECT_NEAR(u[2][1], 0.0, 1e-12);
}

// The plane-stress example: a 2 x 1 plate of 4 x 2 quads in uniform tension
// (traction 100 on the right edge, thickness 1, E = 10000, nu = 0.3):
// strain 0.01 along x, -0.003 across. In plane strain the same plate has
// (1 - nu^2) * 0.01 = 0.0091 along x and -nu (1 + nu) * 0.01 = -0.0039 across.
TEST(EndToEndRun, PlaneStressQuadExample) {
    struct Mode {
        const char* keyword;
        double eps_x, eps_y;
    };
    for (const Mode& mode : {Mode{"PSTRESS", 0.01, -0.003}, Mode{"PSTRAIN", 0.0091, -0.0039}}) {
        RunResult r = run_olvex_on(
            replaced(precise(example("quad/quad.dat")), "MODE = PSTRESS", std::string("MODE = ") + mode.keyword));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        auto u = first_Node_Vectors(r.file("out.post.res"));
        ASSERT_EQ(u.size(), 15u);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 5; ++col) {
                const int node = 1 + col + 5 * row;
                const double x = 0.5 * col, y = 0.5 * row;
                ASSERT_GE(u[node].size(), 2u) << node;
                EXPECT_NEAR(u[node][0], mode.eps_x * x, 1e-9) << mode.keyword << " node " << node;
                EXPECT_NEAR(u[node][1], mode.eps_y * y, 1e-9) << mode.keyword << " node " << node;
            }
        }
    }
}

// MASTERJOB order is the order of solution, and the problem block's faults.
TEST(EndToEndRun, ProblemBlockOrderAndFaults) {
    // The string example (eigenfrequencies, analysis 1) with a static
    // analysis 2 of the same model, named first.
    const std::string two = replaced(example("eigenfrequency/string.dat"), "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1",
                                     "PC-SOLVER 2 : SANDIA_LDL\n"
                                     "PC-ANALYSIS 2 : STA_GEO_LIN\n"
                                     "  SOLVER = PC-SOLVER 2  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
                                     "  DOMAIN = EL-DOMAIN 1\n"
                                     "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 2, PC-ANALYSIS 1");
    RunResult r = run_olvex_on(two);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Lines log = r.log_messages();
    auto at = [&log](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    const auto problem_1 = at(" ... starting Solution of problem 1:"), problem_2 = at(" ... starting Solution of problem 2:");
    const auto statics = at("AnalysisStaGeoLin: starting static linear analysis.");
    const auto eigen = at("AnalysisEigenvalue: starting eigenvalue analysis.");
    ASSERT_LT(eigen, static_cast<long>(log.size())) << r.out_log;
    EXPECT_LT(problem_1, statics);
    EXPECT_LT(statics, problem_2);
    EXPECT_LT(problem_2, eigen);

    const std::string model = test_file("truss_bar.dat");
    RunResult undefined = run_olvex_on(replaced(model, "MASTERJOB = PC-ANALYSIS 1", "MASTERJOB = PC-ANALYSIS 3"));
    EXPECT_EQ(undefined.exit_status, 255);
    EXPECT_TRUE(has_Line(undefined.err_messages(), "Pointer of Masterjob not valid! Check input!")) << undefined.out_err;

    RunResult none = run_olvex_on(replaced(model, "MASTERJOB = PC-ANALYSIS 1", "GLOBAL_MATH_SPACE = SKYLINE"));
    EXPECT_EQ(none.exit_status, 255);
    EXPECT_EQ(none.err_messages(), (Lines{"Error in InputOlvex::set_Problem_Definition_Block:",
                                          "Parameter 'MASTERJOB' has been defined 0 times! Exit!"}));

    RunResult unpaired =
        run_olvex_on(replaced(model, "MASTERJOB = PC-ANALYSIS 1", "MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS"));
    EXPECT_EQ(unpaired.exit_status, 255);
    ASSERT_EQ(unpaired.err_messages().size(), 2u) << unpaired.out_err;
    EXPECT_EQ(unpaired.err_messages()[1].rfind("Parameter 'MASTERJOB' lists 2 job kinds but 1 job IDs!", 0), 0u);
}

// Trilinos blocks are reported and reading goes on; solver count faults end
// the run.
TEST(EndToEndRun, SolverBlockMessages) {
    RunResult r = run_olvex_on(
        "PC-SOLVER 7 : TRILINOS_AMESOS TYPE = KLU\n"
        "PC-SOLVER 8 : TRILINOS_AZTECOO PRECOND = NEUMANN\n"
        "ND-COOR\n  NODE 1 X 0 Y 0 Z 0\n");
    // Read to the end (the model holds no problem, which ends the run).
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    EXPECT_EQ(r.err_messages(),
              (Lines{"Platform has no TRILINOS packages.", "Amesos solver from Trilinos package cannot be used.",
                     "Platform has no TRILINOS packages.", "AztecOO solver from Trilinos package cannot be used.",
                     "Error in Olvex::Run_Shell_Mode:", "The input holds no problem to solve (no PC-PROBLEM block)."}));

    RunResult cg = run_olvex_on("PC-SOLVER 2 : MKL_CG MAX_NUM_ITER = 500\n");
    EXPECT_EQ(cg.exit_status, 255);
    EXPECT_EQ(cg.err_messages(), (Lines{"Error in InputOlvex::set_solver_MKL_CG:",
                                        "Compulsory variable 'REL_TOLERANCE' has been defined 0 times"}));

    // An analysis naming a Trilinos solver finds no solver.
    RunResult named = run_olvex_on(replaced(test_file("truss_bar.dat"), "PC-SOLVER 1 : SANDIA_LDL",
                                            "PC-SOLVER 1 : TRILINOS_AMESOS TYPE = KLU"));
    EXPECT_EQ(named.exit_status, 255);
    EXPECT_TRUE(has_Line(named.err_messages(), "SolverLin of ID 1 does not not exist!")) << named.out_err;
}

// The analysis block's checks, in the order the action makes them.
TEST(EndToEndRun, AnalysisBlockFaults) {
    const std::string model = test_file("truss_bar.dat");
    struct Case {
        std::string from, to;
        Lines expected;
    };
    const std::string heading = "Error in InputOlvex::set_analysis_sta_geo_lin:";
    const Case cases[] = {
        {"  SOLVER = PC-SOLVER 1\n", "", {heading, "Compulsory variable 'SOLVER' has been defined 0 times"}},
        // A reference that finds nothing: the line naming the field follows.
        {"OUTPUT = PC-OUT 1\n", "OUTPUT = PC-OUT 4\n",
         {heading, "Output block with ID 4 does not exist! Exit!",
          "Field 'OUTPUT' of PC-ANALYSIS 1 (model.dat line 38) names PC-OUT 4, which no block defines! Exit!"}},
        {"COMPCASE = LD-COM 1\n", "COMPCASE = LD-COM 1, 2\n",
         {heading, "Comp case with ID 2 does not exist! Exit!",
          "Field 'COMPCASE' of PC-ANALYSIS 1 (model.dat line 38) names LD-COM 2, which no block defines! Exit!"}},
        {"COMPCASE = LD-COM 1\n", "COMPCASE = LD-COM 1\n  COMPCASE = LD-COM 1\n",
         {heading, "Compulsory variable 'COMPCASE' has been defined 2 times"}},
        {"DOMAIN = EL-DOMAIN 1\n", "DOMAIN = EL-DOMAIN 3\n",
         {heading, "Domain with ID 3 does not exist! Exit!",
          "Field 'DOMAIN' of PC-ANALYSIS 1 (model.dat line 38) names EL-DOMAIN 3, which no block defines! Exit!"}},
        {"PC-PROBLEM", "PC-ANALYSIS 1 : STA_GEO_LIN SOLVER = PC-SOLVER 1 OUTPUT = PC-OUT 1\n"
                       "  COMPCASE = LD-COM 1 DOMAIN = EL-DOMAIN 1\nPC-PROBLEM",
         // the second block starts on the line of the first's PC-PROBLEM (44)
         {heading, "Analysis with ID 1 defined multiple times! Exit!",
          "PC-ANALYSIS 1 is given twice (model.dat line 38 and model.dat line 44): a block ID names one block only! "
          "Exit!"}},
        {"PC-PROBLEM", "PC-ANALYSIS 5 : REDUCED_MODEL_DYN ANALYSIS = PC-ANALYSIS 1 OUTPUT = PC-OUT 1\n"
                       "  REDUCTION_SCHEME = PC-MODEL_ORDER_REDUCTION 1\nPC-PROBLEM",
         {"Error in InputOlvex::set_reduced_model_analysis:", "Reduction scheme with ID 1 does not exist! Exit!",
          "Field 'REDUCTION_SCHEME' of PC-ANALYSIS 5 (model.dat line 44) names PC-MODEL_ORDER_REDUCTION 1, which no "
          "block defines! Exit!"}},
    };
    for (const Case& c : cases) {
        RunResult r = run_olvex_on(replaced(model, c.from, c.to));
        EXPECT_EQ(r.exit_status, 255) << c.to;
        EXPECT_EQ(r.err_messages(), c.expected) << c.to;
    }
    // A field that is no field of the kind ends the block before it: the
    // action runs without the fields after it and names the field the block
    // ended at, in place of calling OUTPUT (after the stop) missing.
    RunResult stray =
        run_olvex_on(replaced(model, "  SOLVER = PC-SOLVER 1\n", "  SOLVER = PC-SOLVER 1\n  NUM_ROOT = 3\n"));
    EXPECT_EQ(stray.exit_status, 255);
    EXPECT_EQ(stray.err_messages(),
              (Lines{heading, "PC-ANALYSIS 1 (model.dat line 38) ended at 'NUM_ROOT = 3' on line 40, which is no field of "
                     "STA_GEO_LIN: the fields after it were not read."}));
}

// The eigenfrequency example: a string of ten bars with prestress 100,
// density 1, length 1. Transversally each bar adds sigma A / h [1 -1; -1 1]
// to the stiffness and rho A h / 6 [2 1; 1 2] to the mass, so the string has
// lambda_k = 6 sigma / (rho h^2) (1 - c) / (2 + c), c = cos(k pi / n),
// n = 10, h = 0.1 (the eigenvectors are sin(k pi x)).
TEST(EndToEndRun, EigenfrequenciesOfAString) {
    RunResult r = run_olvex_on(example("eigenfrequency/string.dat"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Lines log = r.log_messages();
    EXPECT_TRUE(has_Line(log, "    ### Results of eigenfrequency analysis ###"));
    EXPECT_TRUE(has_Line(log, "Number of eigenfrequencies to compute: 3"));
    auto rows = eigen_Table(log);
    ASSERT_EQ(rows.size(), 3u) << r.out_log;
    const double pi = std::acos(-1.0);
    for (int k = 1; k <= 3; ++k) {
        const double c = std::cos(k * pi / 10.0);
        const double lambda = 6.0 * 100.0 / (1.0 * 0.01) * (1.0 - c) / (2.0 + c);
        EXPECT_NEAR(rows[k - 1].second / lambda, 1.0, 1e-6) << "mode " << k;
        EXPECT_NEAR(rows[k - 1].first / (std::sqrt(lambda) / (2.0 * pi)), 1.0, 1e-6) << "mode " << k;
    }
    EXPECT_TRUE(has_Line(log, "Eigenfrequency Analysis finished!"));
}

// The eigenvalue record's checks, in the order the action makes them, and a
// buckling record that builds its analysis.
TEST(EndToEndRun, EigenvalueBlockFaultsAndBuckling) {
    const std::string model = replaced(example("eigenfrequency/string.dat"), "PC-PROBLEM",
                                       "PC-SOLVER 2 : SANDIA_LDL\nPC-PROBLEM");
    const std::string heading = "Error in InputOlvex::set_analysis_eigenvalue:";
    struct Case {
        std::string from, to;
        Lines expected;
    };
    const Case cases[] = {
        {"  EIGEN_SOLVER = PC-SOLVER 1\n", "", {heading, "Compulsory variable 'EIGEN_SOLVER' has been defined 0 times"}},
        {": EIGENFREQUENCY", ": LINEAR_BUCKLING",
         {heading, "Compulsory variable 'LINEAR_SOLVER' has been defined 0 times"}},
        {"  NUM_ROOT = 3\n", "", {heading, "Compulsory variable 'NUM_ROOT' has been defined 0 times"}},
        {"  NUM_ROOT = 3\n", "  NUM_ROOT = 3\n  MASS_LUMPED = 1 MASS_LUMPED = 0\n",
         {heading, "Compulsory variable 'MASS_LUMPED' has been defined 2 times"}},
        {"COMPCASE = LD-COM 1\n", "COMPCASE = LD-COM 2\n",
         {heading, "Comp case with ID 2 does not exist! Exit!",
          "Field 'COMPCASE' of PC-ANALYSIS 1 (model.dat line 72) names LD-COM 2, which no block defines! Exit!"}},
        // An eigenvalue record naming a linear solver finds no eigen-solver.
        {"EIGEN_SOLVER = PC-SOLVER 1", "EIGEN_SOLVER = PC-SOLVER 2",
         {"Error in GlobalObjectManager::get_SolverEigen_Of_Id:", "SolverEigen of ID 2 does not not exist!",
          "Field 'EIGEN_SOLVER' of PC-ANALYSIS 1 (model.dat line 72) names PC-SOLVER 2 and takes a solver of type "
          "EIGEN_SUBSPACE_IT: PC-SOLVER 2 (model.dat line 79) is of type SANDIA_LDL! Exit!"}},
        {"PC-SOLVER 2 : SANDIA_LDL\n", "PC-SOLVER 2 : SANDIA_LDL\nPC-ANALYSIS 1 : STA_GEO_LIN SOLVER = PC-SOLVER 2\n"
                                       "  OUTPUT = PC-OUT 1 COMPCASE = LD-COM 1 DOMAIN = EL-DOMAIN 1\n",
         // the static record follows the eigenvalue record of the same ID;
         // its load case lists no load, which it warns of first (the
         // string's prestress still acts)
         {"Warning in InputOlvex::set_analysis_sta_geo_lin:",
          "LD-COM 1 (model.dat line 66), the load case of PC-ANALYSIS 1 : STA_GEO_LIN, lists no load (TYPE = LD-NODE "
          "n or TYPE = LD-ELEM n) and prescribes no displacement: the analysis solves under the prestress of its "
          "elements alone (zero displacements where that is in equilibrium).",
          "Error in InputOlvex::set_analysis_sta_geo_lin:", "Analysis with ID 1 defined multiple times! Exit!",
          "PC-ANALYSIS 1 is given twice (model.dat line 72 and model.dat line 80): a block ID names one block only! "
          "Exit!"}},
    };
    for (const Case& c : cases) {
        RunResult r = run_olvex_on(replaced(model, c.from, c.to));
        EXPECT_EQ(r.exit_status, 255) << c.to;
        EXPECT_EQ(r.err_messages(), c.expected) << c.to;
    }
    // MASS_LUMPED 0 is accepted (consistent mass, the same frequencies).
    RunResult lumped0 = run_olvex_on(replaced(model, "  NUM_ROOT = 3\n", "  NUM_ROOT = 3\n  MASS_LUMPED = 0\n"));
    EXPECT_EQ(lumped0.exit_status, 0) << lumped0.out_err;

    RunResult buckling = run_olvex_on(replaced(replaced(model, ": EIGENFREQUENCY", ": LINEAR_BUCKLING"),
                                               "  NUM_ROOT = 3\n", "  NUM_ROOT = 3\n  LINEAR_SOLVER = PC-SOLVER 2\n"));
    EXPECT_TRUE(has_Line(buckling.log_messages(), "AnalysisLinearBuckling: starting linear buckling analysis."))
        << buckling.out_log << buckling.out_err;
}

// The analysis block in a free layout: ":" on the line after the ID, a
// reference without blanks, a load-case list broken after its comma. The
// second load case applies the bar's load with factor 3.0.
TEST(EndToEndRun, AnalysisBlockLayoutAndTwoLoadCases) {
    std::string model = precise(test_file("truss_bar.dat"));
    model = replaced(model, "EL-DOMAIN 1\n  ELEMENTS",
                     "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 3.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS");
    model = replaced(model,
                     "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
                     "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n",
                     "PC-ANALYSIS 1\n   : STA_GEO_LIN SOLVER=PC-SOLVER1\n  DOMAIN = EL-DOMAIN 1 OUTPUT = PC-OUT 1\n"
                     "  COMPCASE = LD-COM 1,\n      2\n\n");
    RunResult r = run_olvex_on(model);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    std::vector<NodeVectors> blocks = node_Vector_Blocks(r.file("out.post.res"));
    ASSERT_EQ(blocks.size(), 2u) << r.file("out.post.res");
    const double unit = 1000.0 * 1000.0 / 2.1e6;  // u per 1000 of force
    ASSERT_GE(blocks[0][2].size(), 1u);
    ASSERT_GE(blocks[1][2].size(), 1u);
    EXPECT_NEAR(blocks[0][2][0], unit, 1e-9);
    EXPECT_NEAR(blocks[1][2][0], 1.5 * unit, 1e-9);
}

// REGULARIZATION names mesh regularizations: an ID that names none is
// logged and left out, a repeated field is logged, and the run goes on.
TEST(EndToEndRun, UnknownRegularizationsAreLoggedAndSkipped) {
    const std::string model = test_file("truss_bar.dat");
    RunResult one = run_olvex_on(
        replaced(model, "  DOMAIN = EL-DOMAIN 1\n", "  DOMAIN = EL-DOMAIN 1\n  REGULARIZATION = EL-REGULARIZATION 7\n"));
    EXPECT_EQ(one.exit_status, 0) << one.out_err;
    EXPECT_EQ(one.err_messages(),
              Lines{"EL-REGULARIZATION block with ID 7 specified at parameter 'REGULARIZATION' not valid!"});
    RunResult two = run_olvex_on(replaced(model, "  DOMAIN = EL-DOMAIN 1\n",
                                          "  DOMAIN = EL-DOMAIN 1\n  REGULARIZATION = EL-REGULARIZATION 7\n"
                                          "  REGULARIZATION = EL-REGULARIZATION 8\n"));
    EXPECT_EQ(two.exit_status, 0) << two.out_err;
    EXPECT_EQ(two.err_messages(), Lines{"Parameter 'REGULARIZATION' defined multiple times! "});
}

// The three models of docs/tutorial.md, run as shipped, each against its
// closed form within the difference the tutorial states.

// Cantilever 100 x 10 x 10 of 20 x 2 x 2 EAS hexahedra, tip load 100 along
// z: the centre of the end face (node 105) lies 0 to 2 % below Timoshenko's
// P L^3 / (3 E I) + P L / (5/6 G A) (the tutorial: 1.3 % below, the clamped
// face neither contracts nor warps), and the reactions balance the load
// and its moment P L about the y-axis.
TEST(TutorialRun, CantileverAgainstBeamTheoryWithShear) {
    const std::string model = example("tutorial_cantilever/tutorial_cantilever.dat");
    RunResult r = run_olvex_on(model);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const double P = 100.0, L = 100.0, E = 210000.0, nu = 0.3, I = 1.0e4 / 12.0, A = 100.0;
    const double G = E / (2.0 * (1.0 + nu));
    const double w_beam = P * L * L * L / (3.0 * E * I) + P * L / (5.0 / 6.0 * G * A);
    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    const olvex_test::GidResult& u = res.first("Displacement");
    EXPECT_EQ(u.analysis, "Load Case");
    EXPECT_EQ(u.step, 0.0);
    const double w = u.node(105)[2];
    EXPECT_LT(w / w_beam - 1.0, 0.0) << w;
    EXPECT_GT(w / w_beam - 1.0, -0.02) << w;

    const std::map<int, std::vector<double>> xyz = node_Coordinates(model);
    const olvex_test::SupportForces f = olvex_test::support_Forces_Of(r);
    ASSERT_EQ(f.at.size(), 9u);
    double sum[3] = {0.0, 0.0, 0.0}, moment_y = 0.0;
    for (const auto& node : f.at) {
        for (int d = 0; d < 3; ++d) sum[d] += node.second[d];
        const std::vector<double>& p = xyz.at(node.first);
        moment_y += p[2] * node.second[0] - p[0] * node.second[2];
    }
    EXPECT_NEAR(sum[0], 0.0, 1e-5);
    EXPECT_NEAR(sum[1], 0.0, 1e-5);
    EXPECT_NEAR(sum[2], -P, 1e-5);
    EXPECT_NEAR(f.sum[2], -P, 1e-5);
    EXPECT_NEAR(moment_y, P * L, 1e-5 * P * L);
}

// Simply supported square SHELL8 plate (a = 1, h = 0.01, steel, 16 x 16):
// the first five frequencies 0 to 4 % above Kirchhoff's
// f_mn = pi/2 (m^2 + n^2)/a^2 sqrt(D / (rho h)) (the mesh), the pair (1,2),
// (2,1) equal; "Eigenfrequency" = sqrt("Eigenvalue") / 2 pi; the first mode
// shape is sin(pi x) sin(pi y) and is written as the mass-normalised mode
// divided by its eigenvalue: 2 / (a sqrt(rho h)) / omega^2 at the centre.
TEST(TutorialRun, SimplySupportedPlateAgainstKirchhoff) {
    RunResult r = run_olvex_on(example("tutorial_plate/tutorial_plate.dat"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto rows = eigen_Table(r.log_messages());
    ASSERT_EQ(rows.size(), 6u) << r.out_log;
    const double pi = std::acos(-1.0), E = 2.1e11, nu = 0.3, h = 0.01, rho = 7850.0;
    const double D = E * h * h * h / (12.0 * (1.0 - nu * nu));
    const int m2_plus_n2[] = {2, 5, 5, 8, 10};
    for (int k = 0; k < 5; ++k) {
        const double f_mn = pi / 2.0 * m2_plus_n2[k] * std::sqrt(D / (rho * h));
        EXPECT_GT(rows[k].first / f_mn - 1.0, 0.0) << "mode " << k + 1;
        EXPECT_LT(rows[k].first / f_mn - 1.0, 0.04) << "mode " << k + 1;
        EXPECT_NEAR(rows[k].first, std::sqrt(rows[k].second) / (2.0 * pi), 1e-6 * rows[k].first);
    }
    EXPECT_NEAR(rows[1].first, rows[2].first, 1e-6 * rows[1].first);

    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    const std::vector<const olvex_test::GidResult*> modes = res.named("Eigenvector");
    ASSERT_EQ(modes.size(), 6u);
    EXPECT_EQ(modes[0]->analysis, "Eigenvector nmb.");
    EXPECT_EQ(modes[0]->step, 1.0);
    const double centre = modes[0]->node(145)[2];  // (0.5, 0.5)
    EXPECT_NEAR(modes[0]->node(141)[2] / centre, std::sin(pi / 4.0), 1e-3);  // (0.25, 0.5)
    EXPECT_NEAR(modes[0]->node(1)[2], 0.0, 1e-20);
    EXPECT_NEAR(std::fabs(centre) * rows[0].second / (2.0 / std::sqrt(rho * h)), 1.0, 0.02);
}

// Shallow two-bar truss (b = 1, h = 0.2, EA = 10000) under the apex load
// lambda * 100, arc length 0.02: every row of the load-displacement curve
// lies on lambda = EA w (h - w) (2h - w) / (L^3 100) to 1e-7, and the trace
// passes both limit points w = h (1 -+ 1/sqrt(3)).
TEST(TutorialRun, TwoBarTrussFollowsTheClosedFormPath) {
    RunResult r = run_olvex_on(example("tutorial_truss/tutorial_truss.dat"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Lines curve = olvex_test::split_lines(r.file("sta_geo_nonlin_load_disp_curve.dat"));
    ASSERT_EQ(curve.size(), 61u);
    EXPECT_EQ(curve[0], "# Load displacement curve for local dof DISP_Y of node 3");
    const double EA = 10000.0, b = 1.0, h = 0.2, P_ref = 100.0;
    const double L = std::sqrt(b * b + h * h);
    const double lambda_limit = 2.0 * EA * h * h * h / (3.0 * std::sqrt(3.0) * L * L * L) / P_ref;
    double previous_w = -1.0, lambda_max = 0.0, lambda_min = 0.0, last_w = 0.0;
    for (size_t i = 1; i < curve.size(); ++i) {
        double lambda, w;
        ASSERT_EQ(std::sscanf(curve[i].c_str(), "%lf %lf", &lambda, &w), 2) << curve[i];
        EXPECT_NEAR(lambda, EA * w * (h - w) * (2.0 * h - w) / (L * L * L * P_ref), 1e-7) << "step " << i;
        EXPECT_GT(w, previous_w) << "step " << i;
        previous_w = last_w = w;
        lambda_max = std::max(lambda_max, lambda);
        lambda_min = std::min(lambda_min, lambda);
    }
    EXPECT_GT(lambda_max, 0.99 * lambda_limit);
    EXPECT_LT(lambda_min, -0.99 * lambda_limit);
    EXPECT_GT(last_w, h * (1.0 + 1.0 / std::sqrt(3.0)));
    // The result file's last step holds the same apex displacement, signed.
    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    const olvex_test::GidResult& u = res.last("Displacement");
    EXPECT_EQ(u.step, 60.0);
    EXPECT_NEAR(u.node(3)[1], -last_w, 1e-7);
}
