// Stresses of hexahedra and tetrahedra: the result row, the patch test,
// and the strain measure chosen by the property's update flag.

#include "unit/fem_kernel/elements/solid/TetraFixtures.h"

#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/material/nonlinear/elastic/hyperelasticity/MatNonLinHyperElastStVenKirIso.h"

#include "support/LogCapture.h"

#include <boost/numeric/ublas/lu.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tetra_test;
using solids_test::cube_Map;
using solids_test::natural_Node;
namespace ublas = boost::numeric::ublas;
using H = ElementSolidHexa1<8, 1>;

// A row holds the six components, then the principal stresses in descending order, then von Mises.
// Compression therefore puts -120 last, after two zeros, while von Mises stays positive at 120.
// Shear of -35 gives principal values 35, 0, -35 and von Mises sqrt(3) * 35 = 60.6.
TEST(SolidStressRow, ComponentsPrincipalStressesAndVonMises) {
    const double s = 120.0, t = -35.0, p = 42.0;
    const double r3 = std::sqrt(3.0);
    struct Case {
        const char* what;
        std::vector<double> sigma;  // 11, 22, 33, 23, 13, 12
        std::vector<double> row;
    } cases[] = {
        {"tension", {s, 0, 0, 0, 0, 0}, {s, 0, 0, 0, 0, 0, s, 0, 0, s}},
        {"compression", {-s, 0, 0, 0, 0, 0}, {-s, 0, 0, 0, 0, 0, 0, 0, -s, s}},
        {"shear xy", {0, 0, 0, 0, 0, t}, {0, 0, 0, 0, 0, t, -t, 0, t, r3 * -t}},
        {"shear yz", {0, 0, 0, t, 0, 0}, {0, 0, 0, t, 0, 0, -t, 0, t, r3 * -t}},
        {"hydrostatic", {p, p, p, 0, 0, 0}, {p, p, p, 0, 0, 0, p, p, p, 0}},
        // 2000 on the diagonal, 400 off it: 1600 I + 400 (all ones).
        {"patch state", {2000, 2000, 2000, 400, 400, 400}, {2000, 2000, 2000, 400, 400, 400, 2800, 1600, 1600, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        H::Vec6 sigma;
        for (int i = 0; i < 6; ++i) sigma(i) = c.sigma[static_cast<size_t>(i)];
        // Both rows start at -1 and only row 1 is requested, so a write to the wrong row shows up
        // in row 0.
        Matrix S(2, 10, -1.0);
        H::comp_stress_row(sigma, S, 1);
        for (int j = 0; j < 10; ++j) {
            EXPECT_NEAR(S(1, j), c.row[static_cast<size_t>(j)], 1e-12 * 2800) << j;
            EXPECT_EQ(S(0, j), -1.0);  // other rows untouched
        }
    }
    // A general state: the principal stresses are the eigenvalues of the
    // tensor with sigma12 from column 5, sigma13 from 4, sigma23 from 3.
    H::Vec6 sigma;
    sigma(0) = 10, sigma(1) = -4, sigma(2) = 3, sigma(3) = 2, sigma(4) = -1, sigma(5) = 5;
    Matrix S(1, 10);
    H::comp_stress_row(sigma, S, 0);
    const double T[3][3] = {{10, 5, -1}, {5, -4, 2}, {-1, 2, 3}};
    // Each principal value has to be a root of det(T - l I) = 0, which needs no second eigenvalue
    // solver.
    for (int k = 6; k < 9; ++k) {
        const double l = S(0, k);
        const double det = (T[0][0] - l) * ((T[1][1] - l) * (T[2][2] - l) - T[1][2] * T[2][1]) -
                           T[0][1] * (T[1][0] * (T[2][2] - l) - T[1][2] * T[2][0]) +
                           T[0][2] * (T[1][0] * T[2][1] - (T[1][1] - l) * T[2][0]);
        EXPECT_NEAR(det, 0.0, 1e-9) << k;
    }
    EXPECT_GE(S(0, 6), S(0, 7));
    EXPECT_GE(S(0, 7), S(0, 8));
    // The trace is 10 - 4 + 3 = 9. The determinant alone would accept one root repeated three
    // times; the sum rules that out, because 3 is not a root (the determinant there is -41).
    EXPECT_NEAR(S(0, 6) + S(0, 7) + S(0, 8), 9.0, 1e-12);
}

TEST(SolidStressRow, CodesAndOneRowPerRulePoint) {
    Model model;
    const auto cube = [](const Point& xi) { return cube_Map(xi, 2.0); };
    std::vector<ElementBasis*> elements = {model.hexa<8, 1>(cube), model.hexa<20, 1>(cube),
                                           model.hexa<8, 1>(cube, nullptr, "REDUCED"), model.hexa<8, 9>(cube),
                                           model.tetra(skew_Corners())};
    // One row per integration point, in the order of the elements above: the reduced hexahedron
    // and the tetrahedron have a single point, the 20-node brick has 27.
    const size_t rows[] = {8, 27, 1, 8, 1};
    for (size_t i = 0; i < elements.size(); ++i) {
        ElementBasis* e = elements[i];
        set_Displacements(e->get_Nodes(), Vector(e->get_Nmb_Element_Dofs(), 0.0));
        Matrix S;
        // The stale entry proves that comp_Stress replaces the list and does not append to it.
        std::vector<int> codes = {42};
        e->comp_Stress(S, codes);
        // The codes label the columns. Columns 3, 4 and 5 hold 23, 13 and 12 and carry the codes
        // 4, 5 and 3, so a reader of the rows must go by code and not by position.
        EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 4, 5, 3, 6, 7, 8, 9})) << i;
        ASSERT_EQ(S.size1(), rows[i]) << i;
        ASSERT_EQ(S.size2(), 10u);
        // No displacements, no temperature loads: every entry is zero.
        for (size_t p = 0; p < S.size1(); ++p)
            for (int j = 0; j < 10; ++j) EXPECT_EQ(S(p, j), 0.0) << i;
    }
}

