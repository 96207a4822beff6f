// The supports of a pattern in the initial flattening, on a model read in
// process: the pattern held in its plane, the other nodes in place.

#include "unit/control/cutting_pattern/CuttingPatternModels.h"
#include "unit/input/ReaderFixture.h"

#include "control/analysis/cutting_pattern/AnalysisCuttingPattern.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "input/InputControl.h"

#include <gtest/gtest.h>

using namespace cutting_test;

TEST_F(ReaderTest, FlatteningSupportsHoldThePatternInItsPlaneAndTheRestInPlace) {
    InputOlvex::Analysis_Map.clear();
    InputOlvex::Domain_Map.clear();
    InputOlvex::CompCase_Map.clear();
    InputOlvex::Output_Map.clear();
    // Pattern: part 1 with the nodes 11 12 13 14; part 2 (no pattern) shares
    // the edge 12-13, so 12 and 13 get the copies 7 and 8 for part 2.
    const std::map<int, Point> nodes = {{11, {0, 0, 0}}, {12, {1, 0, 0}}, {13, {1, 1, 0}},
                                        {14, {0, 1, 0}}, {15, {2, 0, 0}}, {16, {2, 1, 0}}};
    const std::string blocks =
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 11 DISP_X\nBC-DIRICHLET 2 : SPC-ZERO\n"
        "  NODE 15 DISP_Z\nBC-DIRICHLET 3 : SPC-ZERO\n  NODE 16 DISP_Y\n";
    write("master.dat",
          model(nodes, {{1, 1, {11, 12, 13, 14}}, {2, 2, {12, 15, 16, 13}}},
                "  PATTERN = PART 1  BC_CONFIGURATION = TYPE 1\n", {1, 0, 0}, {0, 1, 0}, blocks, {1, 2, 3}));
    InputControl control("master.dat", "out", dir + "/", registry);
    control.load_Problem();
    auto* analysis = dynamic_cast<AnalysisCuttingPattern*>(InputOlvex::Analysis_Map.at(1));
    ASSERT_NE(analysis, nullptr);
    CompCase* comp_case = InputOlvex::CompCase_Map.at(1);
    analysis->prepare_Data4Analysis();
    analysis->comp_InitialFlattening();
    analysis->prepare_Domain4Analysis();

    ASSERT_EQ(comp_case->get_BcDirichletBlocks().size(), 1u);
    EXPECT_EQ(comp_case->get_BcDirichletBlocks()[0]->get_ID(), 1);
    ASSERT_EQ(analysis->get_Saved_Dirichlet_Blocks().size(), 3u);
    std::map<int, Node*> by_id;
    for (const auto& pattern : analysis->get_Pattern_Nodes())
        for (Node* node : pattern) by_id[node->get_ID()] = node;
    for (Node* node : analysis->get_Other_Nodes()) by_id[node->get_ID()] = node;
    ASSERT_EQ(by_id.size(), 8u);
    auto held = [&](int id) {
        std::string s;
        for (const auto& entry : by_id.at(id)->get_Dofs()) s += entry.second->has_BCDirichlet() ? "1" : "0";
        return s;
    };
    EXPECT_EQ(held(11), "111");
    EXPECT_EQ(held(14), "011");
    EXPECT_EQ(held(12), "001");
    EXPECT_EQ(held(13), "001");
    for (int other : {7, 8, 15, 16}) EXPECT_EQ(held(other), "111") << other;
}
