// Linear stiffness of the seven hexahedron instantiations.

#include "unit/fem_kernel/elements/solid/SolidsFixtures.h"

#include <boost/numeric/ublas/lu.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace solids_test;
namespace ublas = boost::numeric::ublas;
using Matrix = ublas::matrix<double>;
using Vector = ublas::vector<double>;

namespace {

// Gives the size of the largest entry, 0 for an empty matrix. The tests use it to scale tolerances
// and, on a difference, to demand exact equality.
double max_Abs(const Matrix& K) {
    double m = 0.0;
    for (size_t i = 0; i < K.size1(); ++i)
        for (size_t j = 0; j < K.size2(); ++j) m = std::max(m, std::fabs(K(i, j)));
    return m;
}

// K t = 0 for the three rigid translations and the three small rotations,
// and K is symmetric.
void check_Rigid_Body(ElementBasis* e) {
    Matrix K;
    e->calc_Geo_Lin_Stiff(K);
    const int nd = e->get_Nmb_Element_Dofs();
    // Stops here on a wrong size, because the loops below index K up to nd - 1.
    ASSERT_EQ(static_cast<int>(K.size1()), nd);
    // Round-off grows with the stiffness entries, so the tolerances are relative to the largest
    // one.
    const double scale = max_Abs(K);
    for (int i = 0; i < nd; ++i)
        for (int j = 0; j < i; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-12 * scale);
    // The last three fields turn about the x, y and z axes through the origin: the fourth sends
    // (1, 2, 3) to (0, -3, 2). Their gradients are skew, so the linear strain is zero.
    const std::function<Point(const Point&)> modes[6] = {
        [](const Point&) { return Point{1, 0, 0}; },           [](const Point&) { return Point{0, 1, 0}; },
        [](const Point&) { return Point{0, 0, 1}; },           [](const Point& x) { return Point{0, -x[2], x[1]}; },
        [](const Point& x) { return Point{x[2], 0, -x[0]}; }, [](const Point& x) { return Point{-x[1], x[0], 0}; }};
    for (int m = 0; m < 6; ++m) {
        Vector u(nd);
        // The modes are evaluated at the real node positions, so they stay rigid on a distorted
        // element. Dofs run node by node, with direction k of node a at 3a + k.
        for (int a = 0; a < nd / 3; ++a) {
            const Node* n = e->get_Nodes()[static_cast<size_t>(a)];
            const Point d = modes[m]({n->get_X(), n->get_Y(), n->get_Z()});
            for (int k = 0; k < 3; ++k) u(3 * a + k) = d[static_cast<size_t>(k)];
        }
        const Vector f = ublas::prod(K, u);
        // Linear fields are exact even with the 27-node difference
        // derivatives, since J comes from the same derivatives.
        const double tol = 1e-10 * scale;
        for (int i = 0; i < nd; ++i) EXPECT_NEAR(f(i), 0.0, tol) << "mode " << m << " dof " << i;
    }
}

}  // namespace

// Each trace sits in its own block so that its label ends before the next instantiation starts. A
// fatal failure in the helper returns from the helper only, and the remaining instantiations still
// run.
TEST(HexaStiffness, RigidBodyModesGiveNoForcesInEveryInstantiation) {
    Model model;
    {
        SCOPED_TRACE("8,1");
        check_Rigid_Body(model.hexa<8, 1>(distorted_Map));
    }
    {
        SCOPED_TRACE("8,9");
        check_Rigid_Body(model.hexa<8, 9>(distorted_Map));
    }
    {
        SCOPED_TRACE("8,15");
        check_Rigid_Body(model.hexa<8, 15>(distorted_Map));
    }
    {
        SCOPED_TRACE("8,24");
        check_Rigid_Body(model.hexa<8, 24>(distorted_Map));
    }
    {
        SCOPED_TRACE("8,30");
        check_Rigid_Body(model.hexa<8, 30>(distorted_Map));
    }
    {
        SCOPED_TRACE("20,1");
        check_Rigid_Body(model.hexa<20, 1>(distorted_Map));
    }
    {
        SCOPED_TRACE("27,1");
        check_Rigid_Body(model.hexa<27, 1>(distorted_Map));
    }
}

