// The FORMFINDING block read in-process: what its action hands the analysis.

#include "unit/control/formfinding/FormfindingModels.h"
#include "unit/input/ReaderFixture.h"

#include "control/analysis/formfinding/AnalysisFormfinding.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "input/InputControl.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "support/LogCapture.h"

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

namespace {

// Order and repeats are kept, so comparing the result with a list also checks the sequence in
// which the nodes of a line were given. Each pointer is dereferenced and must not be null.
std::vector<int> ids_Of(const std::vector<Node*>& nodes) {
    std::vector<int> ids;
    for (Node* n : nodes) ids.push_back(n->get_ID());
    return ids;
}

}  // namespace

TEST_F(ReaderTest, FormfindingBlocksHandTheirOwnLinesAndSettingsToTheAnalysis) {
    // The maps are static, so entries of an earlier load in the same process are still there; IDs
    // such as 1 recur in every model, hence the clearing before each load.
    InputOlvex::Output_Map.clear();
    clear_Reader_Maps();
    // flat_Square numbers its 3 x 3 nodes row by row, so every node named below exists: 4, 5, 6 is
    // the middle row, 2, 5, 8 the middle column, and 1 and 9 are opposite corners.
    const std::string model =
        ff_test::flat_Square() + "LD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
        "LD-CURVE 3 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n"
        // ":" on the next line, a field on the header line, a reference without a blank.
        "PC-ANALYSIS 1\n  : FORMFINDING DOMAIN = EL-DOMAIN1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1\n"
        "  OUTPUT = PC-OUT 1  FORMFINDING_STEP = 3  MAX_ITER_EQUILIBRIUM = 7  EQUILIBRIUM_ACCURACY = 1e-5\n"
        "  HOMOTOPIE_CURVE = LD-CURVE 3\n"
        "  GEO_LINE = NODES = 4, 5, 6\n"
        "  GEO_LINE = NODES = 7 , 8\n"
        "  STRESS_ADAPTION = PROP_ID 1,\n 1  LAMBDA_MAX = 1.25  MUE_RELAX = 0.5\n"
        "\n"
        "PC-ANALYSIS 2 : FORMFINDING\n  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1\n"
        "  OUTPUT = PC-OUT 1  FORMFINDING_STEP = 1  MAX_ITER_EQUILIBRIUM = 5  EQUILIBRIUM_ACCURACY = 1e-6\n"
        "  GEODESIC_LINES = 1\n"
        "  NUMGEO 1 NODE_I = 1 NODE_J = 9\n"
        "  GEO_LINE = NODES = 2, 5, 8\n"
        "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    write("master.dat", model);
    InputControl control("master.dat", "out", dir + "/", registry);
    control.load_Problem();

    // at() throws if no analysis has the ID, and the cast gives null for an analysis of another
    // type, which the assertion stops before it is used.
    auto* first = dynamic_cast<AnalysisFormfinding*>(InputOlvex::Analysis_Map.at(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_Formfinding_Steps(), 3);
    EXPECT_EQ(first->get_Max_Iter_Equilibrium(), 7);
    // Exact comparison on purpose: 1e-5 has no exact binary form, so the text must convert to the
    // same double as the literal.
    EXPECT_EQ(first->get_Equilibrium_Accuracy(), 1e-5);
    EXPECT_NE(first->get_Homotopy_Curve(), nullptr);
    // GEODESIC_LINES and NUMGEO stand in the second block only; the GEO_LINE entries of this block
    // are kept even with the count at 0.
    EXPECT_EQ(first->get_Geodesic_Lines(), 0);
    EXPECT_EQ(first->get_Num_Geo(), 0);
    ASSERT_EQ(first->get_Given_Line_Nodes().size(), 2u);
    EXPECT_EQ(ids_Of(first->get_Given_Line_Nodes()[0]), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(ids_Of(first->get_Given_Line_Nodes()[1]), (std::vector<int>{7, 8}));
    // The list "1,\n 1" runs over a line end and names the property twice; both entries count,
    // giving size 2 and not 1.
    ASSERT_EQ(first->get_Stress_Adaption_Properties().size(), 2u);
    EXPECT_EQ(first->get_Stress_Adaption_Properties()[0]->get_ID(), 1);
    EXPECT_EQ(first->get_Lambda_Max(), 1.25);
    EXPECT_EQ(first->get_Mue_Relax(), 0.5);

    // The second block sees only its own lines.
    auto* second = dynamic_cast<AnalysisFormfinding*>(InputOlvex::Analysis_Map.at(2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->get_Geodesic_Lines(), 1);
    EXPECT_EQ(second->get_Num_Geo(), 1);
    // One row per NUMGEO line, with NODE_I in column 0 and NODE_J in column 1.
    ASSERT_EQ(second->get_Line_End_Nodes().size1(), 1u);
    EXPECT_EQ(second->get_Line_End_Nodes()(0, 0)->get_ID(), 1);
    EXPECT_EQ(second->get_Line_End_Nodes()(0, 1)->get_ID(), 9);
    ASSERT_EQ(second->get_Given_Line_Nodes().size(), 1u);
    EXPECT_EQ(ids_Of(second->get_Given_Line_Nodes()[0]), (std::vector<int>{2, 5, 8}));
    EXPECT_TRUE(second->get_Stress_Adaption_Properties().empty());
    EXPECT_EQ(second->get_Lambda_Max(), 0.0);
}

// One geodesic line is announced, but its NUMGEO line carries the number 2.
TEST_F(ReaderTest, FormfindingGeodesicNumberingMustMatch) {
    const std::string model =
        ff_test::flat_Square() + "LD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
        "PC-ANALYSIS 5 : FORMFINDING\n  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1\n"
        "  OUTPUT = PC-OUT 1  FORMFINDING_STEP = 1  MAX_ITER_EQUILIBRIUM = 5  EQUILIBRIUM_ACCURACY = 1e-6\n"
        "  GEODESIC_LINES = 1\n"
        "  NUMGEO 2 NODE_I = 1 NODE_J = 9\n"
        "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 5\n";
    InputOlvex::Output_Map.clear();
    clear_Reader_Maps();
    write("master.dat", model);
    InputControl control("master.dat", "out", dir + "/", registry);
    // The statement runs in a child process, so the exit does not end the test program. The
    // pattern is matched against the child's stderr, which is why the log sinks are attached
    // inside the statement.
    EXPECT_EXIT(
        {
            olvex_log::attach_Stderr_Sinks();
            control.load_Problem();
        },
        ::testing::ExitedWithCode(255),
        "Error in InputOlvex::set_analysis_formfinding:\n.*Numbering of geodesic lines do not match!! Exit!!\n.*Exit!");
}

namespace {

// The flat square with its centre node lifted by 0.1, read in-process; its
// one-step analysis of ID 1 with `max_iter` and the property's Lagrange type.
AnalysisFormfinding* load_Square(GlobalObjectManager* registry, const std::string& dir,
                                 int max_iter, const std::string& lagrange) {
    InputOlvex::Output_Map.clear();
    clear_Reader_Maps();
    // The edge nodes stay at z = 0, so the lifted centre has to move by -0.1 to reach the flat
    // shape; the tests below expect this value.
    std::string model = ff_test::flat_Square({0.5, 0.5, 0.1});
    // 18 is the length of "LAGRANGE = UPDATED" (11 + 7). If flat_Square stopped writing that text,
    // find would return npos and replace would throw.
    model.replace(model.find("LAGRANGE = UPDATED"), 18, "LAGRANGE = " + lagrange);
    model += "LD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
             ff_test::analysis_Block(1, "1e-12", max_iter) + "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    std::ofstream(dir + "/master.dat") << model;
    // The reader ends with this function, while callers go on using the analysis, the registry and
    // the static maps.
    InputControl control("master.dat", "out", dir + "/", registry);
    control.load_Problem();
    return dynamic_cast<AnalysisFormfinding*>(InputOlvex::Analysis_Map.at(1));
}

double centre_Z(GlobalObjectManager* registry) {
    double w = 0.0;
    // Node 5 is the centre and index 2 its z displacement. The return value is not looked at:
    // should w stay untouched, the 0.0 fails the callers' check against -0.1.
    registry->get_Node_Of_Id(5, true)->get_Dof_Result(1, 2, w);
    return w;
}

}  // namespace

TEST_F(ReaderTest, FormfindingEntryPointsContinueFromTheShapeReached) {
    // One step of one iteration makes each solve log a single row, whose residual tells from which
    // shape that call started.
    AnalysisFormfinding* analysis = load_Square(registry, dir, 1, "UPDATED");
    ASSERT_NE(analysis, nullptr);
    olvex_test::LogCapture log;
    analysis->define_EquationSystem();
    analysis->write_Configuration();
    analysis->write_Formfinding_Header();
    EXPECT_TRUE(log.contains("F O R M F I N D I N G  - C A L C U L A T I O N", "info"));
    // Emptied before each solve so that the rows counted belong to that call alone.
    log.clear();
    analysis->solve4FormfindingSteps();
    const auto first_rows = ff_test::iteration_Rows(log.messages("info"));
    ASSERT_EQ(first_rows.size(), 1u);
    EXPECT_GT(first_rows[0][1], 1e-6);  // the lifted centre is out of balance
    // Only the centre is free, which leaves three unknowns, x, y and z; index 2 is its z
    // displacement.
    const double after_first = analysis->get_Displacements()->get_Value_At(2);
    EXPECT_NEAR(after_first, -0.1, 1e-10);
    // A second call starts from the shape reached, not from the input shape.
    log.clear();
    analysis->solve4FormfindingSteps();
    const auto second_rows = ff_test::iteration_Rows(log.messages("info"));
    ASSERT_EQ(second_rows.size(), 1u);
    // The flat shape is in balance, so the residual vanishes; a start from the lifted input shape
    // would again give more than 1e-6.
    EXPECT_LT(second_rows[0][1], 1e-12);
    // Displacements count from the input shape: the second call adds about 0 to the -0.1 and does
    // not replace it.
    EXPECT_NEAR(analysis->get_Displacements()->get_Value_At(2), -0.1, 1e-10);
    EXPECT_NEAR(centre_Z(registry), -0.1, 1e-10);
    analysis->zero_EquationSystem();
    EXPECT_EQ(analysis->get_Displacements()->comp_Norm_2(), 0.0);
}

TEST_F(ReaderTest, FormfindingAsOperatorAddsTheShapeToANodeVectorAndRestoresTotal) {
    AnalysisFormfinding* analysis = load_Square(registry, dir, 20, "TOTAL");
    ASSERT_NE(analysis, nullptr);
    olvex_test::LogCapture log;
    analysis->define_EquationSystem();
    // GEOM_UPD names the node vector that receives the shape change, read back from the centre
    // node below.
    analysis->solveAsOperator(GEOM_UPD);
    Node::Vector v;
    ASSERT_TRUE(registry->get_Node_Of_Id(5, true)->get_Node_Vector(GEOM_UPD, v));
    EXPECT_NEAR(v(2), -0.1, 1e-8);
    EXPECT_NEAR(centre_Z(registry), -0.1, 1e-8);
    auto* property = dynamic_cast<PropertyMembrane1*>(registry->get_PropertyBasis_Of_Id(1, true));
    ASSERT_NE(property, nullptr);
    // The model was loaded with "TOTAL", and the property must still say so once the run is over.
    EXPECT_EQ(property->get_Lagrange_Type(), "TOTAL");
    EXPECT_TRUE(log.contains("Start of formfinding procedure. Control data.", "info"));
    EXPECT_TRUE(log.contains("Time Steps               :  1", "info"));
    for (const std::string& m : log.messages("info")) EXPECT_EQ(m.find("Volume of Part"), std::string::npos);
}