namespace {

// The linear field of the MacNeal-Harder 3-D patch (E 1e6, nu 0.25):
// strains 1e-3 and engineering shears 1e-3, so sigma = 2000 on the
// diagonal and tau = 400; principal 2800, 1600, 1600; von Mises 1200.
Point patch_Field(const Point& x) {
    // The gradient is symmetric: du/dx = 1e-3 and du/dy = dv/dx = 5e-4, which add up to the shear
    // of 1e-3. With lambda = mu = 4e5 the normal stress is 4e5 * 3e-3 + 8e5 * 1e-3 = 2000 and the
    // shear stress 4e5 * 1e-3 = 400.
    return {1e-3 * (2 * x[0] + x[1] + x[2]) / 2, 1e-3 * (x[0] + 2 * x[1] + x[2]) / 2,
            1e-3 * (x[0] + x[1] + 2 * x[2]) / 2};
}

// Assembles the elements on the nodes, prescribes the field on the nodes
// below `free_from`, solves for the others, stores all displacements and
// checks every stress row.
void solve_And_Check_Patch(std::vector<Node*>& n, size_t free_from, const std::vector<ElementBasis*>& elements) {
    // The prescribed nodes have to come first in n, so that the first nb unknowns are known and
    // the rest form one contiguous block. With 8 prescribed nodes nb is 24.
    const size_t total = 3 * n.size(), nb = 3 * free_from;
    // Maps a node to its position in n, which fixes its rows in K. Every element node has to be in
    // n, since a lookup of an absent one would insert it with position 0.
    std::map<const Node*, size_t> index;
    for (size_t i = 0; i < n.size(); ++i) index[n[i]] = i;
    Matrix K = ublas::zero_matrix<double>(total, total);
    for (ElementBasis* e : elements) {
        Matrix Ke;
        // Besides the matrix, this call clears the update flag, so the stresses further down are
        // formed from linear strains. With Green-Lagrange strains the expected values would be
        // missed by the quadratic terms.
        e->calc_Geo_Lin_Stiff(Ke);
        const std::vector<Node*>& en = e->get_Nodes();
        for (size_t a = 0; a < en.size(); ++a)
            for (size_t b = 0; b < en.size(); ++b)
                for (size_t i = 0; i < 3; ++i)
                    for (size_t j = 0; j < 3; ++j)
                        K(3 * index[en[a]] + i, 3 * index[en[b]] + j) += Ke(3 * a + i, 3 * b + j);
    }
    Vector u(total);
    for (size_t a = 0; a < n.size(); ++a) {
        const Point d = patch_Field({n[a]->get_X(), n[a]->get_Y(), n[a]->get_Z()});
        // The zeros for the free nodes are placeholders until the solution is written over them.
        for (size_t k = 0; k < 3; ++k) u(3 * a + k) = a < free_from ? d[k] : 0.0;
    }
    Matrix Kii = ublas::subrange(K, nb, total, nb, total);
    // No loads act, so the free rows read Kii ui = -Kib ub, where ub are the prescribed
    // displacements.
    Vector rhs = -ublas::prod(ublas::subrange(K, nb, total, 0, nb), ublas::subrange(u, 0, nb));
    ublas::permutation_matrix<std::size_t> pm(total - nb);
    // lu_factorize returns 0 on success and a nonzero row number for a singular matrix. The
    // assertion leaves only this function, so the calling test carries on.
    ASSERT_EQ(ublas::lu_factorize(Kii, pm), 0u);
    // Replaces rhs by the solution in place, using the row exchanges recorded in pm.
    ublas::lu_substitute(Kii, pm, rhs);
    ublas::subrange(u, nb, total) = rhs;
    set_Displacements(n, u);
    const double expected[10] = {2000, 2000, 2000, 400, 400, 400, 2800, 1600, 1600, 1200};
    for (ElementBasis* e : elements) {
        Matrix S;
        std::vector<int> codes;
        e->comp_Stress(S, codes);
        // The tolerance is relative to each expected value, 2e-5 for 2000; this works because none
        // of the ten is zero.
        for (size_t p = 0; p < S.size1(); ++p)
            for (int j = 0; j < 10; ++j)
                EXPECT_NEAR(S(p, j), expected[j], 1e-8 * expected[j]) << "element " << e->get_ID() << " point " << p;
    }
}

// Builds seven hexahedra in the unit cube: one between the eight interior nodes and one between
// each cube face and its interior counterpart. The irregular interior gives distorted elements,
// yet a linear field has to come out exactly, with or without enhanced modes.
template <int M>
void hexa_Patch() {
    SCOPED_TRACE(M);
    Model model;
    MaterialBasis* mat = model.material(1e6, 0.25);
    // The plain element has M = 1 but its property is asked for 0 enhanced modes; the others pass
    // M itself.
    PropertySolidHexa1* prop = model.property(8, M > 1 ? M : 0);
    std::vector<Node*> n;
    for (int a = 0; a < 8; ++a) n.push_back(model.node(cube_Map(natural_Node(a), 1.0)));
    const Point inner[8] = {{0.249, 0.342, 0.192}, {0.826, 0.288, 0.288}, {0.850, 0.649, 0.263},
                            {0.273, 0.750, 0.230}, {0.320, 0.186, 0.643}, {0.677, 0.305, 0.683},
                            {0.788, 0.693, 0.644}, {0.165, 0.745, 0.702}};
    for (const Point& p : inner) n.push_back(model.node(p));
    std::vector<std::vector<int>> ids = {{8, 9, 10, 11, 12, 13, 14, 15}};
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    // Interior node a + 8 lies opposite corner a, so face {0, 1, 2, 3} gives the list 0, 1, 2, 3,
    // 8, 9, 10, 11.
    for (const auto& f : faces) ids.push_back({f[0], f[1], f[2], f[3], f[0] + 8, f[1] + 8, f[2] + 8, f[3] + 8});
    std::vector<ElementBasis*> elements;
    // Each list is tried on a temporary plain element that serves only for its signed volume.
    // Rotating by four exchanges the two faces and turns the sign: 4, 5, 6, 7, 12, 13, 14, 15
    // would become 12, 13, 14, 15, 4, 5, 6, 7.
    for (std::vector<int> list : ids) {
        std::vector<Node*> en;
        for (int i : list) en.push_back(n[static_cast<size_t>(i)]);
        // Numbered inside out: take the other face first.
        if (ElementSolidHexa1<8, 1>(99, nullptr, en, mat, model.property(8)).comp_Volume_Ref() < 0.0)
            std::rotate(en.begin(), en.begin() + 4, en.end());
        elements.push_back(model.hexa<8, M>(en, mat, prop));
    }
    // Nodes 0 to 7 are the cube corners with prescribed displacements; the eight interior ones are
    // solved for.
    solve_And_Check_Patch(n, 8, elements);
}

}  // namespace

