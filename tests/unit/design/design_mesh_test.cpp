// Design elements meshed at unit level: the interpolated grid of a Quad1
// element, the isogeometric grid and knot spans of a NURBS shell element,
// refinement steps, the mesh-moving operations and the design control.

#include "unit/design/DesignFixture.h"

#include "fem_kernel/elements/shell_NURBS_KL/ElementShell_NURBS_KL.h"

#include <cmath>
#include <string>

using nurbs_test::make_Rational_Patch;

namespace {

// The x coordinates of the first grid row along u (v index 0).
std::vector<double> x_Along_U(const DesignElement2D::NodeGrid& grid) {
    // The outer index of the grid runs along u, so taking the first node of each row walks along
    // the edge v = 0.
    std::vector<double> x;
    for (const std::vector<Node*>& row : grid) x.push_back(row[0]->get_X());
    return x;
}

// The order of the nodes is kept, so a comparison also checks the numbering direction of a cell.
std::vector<int> ids(const std::vector<Node*>& nodes) {
    std::vector<int> out;
    for (Node* n : nodes) out.push_back(n->get_ID());
    return out;
}

}  // namespace

TEST_F(DesignTest, InterpolatedPlateNumbersNodesAndElementsWithUFastest) {
    DesignControl design;
    DesignElement2D* plate = element(1, quad, bilinear(0, 0, 4, 2));
    // The four integers are dp, dq, ru, rv. Splitting the 4 x 2 plate into 4 and 2 gives unit
    // cells, so the node coordinates are whole numbers.
    plate->set_refine_par({0, 0, 4, 2}, {{}, {}});
    design.add_Design_Element(plate);
    design.create_FE_Model(registry);

    // 5 x 3 grid points; node k at x = (k - 1) mod 5, y = (k - 1) div 5.
    ASSERT_EQ(registry->nodes().size(), 15u);
    // Node 7, for example, gives 6 mod 5 = 1 and 6 div 5 = 1, the point (1, 1). The division is
    // meant to be an integer one.
    for (int k = 1; k <= 15; ++k) {
        Node* node = registry->get_Node_Of_Id(k, true);
        EXPECT_DOUBLE_EQ(node->get_X(), (k - 1) % 5) << k;
        EXPECT_DOUBLE_EQ(node->get_Y(), (k - 1) / 5) << k;
        EXPECT_DOUBLE_EQ(node->get_Z(), 0.0);
    }
    // 8 cells in EL-TOP 1, u fastest, counter-clockwise.
    const std::vector<ElementBasis*> el_top = registry->get_Elements_Of_ElTop(1, true);
    ASSERT_EQ(el_top.size(), 8u);
    // A cell takes two nodes of its lower row and then the two above them in reverse, 5 higher: 1,
    // 2, then 7, 6. The eighth cell is the last of the second row and starts at node 9.
    EXPECT_EQ(ids(el_top[0]->get_Nodes()), (std::vector<int>{1, 2, 7, 6}));
    EXPECT_EQ(ids(el_top[3]->get_Nodes()), (std::vector<int>{4, 5, 10, 9}));
    EXPECT_EQ(ids(el_top[7]->get_Nodes()), (std::vector<int>{9, 10, 15, 14}));
    for (int e = 1; e <= 8; ++e) EXPECT_EQ(el_top[e - 1], registry->get_Element_Of_Id(e, true));
    // The design element lists its cells in the same order (v outer, u inner).
    EXPECT_EQ(plate->get_FE_Elements(), el_top);

    // The bilinear mesh patch stands on the grid, uniform in its own parameters.
    Nurbs2D* mesh = plate->get_Nurbs_Patch2D_refined();
    // The control counts are highest indices: 4 and 2 stand for 5 and 3 points, which with degree
    // 1 need 7 and 5 knots.
    EXPECT_EQ(mesh->get_P_Deg(), 1);
    EXPECT_EQ(mesh->get_N_Ctrl(), 4);
    EXPECT_EQ(mesh->get_M_Ctrl(), 2);
    const NurbsVector U = mesh->get_Knot_Vector_U(), V = mesh->get_Knot_Vector_V();
    EXPECT_EQ(std::vector<double>(U.begin(), U.end()), (std::vector<double>{0, 0, 0.25, 0.5, 0.75, 1, 1}));
    EXPECT_EQ(std::vector<double>(V.begin(), V.end()), (std::vector<double>{0, 0, 0.5, 1, 1}));
    const DesignElement2D::NodeGrid grid = plate->get_MeshNodes();
    const Nurbs2D::CtrlNet net = mesh->get_Ctrl_Net();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
            // The grid is indexed u first while the numbers run u fastest: i = 2, j = 1 is node 8.
            EXPECT_EQ(grid[i][j]->get_ID(), j * 5 + i + 1);
            EXPECT_DOUBLE_EQ(net[i][j]->x, grid[i][j]->get_X());
            EXPECT_DOUBLE_EQ(net[i][j]->y, grid[i][j]->get_Y());
        }
}