// Condensing the enhanced modes minimises the energy over them, and zero modes give back the plain
// element. The energy for a given u can therefore only fall or stay equal.
TEST(HexaStiffness, EnhancedStrainsSoftenAndKeepLinearFields) {
    Model model;
    MaterialBasis* mat = model.material(1000.0, 0.3);
    std::vector<Node*> distorted = model.nodes_Of(8, distorted_Map);
    std::vector<Node*> brick = model.nodes_Of(8, parallelepiped_Map);
    Matrix K1, K1p;
    model.hexa<8, 1>(distorted, mat, model.property(8))->calc_Geo_Lin_Stiff(K1);
    model.hexa<8, 1>(brick, mat, model.property(8))->calc_Geo_Lin_Stiff(K1p);
    // Keep the mode counts rising: the bending check compares each element with the one before it
    // and relies on the smaller mode sets being contained in the larger ones.
    std::vector<ElementBasis*> eas_distorted = {
        model.hexa<8, 9>(distorted, mat, model.property(8, 9)), model.hexa<8, 15>(distorted, mat, model.property(8, 15)),
        model.hexa<8, 24>(distorted, mat, model.property(8, 24)),
        model.hexa<8, 30>(distorted, mat, model.property(8, 30))};
    std::vector<ElementBasis*> eas_brick = {
        model.hexa<8, 9>(brick, mat, model.property(8, 9)), model.hexa<8, 15>(brick, mat, model.property(8, 15)),
        model.hexa<8, 24>(brick, mat, model.property(8, 24)), model.hexa<8, 30>(brick, mat, model.property(8, 30))};

    // u^T K_M u <= u^T K_1 u for arbitrary u, strictly for a bending mode.
    std::vector<Vector> fields;
    // Fixed phases 0, 0.7, 2.8, 6.3 and 11.2 give irregular but repeatable fields.
    for (int f = 0; f < 5; ++f) {
        Vector u(24);
        for (int i = 0; i < 24; ++i) u(i) = std::sin(1.3 * i + 0.7 * f * f + 0.1);
        fields.push_back(u);
    }
    // The bending field must stay last, since the loop below recognises it by its position.
    fields.push_back(nodal_Field(eas_distorted[0], [](const Point& x) { return Point{x[0] * x[1], 0, 0}; }));
    double previous_bending = 1e300;
    for (ElementBasis* e : eas_distorted) {
        Matrix K;
        e->calc_Geo_Lin_Stiff(K);
        for (size_t f = 0; f < fields.size(); ++f) {
            const double plain = ublas::inner_prod(fields[f], ublas::prod(K1, fields[f]));
            const double enhanced = ublas::inner_prod(fields[f], ublas::prod(K, fields[f]));
            EXPECT_LE(enhanced, plain * (1 + 1e-12)) << "field " << f;
            if (f + 1 == fields.size()) {
                EXPECT_LT(enhanced, 0.9 * plain);  // bending is what EAS softens
                EXPECT_LE(enhanced, previous_bending * (1 + 1e-12));  // more modes, softer
                previous_bending = enhanced;
            }
        }
    }
    // On a parallelepiped a linear field gives the same K u for every M.
    const Vector u = nodal_Field(eas_brick[0], [](const Point& x) {
        return Point{1e-3 * (2 * x[0] + x[1] - x[2]), 1e-3 * (0.5 * x[0] - x[1] + 3 * x[2]), 1e-3 * (x[0] + x[2])};
    });
    // A linear field has constant strain, and each enhanced mode is odd in at least one natural
    // coordinate, so it integrates to zero against the constant stress. No mode is activated and K
    // u stays that of the plain element.
    const Vector f1 = ublas::prod(K1p, u);
    for (ElementBasis* e : eas_brick) {
        Matrix K;
        e->calc_Geo_Lin_Stiff(K);
        const Vector f = ublas::prod(K, u);
        for (int i = 0; i < 24; ++i) EXPECT_NEAR(f(i), f1(i), 1e-10 * ublas::norm_inf(f1)) << i;
    }
    // Two calls give the same K; the first cleared the property's update flag.
    Matrix Ka, Kb;
    eas_brick[1]->calc_Geo_Lin_Stiff(Ka);
    eas_brick[1]->calc_Geo_Lin_Stiff(Kb);
    EXPECT_EQ(max_Abs(Ka - Kb), 0.0);
    // Starts as true so that the check proves the getter wrote false.
    bool flag = true;
    // The cast is unchecked and relies on index 1 of the list being the 15-mode element.
    static_cast<ElementSolidHexa1<8, 15>*>(eas_brick[1])->get_Property()->get_Update_Flag(flag);
    EXPECT_FALSE(flag);
}