TEST(SolidStressPatch, EveryGaussPointOfTheHexahedronPatchHasTheExactStress) {
    hexa_Patch<1>();
    hexa_Patch<9>();
    hexa_Patch<15>();
    hexa_Patch<24>();
    hexa_Patch<30>();
}

TEST(SolidStressPatch, UnitCubeOfTetrahedraHasTheExactStress) {
    // Two triangles on every face of the unit cube, each joined to an
    // interior node: twelve tetrahedra, the interior node free.
    Model model;
    MaterialBasis* mat = model.material(1e6, 0.25);
    PropertySolidTetra1* prop = model.tetra_Property();
    std::vector<Node*> n;
    for (int a = 0; a < 8; ++a) n.push_back(model.node(cube_Map(natural_Node(a), 1.0)));
    // Has index 8, after the corners, so it is the only free node and the system to solve is 3 by
    // 3.
    n.push_back(model.node({0.43, 0.56, 0.48}));
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<ElementBasis*> elements;
    for (const auto& f : faces)
        for (const auto& tri : {std::vector<int>{f[0], f[1], f[2]}, std::vector<int>{f[0], f[2], f[3]}}) {
            std::vector<Node*> en = {n[static_cast<size_t>(tri[0])], n[static_cast<size_t>(tri[1])],
                                     n[static_cast<size_t>(tri[2])], n[8]};
            Tet4* e = model.tetra(en, mat, prop);
            // Exchanging two corners makes the volume positive. Only the element finally held in e
            // joins the list, so a wrongly oriented one adds no stiffness.
            if (e->comp_Volume_Ref() < 0.0) {
                std::swap(en[1], en[2]);
                e = model.tetra(en, mat, prop);
            }
            elements.push_back(e);
        }
    solve_And_Check_Patch(n, 8, elements);
}

