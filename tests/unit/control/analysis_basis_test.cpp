// The shared result writers of the analysis base, its plastic-history commit
// and the defaults of the driving operations.

#include "unit/control/sta_geo_lin/StaticsFixtures.h"

#include "fem_kernel/eval_pt/eval_LinInelast/EvalPtElastoplastic.h"
#include "fem_kernel/material/linear_inelastic/elastoplastic/MatElastoplasticIsotropic.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace statics_test;

namespace {

// An analysis that exposes the base writers and keeps every default.
class BareAnalysis : public AnalysisBasis {
public:
    explicit BareAnalysis(OutputBasis* w) : AnalysisBasis(3, w) {}
    void solve_Yourself() override {}
};

}  // namespace

TEST(AnalysisBasisWriters, AWriterThatWantsNothingIsNeverCalled) {
    Patch p;
    RecordingWriter w({});
    BareAnalysis a(&w);
    std::vector<Node*> nodes = p.model.nodes;
    GlobalVectorC vec(4);
    a.write_Dof_Results(0, nodes, vec, 2, "Displacement", "c", &w);
    a.write_Dof_Results(0, nodes, 2, "Displacement", "c", &w);
    a.write_Support_Forces(0, nodes, &w, "linear", "Support Force", "c", 3);
    a.write_Nodal_Director(0, nodes, &w, "N", "c", 4);
    a.write_Layer_Results(0, nodes, &w, "T", "c", 6);
    a.write_Element_Stresses(0, p.model.elements, 7, "c", &w);
    EXPECT_TRUE(w.node_results.empty());
    EXPECT_TRUE(w.gp_results.empty());
    EXPECT_EQ(w.flushes, 0);
}

TEST(AnalysisBasisWriters, MissingDofsAreZeroAndUnsupportedModelsSumToZero) {
    Patch p;
    Node lonely(99, 0, 0, 0);
    lonely.add_Dofs({DISP_X, DISP_Y});
    membrane_test::set_Disp(p.grid[1][1], DISP, 1.0, 2.0, 3.0);
    Node::Vector xy(2);
    xy(0) = 4.0; xy(1) = 5.0;
    lonely.set_Result2Dofs(DISP, {DISP_X, DISP_Y}, xy);
    RecordingWriter w({2, 3, 4});
    BareAnalysis a(&w);
    a.write_Dof_Results(0, {p.grid[1][1], &lonely}, 2, "Displacement", "c", &w);
    EXPECT_EQ(w.node_Value("Displacement", 0, 99), (std::vector<double>{4.0, 5.0, 0.0}));
    EXPECT_EQ(w.node_Value("Displacement", 0, p.grid[1][1]->get_ID()), (std::vector<double>{1.0, 2.0, 3.0}));
    olvex_test::LogCapture log;
    a.write_Support_Forces(0, p.model.nodes, &w, "linear", "Support Force", "c", 3);
    EXPECT_TRUE(w.node_Value("Support Force", 0, 1).empty());
    EXPECT_TRUE(log.contains("    0.000000e+00   |    0.000000e+00  |    0.000000e+00  |", "info"));
    EXPECT_TRUE(log.contains(std::string(59, '-'), "info"));
    // Reference directors of a flat counter-clockwise patch point along +z.
    a.write_Nodal_Director(0, p.model.nodes, &w, "Node Normal Reference", "c", 4);
    EXPECT_EQ(w.node_Value("Node Normal Reference", 0, 5), (std::vector<double>{0.0, 0.0, 1.0}));
}