TEST_F(DesignTest, InterpolatedParameterLines) {
    // One row of the table: a patch range, the refinement steps applied in order, and the grid
    // lines expected along u.
    struct Case {
        const char* name;
        std::vector<double> U;  // of a patch with x = u
        std::vector<std::vector<int>> counts;                   // per step: dp, dq, ru, rv
        std::vector<std::vector<std::vector<double>>> knots;    // per step: u knots, v knots
        std::vector<double> lines;
    };
    // A count splits the whole range evenly, whatever explicit knots are given beside it: 2 with
    // the knot 0.25 yields 0.25 and 0.5. Lines of several steps are merged, so 0.5 given twice
    // appears once.
    const std::vector<Case> cases = {
        {"split of a shifted range", {2, 2, 4, 4}, {{0, 0, 4, 0}}, {{{}, {}}}, {2, 2.5, 3, 3.5, 4}},
        {"explicit knots of two steps",
         {0, 0, 1, 1},
         {{0, 0, -1, -1}, {0, 0, -1, -1}},
         {{{0.25, 0.5}, {}}, {{0.5, 0.75}, {}}},
         {0, 0.25, 0.5, 0.75, 1}},
        {"no refinement: ends only", {0, 0, 1, 1}, {}, {}, {0, 1}},
        {"split count 1 or below adds nothing", {0, 0, 1, 1}, {{0, 0, 1, 0}, {0, 0, -3, 0}}, {{{}, {}}, {{}, {}}},
         {0, 1}},
        {"explicit and generated in one step", {0, 0, 1, 1}, {{0, 0, 2, 0}}, {{{0.25}, {}}}, {0, 0.25, 0.5, 1}},
    };
    for (const Case& c : cases) {
        // The patch spans x over the same range as its knots, so the x coordinates of the grid can
        // be read directly as parameter values.
        DesignElement2D* e = element(1, quad, bilinear(c.U.front(), 0, c.U.back(), 1, c.U));
        for (std::size_t s = 0; s < c.counts.size(); ++s) e->set_refine_par(c.counts[s], c.knots[s]);
        int counter = 0;
        e->mesh_Yourself(&counter);
        // The expected lines are exact binary fractions, which is why they can be compared without
        // a tolerance.
        EXPECT_EQ(x_Along_U(e->get_MeshNodes()), c.lines) << c.name;
    }
}

TEST_F(DesignTest, InterpolatedGridOfACurvedPatchIgnoresItsInteriorKnots) {
    // The interior knot 0.5 is no line: without refinement the grid is 2 x 2,
    // on the patch's corners.
    Nurbs2D* patch = make_Rational_Patch();
    DesignElement2D* e = element(1, quad, patch);
    // The counter holds the last number given out, so starting at 10 makes the first node 11 and
    // leaves 14 after four nodes.
    int counter = 10;
    e->mesh_Yourself(&counter);
    const DesignElement2D::NodeGrid grid = e->get_MeshNodes();
    ASSERT_EQ(grid.size(), 2u);
    ASSERT_EQ(grid[0].size(), 2u);
    EXPECT_EQ(counter, 14);
    EXPECT_EQ(grid[0][0]->get_ID(), 11);
    EXPECT_EQ(grid[1][1]->get_ID(), 14);
    // The interpolated nodes lie on the surface itself, so the last grid node must match the patch
    // evaluated at the end of both ranges.
    const NurbsVector corner = patch->eval_Surface_Point(1.0, 1.0);
    EXPECT_NEAR(grid[1][1]->get_X(), corner(0), 1e-14);
    EXPECT_NEAR(grid[1][1]->get_Z(), corner(2), 1e-14);
    // The mesh patch has knots only for its own grid lines; the interior knot of the design patch
    // does not carry over.
    const NurbsVector U = e->get_Nurbs_Patch2D_refined()->get_Knot_Vector_U();
    EXPECT_EQ(std::vector<double>(U.begin(), U.end()), (std::vector<double>{0, 0, 1, 1}));
}

