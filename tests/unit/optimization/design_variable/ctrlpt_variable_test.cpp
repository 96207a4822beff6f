// Control-point design variables on a design element meshed in process: the
// elements a control point influences, the discretization weight, moving the
// points with the mesh following, the writer output and a scalar bound.
//
// The design patch is bilinear, p = q = 1, U = V = (0, 0, 0.5, 1, 1), on the
// square [0, 2] x [0, 2] (control point (i, j) at (i, j)); "ru = 4 rv = 4"
// meshes it into 4 x 4 quads, listed v outer, u inner.

#include "unit/design/DesignFixture.h"
#include "unit/optimization/OptFixtures.h"

#include "control/Domain.h"
#include "fem_kernel/elements/quad1/ElementQuad1.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "optimization/design_variable/OptDesVarCtrPtVec.h"
#include "optimization/variable_bound/OptVarBound1dAbsScalar.h"

#include <algorithm>
#include <set>

using Opt::OptDesVarCtrPtVec;
using Opt::make_Vector3;

namespace {

class CtrlPtVariableTest : public DesignTest {
protected:
    void SetUp() override {
        DesignTest::SetUp();
        std::vector<std::vector<nurbs_test::PointData>> points(3, std::vector<nurbs_test::PointData>(3));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) points[i][j] = {double(i), double(j), 0.0, 1.0};
        patch = nurbs_test::make_Patch(5, 1, 1, {0, 0, 0.5, 1, 1}, {0, 0, 0.5, 1, 1}, points);
        plate = element(1, quad, patch);
        plate->set_refine_par({0, 0, 4, 4}, {{}, {}});
        design.add_Design_Element(plate);
        design.create_FE_Model(registry);
        ASSERT_EQ(plate->get_FE_Elements().size(), 16u);
    }
    CtrlPt* point(int i, int j) const { return patch->get_Ctrl_Net()[i][j]; }
    OptDesVarCtrPtVec* variable(const std::vector<CtrlPt*>& points, Opt::Vector3 d = make_Vector3(0, 0, 1),
                                const std::vector<Opt::OptVarBoundBasis*>& bounds = {}) {
        variables.emplace_back(new OptDesVarCtrPtVec(bounds, 0, points, d, false, &design));
        return variables.back().get();
    }
    // Positions in the design element's list of the influenced elements.
    std::set<size_t> indices(OptDesVarCtrPtVec* v) const {
        const std::vector<ElementBasis*>& list = plate->get_FE_Elements();
        std::set<size_t> out;
        for (ElementBasis* e : v->get_Influenced_Elements())
            out.insert(static_cast<size_t>(std::find(list.begin(), list.end(), e) - list.begin()));
        return out;
    }
    std::vector<double> mesh_Coordinates() const {
        std::vector<double> x;
        for (const auto& row : plate->get_MeshNodes())
            for (Node* n : row) x.insert(x.end(), {n->get_X(), n->get_Y(), n->get_Z()});
        return x;
    }

    DesignControl design;
    Nurbs2D* patch = nullptr;
    DesignElement2D* plate = nullptr;
    std::vector<std::unique_ptr<OptDesVarCtrPtVec>> variables;
};

}  // namespace