TEST(AnalysisBasisWriters, LayerResultsOnePerLayerAndUnknownNamesEndTheRun) {
    Patch p;
    Node::Vector two(2), one(1);
    two(0) = 10.0; two(1) = 20.0;
    one(0) = 7.0;
    p.grid[0][0]->set_Node_Vector(NODAL_TEMPERATURE, two);
    p.grid[1][0]->set_Node_Vector(NODAL_TEMPERATURE, one);
    RecordingWriter w({6});
    BareAnalysis a(&w);
    a.write_Layer_Results(0, p.model.nodes, &w, "Temperature Field", "c", 6);
    EXPECT_EQ(w.node_results.size(), 4u);
    EXPECT_EQ(w.node_Value("Temperature Field, Layer 2", 0, 2), (std::vector<double>{0.0}));
    EXPECT_EQ(w.node_Value("Temperature Field, Layer 2", 0, 1), (std::vector<double>{20.0}));
    EXPECT_EQ(w.flushes, 2);
    OLVEX_EXPECT_FATAL(a.write_Dof_Results(0, p.model.nodes, 6, "Velocity", "c", &w),
                       "AnalysisBasis::write_Dof_Results:(.|\n)*"
                       "The selected node_result name 'Velocity' doesn't fit to a Dof_Result");
    OLVEX_EXPECT_FATAL(a.write_Nodal_Director(0, p.model.nodes, &w, "N", "c", 6),
                       "Error in AnalysisBasis::write_Nodal_Director:(.|\n)*Director Type not known! Exit!");
}

TEST(AnalysisBasisWriters, PlasticHistoryIsCommittedWhateverTheOutputSwitches) {
    membrane_test::Model m;
    MatElastoplasticIsotropic steel(2, 1000.0, 0.3, 1.0, 0.0, 0.0, 10.0, 0.0, 0.0, "VON_MISES", 0.0);
    auto* e = new ElementMembrane1(1, m.part.get(),
                                   {m.node(1, 0, 0), m.node(2, 1, 0), m.node(3, 1, 1), m.node(4, 0, 1)}, &steel,
                                   m.property.get());
    m.elements.push_back(e);
    ASSERT_TRUE(e->has_EvalPts());
    ASSERT_EQ(e->get_EvalPts().size(), 4u);
    auto* point = dynamic_cast<EvalPtElastoplastic*>(e->get_EvalPts()[2]);
    ASSERT_NE(point, nullptr);
    EvalPtBasis::Vector plastic(3);
    plastic(0) = 1e-3; plastic(1) = -2e-3; plastic(2) = 5e-4;
    point->set_Plastic_Strain(plastic);
    point->set_Equivalent_Plastic_Strain(0.004);
    RecordingWriter w({});  // stresses switched off
    BareAnalysis a(&w);
    a.update_Plastic_History(0, m.elements, 7, "step", &w);
    EvalPtBasis::Vector converged;
    double equivalent = 0.0;
    point->get_Plastic_variables(converged, equivalent);
    ASSERT_EQ(converged.size(), 3u);
    EXPECT_DOUBLE_EQ(converged(1), -2e-3);
    EXPECT_DOUBLE_EQ(equivalent, 0.004);
    for (EvalPtBasis* pt : e->get_EvalPts()) delete pt;
}

TEST(AnalysisBasisDefaults, EveryDefaultEndsTheRunWithItsMessage) {
    RecordingWriter w({});
    BareAnalysis a(&w);
    OLVEX_EXPECT_FATAL(a.write_Results(&w, 0, "c", 0), "AnalysisBasis:write_Results, Function not implemented yet! Exit!");
    OLVEX_EXPECT_FATAL(a.set_Status_2_Sys_Mat_Sparsity_Changed(),
                       "Error in AnalysisBasis:set_Status_2_Sys_Mat_Sparsity_Changed:(.|\n)*Function not implemented yet!");
    OLVEX_EXPECT_FATAL(a.set_Status_2_Sys_Mat_Content_Changed(),
                       "Error in AnalysisBasis:set_Status_2_Sys_Mat_Content_Changed:(.|\n)*Function not implemented yet!");
    OLVEX_EXPECT_FATAL(a.set_Status_2_RHS_Changed(),
                       "Error in AnalysisBasis:set_Status_2_RHS_Changed:(.|\n)*Function not implemented yet!");
    OLVEX_EXPECT_FATAL(a.set_Mesh_Regularization({}),
                       "Error in AnalysisBasis:set_Mesh_Regularization:(.|\n)*Function not implemented yet!");
}