TEST_F(DesignTest, IsogeometricGridStandsOnTheControlPointsAndEachSpanGetsItsNodes) {
    Nurbs2D* patch = make_Rational_Patch();
    DesignElement2D* e = element(1, shell, patch);
    // The ansatz follows from the property: the shell property makes the element isogeometric,
    // where the Quad1 property makes it interpolated.
    EXPECT_EQ(e->get_Ansatz_Typ(), DesignElement2D::kIsogeometric);
    int counter = 0;
    e->mesh_Yourself(&counter);
    EXPECT_EQ(counter, 12);

    const DesignElement2D::NodeGrid grid = e->get_MeshNodes();
    // Degree 2 with one interior knot in u gives 4 control points, and none in v gives 3, hence
    // the 12 nodes.
    ASSERT_EQ(grid.size(), 4u);
    ASSERT_EQ(grid[0].size(), 3u);
    const Nurbs2D::CtrlNet net = patch->get_Ctrl_Net();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(grid[i][j]->get_ID(), j * 4 + i + 1);
            EXPECT_DOUBLE_EQ(grid[i][j]->get_X(), net[i][j]->x);
            EXPECT_DOUBLE_EQ(grid[i][j]->get_Y(), net[i][j]->y);
            EXPECT_DOUBLE_EQ(grid[i][j]->get_Z(), net[i][j]->z);
        }

    // Two spans: grid rows 0-2 and 1-3, all columns, u fastest.
    const std::vector<DesignElement2D::KnotSpan> spans = e->get_Knot_Spans();
    ASSERT_EQ(spans.size(), 2u);
    // A span is named by the index of the knot that opens it. With U = (0, 0, 0, 0.5, 1, 1, 1) the
    // non-empty ones start at 2 and 3.
    EXPECT_EQ(spans[0].span_u, 2);
    EXPECT_EQ(spans[1].span_u, 3);
    EXPECT_EQ(spans[0].span_v, 2);
    EXPECT_EQ(ids(spans[0].nodes), (std::vector<int>{1, 2, 3, 5, 6, 7, 9, 10, 11}));
    // The first grid row of a span is its index less the degree: 3 - 2 = 1, so the rows 1 to 3
    // hold nodes 2, 3, 4, and each further column adds 4.
    EXPECT_EQ(ids(spans[1].nodes), (std::vector<int>{2, 3, 4, 6, 7, 8, 10, 11, 12}));
}