namespace {

// Displacements of a rotation by 30 degrees about z: u = (R - I) X. Its
// Green-Lagrange strain is zero; its linear strain is c - 1 on xx and yy.
void set_Rotation(ElementBasis* e) {
    // For example, a node at (1, 0, 0) gets the displacement (-0.134, 0.5, 0).
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const std::vector<Node*>& n = e->get_Nodes();
    Vector u(3 * n.size());
    for (size_t a = 0; a < n.size(); ++a) {
        const double x = n[a]->get_X(), y = n[a]->get_Y();
        u(3 * a) = c * x - s * y - x;
        u(3 * a + 1) = s * x + c * y - y;
        u(3 * a + 2) = 0.0;
    }
    set_Displacements(n, u);
}

// Computes the stresses of one rotated element twice, before and after the linear stiffness clears
// the flag. The element must arrive with its flag still set, and E and nu here must match the
// material the caller gave it.
void check_Rotation_Stresses(ElementBasis* e) {
    SCOPED_TRACE(e->get_Discretization_Type());
    const double E = 1000.0, nu = 0.3;
    set_Rotation(e);
    Matrix S, K;
    std::vector<int> codes;
    e->comp_Stress(S, codes);  // the flag is still set
    for (size_t p = 0; p < S.size1(); ++p)
        for (int j = 0; j < 10; ++j) EXPECT_NEAR(S(p, j), 0.0, 1e-10 * E) << p << "," << j;
    e->calc_Geo_Lin_Stiff(K);  // clears the flag
    e->comp_Stress(S, codes);
    // The linear strain on xx and yy is 0.866 - 1 = -0.134, while the shear terms -s and s cancel.
    // With lambda = 576.9 and mu = 384.6 this gives about -257.6 in the plane and -154.6 along z.
    const double eps = std::cos(M_PI / 6) - 1.0;
    const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
    const double in_plane = (2 * lambda + 2 * mu) * eps, normal = 2 * lambda * eps;
    for (size_t p = 0; p < S.size1(); ++p) {
        EXPECT_NEAR(S(p, 0), in_plane, 1e-10 * E);
        EXPECT_NEAR(S(p, 1), in_plane, 1e-10 * E);
        EXPECT_NEAR(S(p, 2), normal, 1e-10 * E);
        for (int j = 3; j < 6; ++j) EXPECT_NEAR(S(p, j), 0.0, 1e-10 * E);
    }
}

}  // namespace