TEST_F(CtrlPtVariableTest, InfluencedElementsAreTheSpansInsideTheSupport) {
    // Corner (0, 0): support [0, 0.5] x [0, 0.5]. The clamped ends of the
    // knot vectors are spans of zero width: they add no element and do not
    // advance the count, or the indices would be shifted.
    EXPECT_EQ(indices(variable({point(0, 0)})), (std::set<size_t>{0, 1, 4, 5}));
    // The middle point: support [0, 1] x [0, 1], every element.
    std::set<size_t> all;
    for (size_t k = 0; k < 16; ++k) all.insert(k);
    EXPECT_EQ(indices(variable({point(1, 1)})), all);
    // (0, 0) and (1, 0) overlap in elements 0, 1, 4, 5: each listed once.
    OptDesVarCtrPtVec* pair = variable({point(0, 0), point(1, 0)});
    const std::vector<ElementBasis*> elements = pair->get_Influenced_Elements();
    EXPECT_EQ(elements.size(), 8u);
    EXPECT_EQ(indices(pair), (std::set<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The last corner, support [0.5, 1] x [0.5, 1].
    EXPECT_EQ(indices(variable({point(2, 2)})), (std::set<size_t>{10, 11, 14, 15}));
}

TEST_F(CtrlPtVariableTest, InfluencedElementsFollowTheParameterLinesOfAnUnevenMesh) {
    // Lines u = 0, 0.1, 0.5, 1 (explicit knots) while the mesh patch itself
    // is uniform in its own parameters: the support [0, 0.5] of the first
    // column holds the first two cells of each row.
    DesignControl other;
    std::vector<std::vector<nurbs_test::PointData>> points(3, std::vector<nurbs_test::PointData>(2));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) points[i][j] = {double(i), double(j), 0.0, 1.0};
    Nurbs2D* uneven = nurbs_test::make_Patch(6, 1, 1, {0, 0, 0.5, 1, 1}, {0, 0, 1, 1}, points);
    DesignElement2D* e = element(2, quad, uneven);
    e->set_refine_par({0, 0, 0, 0}, {{0.1, 0.5}, {}});
    other.add_Design_Element(e);
    int nodes = 100, elements = 100;
    e->mesh_Yourself(&nodes);
    e->set_FE_Nodes(registry);
    e->set_FE_Elements(registry, &elements);
    ASSERT_EQ(e->get_FE_Elements().size(), 3u);
    OptDesVarCtrPtVec v({}, 0, {uneven->get_Ctrl_Net()[0][0]}, make_Vector3(1, 0, 0), false, &other);
    const std::vector<ElementBasis*> influenced = v.get_Influenced_Elements();
    EXPECT_EQ(influenced, (std::vector<ElementBasis*>{e->get_FE_Elements()[0], e->get_FE_Elements()[1]}));
}

TEST_F(CtrlPtVariableTest, PointMissingFromItsPatchEndsTheRun) {
    CtrlPt stranger(99, 0.0, 0.0, 0.0, 1.0);
    stranger.set_Patch(patch);
    OLVEX_EXPECT_FATAL(variable({&stranger})->get_Influenced_Elements(),
                       "Error in OptDesVarCtrPtBasis::get_Influenced_Elements:\n.*Control point cannot be found in "
                       "the patch");
}

TEST_F(CtrlPtVariableTest, DiscretizationWeight) {
    EXPECT_EQ(variable({point(0, 0)})->comp_Discretization_Sensi_Weight_Fac(), 1.0);
    EXPECT_EQ(variable({point(0, 0), point(1, 0)})->comp_Discretization_Sensi_Weight_Fac(), 3.0);
    EXPECT_EQ(variable({point(0, 0), point(1, 0), point(2, 0)})->comp_Discretization_Sensi_Weight_Fac(), 3.0);
    OLVEX_EXPECT_FATAL(variable({})->comp_Discretization_Sensi_Weight_Fac(),
                       "Error in OptDesVarCtrPtBasis::comp_Discretization_Sensi_Weight_Fac:\n.*number of control "
                       "points not valid");
}

TEST_F(CtrlPtVariableTest, DisturbUndisturbAndUpdate) {
    CtrlPt* mid = point(1, 1);
    const NurbsVector start = mid->get_Position();
    const std::vector<double> before = mesh_Coordinates();
    OptDesVarCtrPtVec* v = variable({mid}, make_Vector3(0.0, 0.6, 0.8));

    // The disturbed mesh is the moved surface: (1, 1) lifted by a*0.8 in z
    // and a*0.6 in y, a tent of bilinear hat functions over the grid.
    const double a = 0.123456789;
    v->disturb_By(a);
    EXPECT_TRUE(v->is_Disturbed());
    const DesignElement2D::NodeGrid grid = plate->get_MeshNodes();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const double hat = (1.0 - std::fabs(i - 2) / 2.0) * (1.0 - std::fabs(j - 2) / 2.0);
            EXPECT_NEAR(grid[i][j]->get_X(), 0.5 * i, 1e-14);
            EXPECT_NEAR(grid[i][j]->get_Y(), 0.5 * j + 0.6 * a * hat, 1e-14);
            EXPECT_NEAR(grid[i][j]->get_Z(), 0.8 * a * hat, 1e-14);
        }
    v->undisturb();
    EXPECT_FALSE(v->is_Disturbed());
    EXPECT_EQ(v->get_Disturbance(), 0.0);
    const NurbsVector back = mid->get_Position();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(back(k), start(k));
    EXPECT_EQ(mesh_Coordinates(), before);

    // update_Design moves the point by u d and the mesh for good; the
    // initial value stays the position at construction.
    v->set_Design_Update(0.5);
    v->update_Design();
    const NurbsVector moved = mid->get_Position();
    EXPECT_NEAR(moved(0), 1.0, 1e-15);
    EXPECT_NEAR(moved(1), 1.3, 1e-15);
    EXPECT_NEAR(moved(2), 0.4, 1e-15);
    EXPECT_NEAR(grid[2][2]->get_Z(), 0.4, 1e-15);
    EXPECT_NEAR(grid[1][2]->get_Z(), 0.2, 1e-15);
    Opt::Vector initial(3, 0.0);
    v->get_initial_value(initial);
    EXPECT_EQ(opt_test::std_Of(initial), (std::vector<double>{1.0, 1.0, 0.0}));
    EXPECT_EQ(opt_test::std_Of(v->get_Position()), (std::vector<double>{moved(0), moved(1), moved(2)}));
    // A later disturbance returns to the updated mesh.
    const std::vector<double> updated = mesh_Coordinates();
    v->disturb_By(-0.01);
    v->undisturb();
    EXPECT_EQ(mesh_Coordinates(), updated);
    // The mesh patch took the new positions: reset goes to them too.
    plate->reset_FE_Nodes();
    EXPECT_EQ(mesh_Coordinates(), updated);
}