TEST_F(DesignTest, IsogeometricRefinementStepsAndSpans) {
    {
        // ru = 2 splits both non-empty spans: knots 0.25 and 0.75, 4 spans.
        DesignElement2D* e = element(1, shell, make_Rational_Patch());
        e->set_refine_par({0, 0, 2, 0}, {{}, {}});
        // The knots are generated when the step is set, before any meshing. An isogeometric
        // element splits each non-empty span, not the whole range: the midpoints of 0 to 0.5 and
        // of 0.5 to 1.
        EXPECT_EQ(e->get_Knots_U()[0], (std::vector<double>{0.25, 0.75}));
        int counter = 0;
        e->mesh_Yourself(&counter);
        EXPECT_EQ(e->get_Knot_Spans().size(), 4u);
        // The two inserted knots add two control points in u: 4 + 2 = 6, by 3 in v.
        EXPECT_EQ(counter, 6 * 3);
    }
    {
        // U = (0, 0, 1, 1) split into 3: 1/3 and 2/3.
        DesignElement2D* e = element(1, shell, bilinear(0, 0, 1, 1));
        e->set_refine_par({0, 0, 3, 1}, {{}, {}});
        ASSERT_EQ(e->get_Knots_U()[0].size(), 2u);
        EXPECT_DOUBLE_EQ(e->get_Knots_U()[0][0], 1.0 / 3.0);
        EXPECT_DOUBLE_EQ(e->get_Knots_U()[0][1], 2.0 / 3.0);
        // A count of 1 leaves the span whole and gives no knot.
        EXPECT_TRUE(e->get_Knots_V()[0].empty());
    }
    {
        // Two steps of dp = 1 raise the degree in u by 2.
        DesignElement2D* e = element(1, shell, make_Rational_Patch());
        e->set_refine_par({1, 0, 0, 0}, {{}, {}});
        e->set_refine_par({1, 0, 0, 0}, {{}, {}});
        int counter = 0;
        e->mesh_Yourself(&counter);
        // The degree starts at 2 and each step adds 1. Elevation leaves the number of spans alone
        // but widens each one to (4 + 1) x (2 + 1) = 15 nodes.
        EXPECT_EQ(e->get_Nurbs_Patch2D_refined()->get_P_Deg(), 4);
        EXPECT_EQ(e->get_Nurbs_Patch2D_refined()->get_Q_Deg(), 2);
        EXPECT_EQ(e->get_Knot_Spans().size(), 2u);
        EXPECT_EQ(e->get_Knot_Spans()[0].nodes.size(), 15u);
    }
    {
        // A repeated interior knot: the empty span makes no entry.
        std::vector<std::vector<nurbs_test::PointData>> pts(5, std::vector<nurbs_test::PointData>(3));
        // The double knot takes one more control point than a single one: 8 knots less degree 2
        // less 1 gives 5 in u.
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 3; ++j) pts[i][j] = {double(i), double(j), 0.1 * i * j, 1.0};
        DesignElement2D* e = element(
            1, shell, nurbs_test::make_Patch(0, 2, 2, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, pts));
        int counter = 0;
        e->mesh_Yourself(&counter);
        const std::vector<DesignElement2D::KnotSpan> spans = e->get_Knot_Spans();
        ASSERT_EQ(spans.size(), 2u);
        EXPECT_EQ(spans[0].span_u, 2);
        // The span from index 3 to 4 has no length and is skipped, so the second entry opens at
        // index 4. Its rows are 4 - 2 = 2 to 4, nodes 3, 4, 5, with 5 more per column.
        EXPECT_EQ(spans[1].span_u, 4);
        EXPECT_EQ(ids(spans[1].nodes), (std::vector<int>{3, 4, 5, 8, 9, 10, 13, 14, 15}));
    }
}

TEST_F(DesignTest, RefinedPatchIsTheDesignSurface) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> counts;
        std::vector<std::vector<std::vector<double>>> knots;
    };
    // The cases mix elevation, generated knots and explicit ones, including 0.5, which the patch
    // already has in u, and the ends of the range. None of these may change the surface.
    const std::vector<Case> cases = {
        {"split and elevate", {{1, 1, 2, 3}}, {{{}, {}}}},
        {"explicit and generated knots in one step", {{0, 1, 2, 2}}, {{{0.1, 0.5, 0.6}, {0.3, 0.5}}}},
        {"two steps, knots at the range ends", {{1, 0, -1, -1}, {0, 1, 4, 0}}, {{{0.0, 0.7, 1.0}, {1.0}}, {{}, {}}}},
    };
    for (const Case& c : cases) {
        Nurbs2D* patch = make_Rational_Patch();
        DesignElement2D* e = element(1, shell, patch);
        for (std::size_t s = 0; s < c.counts.size(); ++s) e->set_refine_par(c.counts[s], c.knots[s]);
        int counter = 0;
        e->mesh_Yourself(&counter);
        const Nurbs2D* refined = e->get_Nurbs_Patch2D_refined();
        // The refined patch must be a separate object, since the design patch is the reference for
        // the comparison below.
        ASSERT_NE(refined, patch);
        EXPECT_GT(refined->get_N_Ctrl(), patch->get_N_Ctrl()) << c.name;
        double worst = 0.0;
        // Both patches are evaluated at the same 21 x 21 parameter pairs, ends included, so the
        // parametrisation has to be kept as well as the shape.
        for (int a = 0; a <= 20; ++a)
            for (int b = 0; b <= 20; ++b) {
                const NurbsVector s0 = patch->eval_Surface_Point(a / 20.0, b / 20.0);
                const NurbsVector s1 = refined->eval_Surface_Point(a / 20.0, b / 20.0);
                for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(s0(k) - s1(k)));
            }
        EXPECT_LT(worst, 1e-13) << c.name;
    }
}