// Every check ends with a cleared flag, so each element needs a property not used by one already
// checked.
TEST(SolidStressFlag, GreenLagrangeUntilTheLinearStiffnessThenLinearStrains) {
    Model model;
    MaterialBasis* mat = model.material(1000.0, 0.3);
    check_Rotation_Stresses(model.hexa<8, 1>(solids_test::distorted_Map, mat));
    check_Rotation_Stresses(model.hexa<8, 9>(solids_test::distorted_Map, mat));
    check_Rotation_Stresses(model.hexa<20, 1>(solids_test::parallelepiped_Map, mat));
    check_Rotation_Stresses(model.tetra(skew_Corners(), mat));
}

// A linear field has constant strains that the plain element already represents, so the enhanced
// parameters come out as zero and the rows agree. The bending field then shows that this agreement
// is not due to enhanced strains being left out.
TEST(SolidStressFlag, EnhancedRowsOfALinearFieldOnAParallelepipedEqualThePlainRows) {
    Model model;
    MaterialBasis* mat = model.material(1000.0, 0.3);
    const auto field = [](const Point& x) {
        return Point{1e-3 * (x[0] - 2 * x[1] + 0.5 * x[2]), 1e-3 * (0.3 * x[0] + x[1] - x[2]),
                     1e-3 * (-0.7 * x[0] + 0.2 * x[1] + 1.5 * x[2])};
    };
    // The stiffness is computed only to clear the flag; K itself is dropped. Without that call the
    // rows would contain the quadratic strain terms.
    auto rows = [&](ElementBasis* e) {
        Matrix K, S;
        std::vector<int> codes;
        e->calc_Geo_Lin_Stiff(K);
        set_Displacements(e->get_Nodes(), solids_test::nodal_Field(e, field));
        e->comp_Stress(S, codes);
        return S;
    };
    const Matrix plain = rows(model.hexa<8, 1>(solids_test::parallelepiped_Map, mat));
    const std::vector<ElementBasis*> enhanced = {model.hexa<8, 9>(solids_test::parallelepiped_Map, mat),
                                                 model.hexa<8, 15>(solids_test::parallelepiped_Map, mat),
                                                 model.hexa<8, 24>(solids_test::parallelepiped_Map, mat),
                                                 model.hexa<8, 30>(solids_test::parallelepiped_Map, mat)};
    for (ElementBasis* e : enhanced) {
        const Matrix S = rows(e);
        // Guards the indexing of both matrices below, which assumes eight points.
        ASSERT_EQ(S.size1(), 8u);
        for (size_t p = 0; p < 8; ++p)
            for (int j = 0; j < 10; ++j) EXPECT_NEAR(S(p, j), plain(p, j), 1e-10) << p << "," << j;
    }
    // A bending field: the enhanced strains do change the rows.
    const auto bending = [](const Point& x) { return Point{1e-3 * x[0] * x[1], -5e-4 * x[0] * x[0], 0.0}; };
    // The exact xy shear of this field cancels, 1e-3 x - 1e-3 x = 0, but a trilinear element
    // cannot carry the x * x term of the second component. That gap is what the enhanced strains
    // act on.
    auto bent = [&](ElementBasis* e) {
        Matrix K, S;
        std::vector<int> codes;
        e->calc_Geo_Lin_Stiff(K);
        set_Displacements(e->get_Nodes(), solids_test::nodal_Field(e, bending));
        e->comp_Stress(S, codes);
        return S;
    };
    const Matrix bent_plain = bent(model.hexa<8, 1>(solids_test::parallelepiped_Map, mat));
    const Matrix bent_eas = bent(model.hexa<8, 9>(solids_test::parallelepiped_Map, mat));
    // One point with a clearly different sigma11 is enough, so the largest difference is taken
    // over the eight points.
    double difference = 0.0;
    for (size_t p = 0; p < 8; ++p) difference = std::max(difference, std::fabs(bent_eas(p, 0) - bent_plain(p, 0)));
    EXPECT_GT(difference, 1e-3);
}