TEST_F(CtrlPtVariableTest, ScalarBoundClipsTheUpdate) {
    Opt::OptVarBound1dAbsScalar bound(1, 1.0, -1.0);
    OptDesVarCtrPtVec* v = variable({point(2, 1)}, make_Vector3(2.0, 0.0, 0.0), {&bound});
    v->set_Design_Update(0.8);
    v->update_Design();
    v->set_Design_Update(0.5);
    EXPECT_EQ(v->enforce_Bounds(), 1);
    EXPECT_NEAR(v->get_Design_Update(), 0.2, 1e-15);
    EXPECT_TRUE(v->is_Bound_Active());
    // Reducing a zero update gives +x (the base rule).
    v->set_Design_Update(0.0);
    v->reduce_Design_Update(0.3);
    EXPECT_EQ(v->get_Design_Update(), 0.3);
    EXPECT_EQ(opt_test::std_Of(v->get_Design_Update_Vec()), (std::vector<double>{0.3, 0.0, 0.0}));
}

TEST_F(CtrlPtVariableTest, WriterOutputUnderTheControlPointIds) {
    OptDesVarCtrPtVec* v = variable({point(1, 0), point(1, 2)}, make_Vector3(0.0, 3.0, 4.0));
    v->set_Problem_Index(1);
    opt_test::RecordingWriter writer;
    v->print_Yourself(&writer, 1, "Design", "");
    GlobalVectorC g(2);
    g.set_Value_At(1, 2.0);
    v->print_From_Global_Grad_Vec(g, OutputDataType::PURE_GRADIENT, &writer, 1, "Grad", "");
    v->print_From_Global_Grad_Vec(g, OutputDataType::SMOOTH_GRADIENT, &writer, 1, "Smooth", "");
    ASSERT_EQ(writer.outputs.size(), 6u);
    const int ids[2] = {point(1, 0)->get_ID(), point(1, 2)->get_ID()};
    const struct {
        int type;
        double factor;
        const char* name;
    } expected[3] = {{OutputDataType::DESIGN_VARIABLES, 1.0, "Design"},
                     {OutputDataType::PURE_GRADIENT, 2.0, "Grad"},
                     {OutputDataType::SMOOTH_GRADIENT, 2.0, "Smooth"}};
    for (size_t k = 0; k < 6; ++k) {
        const auto& out = writer.outputs[k];
        EXPECT_EQ(out.node_id, ids[k % 2]) << k;
        EXPECT_EQ(out.data_type, expected[k / 2].type) << k;
        EXPECT_EQ(out.result_name, expected[k / 2].name) << k;
        EXPECT_NEAR(out.values[0], 0.0, 1e-15);
        EXPECT_NEAR(out.values[1], 0.6 * expected[k / 2].factor, 1e-15) << k;
        EXPECT_NEAR(out.values[2], 0.8 * expected[k / 2].factor, 1e-15) << k;
    }
    OLVEX_EXPECT_FATAL(v->print_From_Global_Grad_Vec(g, 7, &writer, 1, "Grad", ""),
                       "OptDesVarCtrPtVec::print_From_Global_Vec\n.*Unknown gradient type specified for output!");
    // The gradient vectors along the direction.
    v->set_Pure_Gradient(-1.0);
    Opt::Vector out;
    bool valid = false;
    v->get_Pure_Gradient_Vec(out, valid);
    EXPECT_TRUE(valid);
    EXPECT_NEAR(out(2), -0.8, 1e-15);
}