TEST_F(DesignTest, RefinementParametersAreChecked) {
    struct Case {
        const char* name;
        std::vector<int> counts;
        std::vector<std::vector<double>> knots;
        const char* message;
    };
    // Each case breaks a single rule. The messages are matched as regular expressions, hence the
    // escaped brackets, and their wording differs between u and v, so both directions are listed.
    const std::vector<Case> cases = {
        {"five integers", {0, 0, 0, 0, 0}, {{}, {}},
         "Number of refinement parameters and required parameters do not match"},
        {"three knot lists", {0, 0, 0, 0}, {{}, {}, {}},
         "Number of refinement parameters and required parameters do not match"},
        {"u knots decreasing", {0, 0, 0, 0}, {{0.3, 0.2}, {}},
         "Knots \\(u-dir\\) to be inserted are not monotonically increasing!"},
        {"u knot below the range", {0, 0, 0, 0}, {{-0.1}, {}},
         "One or more knots \\(u-dir\\) to be inserted are either too small or too large!"},
        {"v knots decreasing", {0, 0, 0, 0}, {{}, {0.9, 0.1}},
         "Knots \\(v-dir\\) vector to be inserted are not monotonically increasing!"},
        {"v knot above the range", {0, 0, 0, 0}, {{}, {1.5}},
         "One or More knots \\(v-dir\\) to be inserted are either too small or too large!"},
    };
    for (const Case& c : cases) {
        // A fresh element per case keeps the steps of one case out of the next.
        DesignElement2D* e = element(1, quad, bilinear(0, 0, 1, 1));
        OLVEX_EXPECT_FATAL(e->set_refine_par(c.counts, c.knots),
                           std::string("Error in DesignElement2D::set_refine_par:\n.*") + c.message)
            << c.name;
    }
    // Equal neighbours and the last knot pass.
    DesignElement2D* e = element(1, quad, bilinear(0, 0, 1, 1));
    // The order need not be strict and the range includes its ends: 0.5 twice and 1.0 are accepted
    // and recorded as one step.
    e->set_refine_par({0, 0, 0, 0}, {{0.5, 0.5, 1.0}, {}});
    EXPECT_EQ(e->get_Knots_U().size(), 1u);
}

TEST_F(DesignTest, ElementKindsOfTheProperty) {
    PropertyTruss1* truss = new PropertyTruss1(3, 1.0, 0.0, "TOTAL");
    registry->add_PropertyBasis(truss, true);
    // A property of an unsupported element type is refused while the design element is
    // constructed, before any meshing.
    OLVEX_EXPECT_FATAL(element(1, truss, bilinear(0, 0, 1, 1)),
                       "Error in DesignElement2D::constructor:\n.*Elementtype: Truss1 is not yet defined for "
                       "DesignElemntNurbs2D!");

    // A NURBS shell property: one NURBS Kirchhoff-Love shell per non-empty
    // knot span (two in u, one in v), on the nine control points of its span.
    DesignControl design;
    DesignElement2D* e = element(1, shell, make_Rational_Patch());
    design.add_Design_Element(e);
    design.create_FE_Model(registry);
    ASSERT_EQ(registry->elements().size(), 2u);
    const DesignElement2D::NodeGrid grid = e->get_MeshNodes();
    for (int k = 1; k <= 2; ++k) {
        // The cast gives null for any other element type, so it is checked before the element is
        // used.
        auto* shell_element = dynamic_cast<ElementShell_NURBS_KL*>(registry->get_Element_Of_Id(k, true));
        ASSERT_NE(shell_element, nullptr) << k;
        // Element 1 belongs to the span opening at knot 2, element 2 to the one opening at knot 3.
        EXPECT_EQ(shell_element->get_Span_U(), k + 1);
        EXPECT_EQ(shell_element->get_Span_V(), 2);
        // The value is the strip parameter of a design element built without one.
        EXPECT_EQ(shell_element->get_Strip_Factor(), -1.0);
        // The elements refer to the refined patch even though no refinement step was set.
        EXPECT_EQ(shell_element->get_Patch(), e->get_Nurbs_Patch2D_refined());
        ASSERT_EQ(shell_element->get_Nodes().size(), 9u);
        // Node 5: u index span - 2 + 2, v index 1.
        EXPECT_EQ(shell_element->get_Nodes()[5], grid[static_cast<std::size_t>(k + 1)][1]);
    }
}