namespace {

// MacNeal-Harder patch: the unit cube split into an inner hexahedron and six
// around it. Outer nodes 0-7 are the cube's corners, inner nodes 8-15.
template <int M>
void patch_Test() {
    SCOPED_TRACE(M);
    Model model;
    MaterialBasis* mat = model.material(1e6, 0.25);
    // M = 1 is the instantiation without enhanced strains, for which the property carries the
    // count 0.
    PropertySolidHexa1* prop = model.property(8, M > 1 ? M : 0);
    std::vector<Node*> n;
    for (int a = 0; a < 8; ++a) n.push_back(model.node(cube_Map(natural_Node(a), 1.0)));
    const Point inner[8] = {{0.249, 0.342, 0.192}, {0.826, 0.288, 0.288}, {0.850, 0.649, 0.263},
                            {0.273, 0.750, 0.230}, {0.320, 0.186, 0.643}, {0.677, 0.305, 0.683},
                            {0.788, 0.693, 0.644}, {0.165, 0.745, 0.702}};
    for (const Point& p : inner) n.push_back(model.node(p));
    std::vector<std::vector<int>> elements = {{8, 9, 10, 11, 12, 13, 14, 15}};
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
        // Inner node i + 8 lies opposite corner i, so the face {1, 2, 6, 5} gives the element {1,
        // 2, 6, 5, 9, 10, 14, 13}.
        std::vector<int> outer_first = {f[0], f[1], f[2], f[3], f[0] + 8, f[1] + 8, f[2] + 8, f[3] + 8};
        elements.push_back(outer_first);
    }
    const int total = 48;
    Matrix K = ublas::zero_matrix<double>(total, total);
    // Iterates over copies, so turning an element round below leaves the table unchanged.
    for (std::vector<int> ids : elements) {
        std::vector<Node*> list;
        for (int i : ids) list.push_back(n[static_cast<size_t>(i)]);
        ElementSolidHexa1<8, M>* e = model.hexa<8, M>(list, mat, prop);
        if (e->comp_Volume_Ref() < 0) {  // numbered inside out: take the other face first
            // The top face starts as {4, 5, 6, 7, 12, 13, 14, 15} with its second quad below the
            // first, which makes the volume negative; swapping the quads gives {12, 13, 14, 15, 4,
            // 5, 6, 7}. The ids must turn together with the node list, because the assembly uses
            // them to place Ke.
            std::rotate(ids.begin(), ids.begin() + 4, ids.end());
            list.clear();
            for (int i : ids) list.push_back(n[static_cast<size_t>(i)]);
            e = model.hexa<8, M>(list, mat, prop);
        }
        ASSERT_GT(e->comp_Volume_Ref(), 0.0);
        Matrix Ke;
        e->calc_Geo_Lin_Stiff(Ke);
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) K(3 * ids[a] + i, 3 * ids[b] + j) += Ke(3 * a + i, 3 * b + j);
    }
    // The gradient is symmetric, with 1e-3 on the diagonal and 0.5e-3 elsewhere, so all six
    // engineering strains equal 1e-3.
    const auto exact = [](const Point& x) {
        return Point{1e-3 * (2 * x[0] + x[1] + x[2]) / 2, 1e-3 * (x[0] + 2 * x[1] + x[2]) / 2,
                     1e-3 * (x[0] + x[1] + 2 * x[2]) / 2};
    };
    // Boundary displacements on the outer nodes; solve for the inner ones.
    Vector ub(24);
    for (int a = 0; a < 8; ++a) {
        const Point d = exact({n[a]->get_X(), n[a]->get_Y(), n[a]->get_Z()});
        for (int k = 0; k < 3; ++k) ub(3 * a + k) = d[static_cast<size_t>(k)];
    }
    // Dofs 0-23 belong to the outer nodes and 24-47 to the inner ones. With no load on the inner
    // nodes, equilibrium reads Kii ui = -Kib ub.
    Matrix Kii = ublas::subrange(K, 24, 48, 24, 48);
    const Matrix Kib = ublas::subrange(K, 24, 48, 0, 24);
    Vector rhs = -ublas::prod(Kib, ub);
    ublas::permutation_matrix<std::size_t> pm(24);
    // Factorises Kii in place and returns 0 when no pivot vanished. The substitution then needs
    // the same row swaps from pm and overwrites rhs with the inner displacements.
    ASSERT_EQ(ublas::lu_factorize(Kii, pm), 0u);
    ublas::lu_substitute(Kii, pm, rhs);
    for (int a = 8; a < 16; ++a) {
        const Point d = exact({n[a]->get_X(), n[a]->get_Y(), n[a]->get_Z()});
        // rhs holds the inner nodes only, so node 8 starts at entry 0.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rhs(3 * (a - 8) + k), d[static_cast<size_t>(k)], 1e-10) << a << "," << k;
    }
}

}  // namespace

// Reproducing a constant strain on irregular elements is the usual condition for convergence under
// refinement, and added modes could spoil it, so each mode count is tried.
TEST(HexaStiffness, MacNealHarderPatchTestIsPassedWithAndWithoutEnhancedStrains) {
    patch_Test<1>();
    patch_Test<9>();
    patch_Test<15>();
    patch_Test<24>();
    patch_Test<30>();
}