TEST_F(CtrlPtVariableTest, InterpolatedMeshOfACurvedPatchFollowsItsControlPoints) {
    // A rational biquadratic patch with an interior knot meshed into quads:
    // its grid has fewer lines than the refined net has points, so the mesh
    // follows the surface itself. The expectation is a fresh element meshed
    // on the moved patch.
    DesignControl other;
    Nurbs2D* curved = nurbs_test::make_Rational_Patch(7);
    DesignElement2D* e = element(3, quad, curved);
    e->set_refine_par({0, 0, 3, 2}, {{}, {}});
    other.add_Design_Element(e);
    int counter = 200;
    e->mesh_Yourself(&counter);
    auto coordinates = [](const DesignElement2D* d) {
        std::vector<double> x;
        for (const auto& row : d->get_MeshNodes())
            for (Node* n : row) x.insert(x.end(), {n->get_X(), n->get_Y(), n->get_Z()});
        return x;
    };
    const std::vector<double> before = coordinates(e);
    OptDesVarCtrPtVec v({}, 0, {curved->get_Ctrl_Net()[1][1]}, make_Vector3(0.0, 0.0, 1.0), false, &other);
    v.disturb_By(0.3);
    DesignElement2D* reference = element(4, quad, curved);
    reference->set_refine_par({0, 0, 3, 2}, {{}, {}});
    int other_counter = 500;
    reference->mesh_Yourself(&other_counter);
    const std::vector<double> expected = coordinates(reference);
    ASSERT_NE(expected, before);
    EXPECT_EQ(coordinates(e), expected);
    v.undisturb();
    EXPECT_EQ(coordinates(e), before);
    v.set_Design_Update(0.3);
    v.update_Design();
    EXPECT_EQ(coordinates(e), expected);
    // The mesh patch took the moved grid points.
    e->reset_FE_Nodes();
    EXPECT_EQ(coordinates(e), expected);
    for (DesignElement2D* d : {e, reference})
        for (const auto& row : d->get_MeshNodes())
            for (Node* n : row) delete n;
}