TEST_F(DesignTest, DesignControlNumbersAcrossElementsAndDoesNothingWithoutThem) {
    // A control without design elements must leave the registry without nodes and elements.
    DesignControl empty;
    empty.create_FE_Model(registry);
    EXPECT_TRUE(registry->nodes().empty());
    EXPECT_TRUE(registry->elements().empty());

    DesignControl design;
    DesignElement2D* first = element(1, quad, bilinear(0, 0, 1, 1));
    DesignElement2D* second = element(2, quad, bilinear(5, 0, 6, 1));
    // Splitting only v gives the second element 2 x 3 nodes and two cells.
    second->set_refine_par({0, 0, 0, 2}, {{}, {}});
    design.add_Design_Element(first);
    design.add_Design_Element(second);
    design.create_FE_Model(registry);
    EXPECT_EQ(design.get_Nmb_Design_Elements(), 2);
    EXPECT_EQ(design.get_Design_Elements(), (std::vector<DesignElementBasis*>{first, second}));
    // Nodes 1-4 and 5-10, elements 1 and 2-3.
    ASSERT_EQ(registry->nodes().size(), 10u);
    // The numbering runs on from the first element: node 5 is the first corner of the second, at x
    // = 5.
    EXPECT_DOUBLE_EQ(registry->get_Node_Of_Id(5, true)->get_X(), 5.0);
    ASSERT_EQ(registry->elements().size(), 3u);
    // The second element has the node rows 5 6, 7 8 and 9 10, so its upper cell is 7, 8, 10, 9.
    EXPECT_EQ(ids(registry->get_Element_Of_Id(3, true)->get_Nodes()), (std::vector<int>{7, 8, 10, 9}));
    // The maximum is static and shared by the tests in one process, so only a lower bound can be
    // expected.
    EXPECT_EQ(DesignElementBasis::max_Id >= 2, true);
}

TEST_F(DesignTest, PatchLookUpTakesTheFirstMatch) {
    // The two patches have the same geometry and differ only in their id, so the look-up can tell
    // them apart by nothing else.
    Nurbs2D* shared = nurbs_test::make_Patch(901, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                                             {{{0, 0, 0, 1}, {0, 1, 0, 1}}, {{1, 0, 0, 1}, {1, 1, 0, 1}}});
    Nurbs2D* other = nurbs_test::make_Patch(902, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                                            {{{0, 0, 0, 1}, {0, 1, 0, 1}}, {{1, 0, 0, 1}, {1, 1, 0, 1}}});
    DesignControl design;
    // The search for 901 has to pass over the first element, and then return the second and not
    // the third, which has the same patch.
    DesignElement2D* a = element(1, quad, other);
    DesignElement2D* b = element(2, quad, shared);
    DesignElement2D* c = element(3, quad, shared);
    design.add_Design_Element(a);
    design.add_Design_Element(b);
    design.add_Design_Element(c);
    EXPECT_EQ(design.get_DesignEl2D_to_Patch_ID(901), b);
    EXPECT_EQ(design.get_DesignEl2D_to_Patch_ID(902), a);
    // An id that belongs to no element is a fatal error, not a null result.
    OLVEX_EXPECT_FATAL(design.get_DesignEl2D_to_Patch_ID(9),
                       "Error in DesignControl::get_DesignEl2D_to_Patch_ID:\n.*Patch 9 can not be found in any "
                       "Designelement!");
}