TEST(SolidStressFlag, TemperatureLoadsEnterTheStressesOnlyWhileListed) {
    // A free element under a uniform temperature: the thermal strain alone,
    // with the displacements of free expansion, leaves no stress.
    Model model;
    const double alpha = 1.2e-5, T = 50.0;
    MaterialBasis* mat = model.material(1000.0, 0.3, 1.0, alpha);
    // The load's factor scales the nodal temperature, so the expansion below has to use the same
    // 2.0: the strain is 2 * 1.2e-5 * 50 = 1.2e-3.
    solids_test::FactorLoad load(2.0);
    const auto expansion = [&](const Point& x) {
        const double e = 2.0 * alpha * T;
        return Point{e * x[0], e * x[1], e * x[2]};
    };
    for (ElementBasis* e : std::vector<ElementBasis*>{model.hexa<8, 1>(solids_test::distorted_Map, mat),
                                                      model.tetra(skew_Corners(), mat)}) {
        Vector temperature(1, T);
        // The temperatures are on the nodes from the start, yet they have no effect until a
        // temperature load is added to the element.
        for (Node* n : e->get_Nodes()) n->set_Node_Vector(NODAL_TEMPERATURE, temperature);
        Matrix K, S;
        std::vector<int> codes;
        e->calc_Geo_Lin_Stiff(K);
        set_Displacements(e->get_Nodes(), solids_test::nodal_Field(e, expansion));
        e->comp_Stress(S, codes);
        // Without the thermal strain the expansion counts as a mechanical strain: sigma = E / (1 -
        // 2 nu) * 1.2e-3 = 2500 * 1.2e-3 = 3, well above the bound of 1.
        const double free_sigma = S(0, 0);
        EXPECT_GT(std::fabs(free_sigma), 1.0);  // no load listed: the expansion strains the element
        // From here on the thermal strain is subtracted and cancels the expansion. The element is
        // given the address of the load, which has to stay alive while stresses are computed.
        e->add_Load_Temperature(&load);
        e->comp_Stress(S, codes);
        for (size_t p = 0; p < S.size1(); ++p)
            for (int j = 0; j < 10; ++j) EXPECT_NEAR(S(p, j), 0.0, 1e-9) << p << "," << j;
    }
}