TEST_F(CtrlPtVariableTest, IsogeometricElementsAreListedAndFoundInTheSupports) {
    // Degree 2 along u, U = (0, 0, 0, 0.5, 1, 1, 1), degree 1 along v, meshed
    // into Kirchhoff-Love shells with each span cut in two: the four elements
    // cover u in [0, .25], [.25, .5], [.5, .75], [.75, 1]. The supports:
    // point 0 [0, 0.5] -> elements 0, 1; point 1 [0, 1] -> all; point 3
    // [0.5, 1] -> elements 2, 3.
    DesignControl other;
    std::vector<std::vector<nurbs_test::PointData>> points(4, std::vector<nurbs_test::PointData>(2));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) points[i][j] = {double(i), double(j), 0.1 * i * (3 - i), 1.0};
    Nurbs2D* strip = nurbs_test::make_Patch(8, 2, 1, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 1, 1}, points);
    DesignElement2D* e = element(5, shell, strip);
    e->set_refine_par({0, 0, 2, 0}, {{}, {}});
    other.add_Design_Element(e);
    int nodes = 400, elements = 400;
    e->mesh_Yourself(&nodes);
    e->set_FE_Nodes(registry);
    e->set_FE_Elements(registry, &elements);
    const std::vector<ElementBasis*>& list = e->get_FE_Elements();
    ASSERT_EQ(list.size(), 4u);
    auto influenced = [&](int i) {
        OptDesVarCtrPtVec v({}, 0, {strip->get_Ctrl_Net()[i][0]}, make_Vector3(0, 0, 1), false, &other);
        std::set<size_t> out;
        for (ElementBasis* x : v.get_Influenced_Elements())
            out.insert(static_cast<size_t>(std::find(list.begin(), list.end(), x) - list.begin()));
        return out;
    };
    EXPECT_EQ(influenced(0), (std::set<size_t>{0, 1}));
    EXPECT_EQ(influenced(1), (std::set<size_t>{0, 1, 2, 3}));
    EXPECT_EQ(influenced(3), (std::set<size_t>{2, 3}));
}

// A design element whose finite elements were made outside its list (no
// input makes one since the isogeometric elements are listed too): a
// variable on it moves the nodes of a domain's elements but finds none of
// them, which the set-up refuses naming the block; a domain that its nodes
// do not reach, and a variable that finds its elements, pass.
TEST_F(CtrlPtVariableTest, EmptyInfluenceOverMovedNodesIsRefused) {
    DesignControl other;
    Nurbs2D* square = bilinear(0, 0, 1, 1);
    DesignElement2D* e = element(6, quad, square);
    other.add_Design_Element(e);
    int nodes = 300;
    e->mesh_Yourself(&nodes);
    const DesignElement2D::NodeGrid grid = e->get_MeshNodes();
    ElementQuad1* cell = new ElementQuad1(301, part, {grid[0][0], grid[1][0], grid[1][1], grid[0][1]}, material, quad);
    Domain moved(7, {cell});
    Domain elsewhere(8, std::vector<ElementBasis*>{});
    OptDesVarCtrPtVec v({}, 0, {square->get_Ctrl_Net()[1][1]}, make_Vector3(0, 0, 1), false, &other);
    v.refuse_Empty_Influence(&elsewhere, "OPT-VAR 4");
    OLVEX_EXPECT_FATAL_LINES(v.refuse_Empty_Influence(&moved, "OPT-VAR 4 (model.dat line 12)"),
                             (std::vector<std::string>{
                                 "Error in OptDesVarCtrPtBasis::refuse_Empty_Influence:",
                                 "OPT-VAR 4 (model.dat line 12): control point " +
                                     std::to_string(square->get_Ctrl_Net()[1][1]->get_ID()) +
                                     " moves mesh nodes of the elements of EL-DOMAIN 7, but no finite element of "
                                     "the design model lies in the support; the variable's gradients would be "
                                     "zero. Exit!"}));
    // The mesh of the fixture's plate lists its elements: no refusal.
    Domain all(9, plate->get_FE_Elements());
    variable({point(1, 1)})->refuse_Empty_Influence(&all, "OPT-VAR 5");
    delete cell;
    for (const auto& row : grid)
        for (Node* n : row) delete n;
}