TEST_F(DesignTest, MeshFollowsMovedControlPoints) {
    Nurbs2D* patch = make_Rational_Patch();
    DesignElement2D* e = element(1, shell, patch);
    // The refinement combines elevation in u with knot insertion in both directions, so moving one
    // design point has to be carried through both operations.
    e->set_refine_par({1, 0, 2, 2}, {{}, {}});
    int counter = 0;
    e->mesh_Yourself(&counter);
    // This copy of the grid holds node pointers, so positions() reads the current coordinates at
    // each call.
    const DesignElement2D::NodeGrid grid = e->get_MeshNodes();
    auto positions = [&grid]() {
        std::vector<double> out;
        for (const auto& row : grid)
            for (Node* n : row) {
                out.push_back(n->get_X());
                out.push_back(n->get_Y());
                out.push_back(n->get_Z());
            }
        return out;
    };
    // It walks the net in the same order as positions(), u outside and v inside, so the two lists
    // can be compared entry by entry.
    auto refined_Positions = [e]() {
        std::vector<double> out;
        for (const auto& row : e->get_Nurbs_Patch2D_refined()->get_Ctrl_Net())
            for (CtrlPt* p : row) {
                out.push_back(p->x);
                out.push_back(p->y);
                out.push_back(p->z);
            }
        return out;
    };
    const std::vector<double> before = positions();
    const std::vector<double> refined_before = refined_Positions();
    EXPECT_EQ(before, refined_before);

    // Move an interior control point of the design patch.
    CtrlPt* moved = patch->get_Ctrl_Net()[1][1];
    // The vector is a local copy, so the change takes effect only once it is written back with
    // set_Position.
    NurbsVector p = moved->get_Position();
    p(2) += 0.75;
    moved->set_Position(p);
    // The independent expectation: a fresh element on the moved patch.
    DesignElement2D* reference = element(2, shell, patch);
    // The same refinement gives the same grid layout, so the coordinates correspond one to one;
    // the counter of 100 keeps the node numbers apart.
    reference->set_refine_par({1, 0, 2, 2}, {{}, {}});
    int other_counter = 100;
    reference->mesh_Yourself(&other_counter);
    std::vector<double> expected;
    for (const auto& row : reference->get_MeshNodes())
        for (Node* n : row) {
            expected.push_back(n->get_X());
            expected.push_back(n->get_Y());
            expected.push_back(n->get_Z());
        }
    // If the move had changed nothing, the checks below would hold without testing anything.
    ASSERT_NE(expected, before);

    // Only the nodes follow the moved design patch here; the refined patch keeps its old control
    // points.
    e->disturb_FE_Nodes();
    EXPECT_EQ(positions(), expected);
    EXPECT_EQ(refined_Positions(), refined_before);

    // The nodes go back to the positions that the refined patch still holds.
    e->reset_FE_Nodes();
    EXPECT_EQ(positions(), before);

    // This time both the nodes and the refined patch take the new positions.
    e->update_Refined_Patch();
    EXPECT_EQ(positions(), expected);
    EXPECT_EQ(refined_Positions(), expected);
    // The weights of the refined patch stay: it is still the moved surface.
    const NurbsVector s0 = patch->eval_Surface_Point(0.3, 0.6);
    const NurbsVector s1 = e->get_Nurbs_Patch2D_refined()->eval_Surface_Point(0.3, 0.6);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s0(k), s1(k), 1e-13);
}

TEST_F(DesignTest, BendingStripTakesItsGridAndACopyOfThePatch) {
    Nurbs2D* patch = make_Rational_Patch(77);
    DesignElement2D* source = element(1, shell, patch);
    int counter = 0;
    source->mesh_Yourself(&counter);
    // This constructor takes over an existing grid and a strip parameter. The element is
    // isogeometric although its property is Quad1, which otherwise gives an interpolated one.
    DesignElement2D* strip = new DesignElement2D(9, part, material, quad, patch, 0.5, source->get_MeshNodes());
    // The strip is built directly and not through element(), so it is added to the fixture's list
    // by hand.
    built.push_back(strip);
    EXPECT_EQ(strip->get_Ansatz_Typ(), DesignElement2D::kIsogeometric);
    EXPECT_EQ(strip->get_Strip_Parameter(), 0.5);
    EXPECT_EQ(source->get_Strip_Parameter(), -1.0);
    // The grids compare as pointers: the strip shares the nodes of its source and makes none of
    // its own.
    EXPECT_EQ(strip->get_MeshNodes(), source->get_MeshNodes());
    EXPECT_EQ(strip->get_Nurbs_Patch2D(), patch);
    Nurbs2D* copy = strip->get_Nurbs_Patch2D_refined();
    ASSERT_NE(copy, nullptr);
    // The copy has its own id and its own control points with the same coordinates, while
    // get_Nurbs_Patch2D() still returns the original.
    EXPECT_NE(copy->get_ID(), 77);
    EXPECT_NE(copy->get_Ctrl_Net()[0][0], patch->get_Ctrl_Net()[0][0]);
    EXPECT_EQ(copy->get_Ctrl_Net()[2][1]->x, patch->get_Ctrl_Net()[2][1]->x);
    // A strip's id counts towards the maximum as well.
    EXPECT_GE(DesignElementBasis::max_Id, 9);
    // Not a shell property: the spans are refused by name.
    int elements = 0;
    // The strip needs no call to mesh_Yourself(), as its grid was given; the failure comes from
    // making elements for an isogeometric grid with a Quad1 property.
    OLVEX_EXPECT_FATAL(strip->set_FE_Elements(registry, &elements),
                       "Design NURBS Element 9 can't be meshed into Quad1 Elements");
}