TEST(SolidStressFlag, EnhancedParametersOfANonlinearMaterialAreIterated) {
    // St. Venant-Kirchhoff has the linear material's constant tangent and
    // stress law, so with the flag cleared the iterated enhanced parameters
    // give the rows of the linear material's condensation.
    Model model;
    const auto bending = [](const Point& x) { return Point{1e-3 * x[0] * x[1], -5e-4 * x[0] * x[0], 2e-4 * x[2]}; };
    MatNonLinHyperElastStVenKirIso stvk(2, 1000.0, 0.3, 1.0);
    auto* linear = model.hexa<8, 9>(solids_test::distorted_Map, model.material(1000.0, 0.3));
    // Uses the nodes of the linear element, so displacements set once serve both, but has a
    // property of its own and hence a separate flag.
    auto* nonlinear = model.hexa<8, 9>(linear->get_Nodes(), &stvk, model.property(8, 9));
    // Cleared by hand because no linear stiffness is computed for this element; the linear one
    // gets its flag cleared by the stiffness call below.
    nonlinear->get_Property()->set_Update_Flag(false);
    Matrix K, S_linear, S_nonlinear;
    std::vector<int> codes;
    linear->calc_Geo_Lin_Stiff(K);
    set_Displacements(linear->get_Nodes(), solids_test::nodal_Field(linear, bending));
    linear->comp_Stress(S_linear, codes);
    nonlinear->comp_Stress(S_nonlinear, codes);
    for (size_t p = 0; p < 8; ++p)
        for (int j = 0; j < 10; ++j) EXPECT_NEAR(S_nonlinear(p, j), S_linear(p, j), 1e-9) << p << "," << j;
}

namespace {

// A "nonlinear" material whose tangent changes from one pass of eight
// points to the next, so that the enhanced parameters never settle.
class CyclingMaterial : public MatLinElastIsotropic {
public:
    CyclingMaterial() : MatLinElastIsotropic(3, 1000.0, 0.3, 1.0, 0.0, 0.0) {}
    // Makes the element iterate its enhanced parameters although the law underneath is linear.
    bool is_Nonlinear() override { return true; }
    using MatLinElastIsotropic::calc_Tangent_Modulus;
    // Calls 0 to 7 return the plain tangent, 8 to 15 one with the three shear diagonals tripled,
    // 16 to 23 the plain one again. This relies on one call per integration point and eight points
    // per pass, so that a whole pass sees a single tangent and the next pass a different one.
    void calc_Tangent_Modulus(int pair, Vector& strain, int mode, EvalPtBasis* point, ElementBasis* element,
                              Matrix& tangent) override {
        MatLinElastIsotropic::calc_Tangent_Modulus(pair, strain, mode, point, element, tangent);
        if ((calls++ / 8) % 2 == 1)
            for (int i = 3; i < 6; ++i) tangent(i, i) *= 3.0;
    }
    // Counts over the whole life of the object and is also read by the test, so one instance
    // should serve one stress computation.
    int calls = 0;
};

}  // namespace

TEST(SolidStressFlag, EnhancedParametersThatDoNotSettleStopAfterFiftyPasses) {
    Model model;
    CyclingMaterial cycling;
    auto* e = model.hexa<8, 9>(model.nodes_Of(8, solids_test::distorted_Map), &cycling, model.property(8, 9));
    // With the flag cleared the strains are linear, so the changing tangent is what keeps the
    // iteration from settling.
    e->get_Property()->set_Update_Flag(false);
    const auto bending = [](const Point& x) { return Point{1e-3 * x[0] * x[1], -5e-4 * x[0] * x[0], 0.0}; };
    set_Displacements(e->get_Nodes(), solids_test::nodal_Field(e, bending));
    // Has to exist before comp_Stress runs in order to catch its warning.
    olvex_test::LogCapture log;
    Matrix S;
    std::vector<int> codes;
    e->comp_Stress(S, codes);
    // The text names element 1, so the element has to be the first one created in this model.
    EXPECT_EQ(log.messages("warning"),
              (std::vector<std::string>{"Warning in ElementSolidHexa1::comp_Stress:",
                                        "Element 1: the enhanced strains did not settle in 50 passes; the last "
                                        "values are used."}));
    // That is 408 calls. The last eight have 400 / 8 = 50, an even number, and so get the plain
    // tangent again.
    EXPECT_EQ(cycling.calls, 50 * 8 + 8);  // fifty passes, then the condensation of the stresses
    // Reaching the limit is only a warning: the rows are still delivered for all eight points.
    EXPECT_EQ(S.size1(), 8u);
}
