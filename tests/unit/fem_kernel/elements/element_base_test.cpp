#include "control/Domain.h"
#include "control/Part.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElast.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "output/RestartFile.h"
#include "support/LogCapture.h"
#include "unit/fem_kernel/elements/ElementsFixtures.h"

#include <gtest/gtest.h>

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <cmath>
#include <algorithm>
#include <random>
#include <cstring>
#include <cstdio>
#include <memory>

using namespace elements_test;
using Matrix = ElementBasis::Matrix;
using Vector = ElementBasis::Vector;

namespace {

// Value of a compressed-column matrix at (row, col), one-based; NaN when the
// position is not stored.
double csc_At(const GlobalSparseMatrixCscSym& A, int row, int col) {
    for (int p = A.get_Ap()[col - 1]; p < A.get_Ap()[col]; ++p)
        if (A.get_Ai()[p] == row - 1) return A.get_Ax()[p];
    return std::nan("");
}

std::set<std::pair<int, int>> csc_Pattern(const GlobalSparseMatrixCscSym& A) {
    std::set<std::pair<int, int>> out;
    for (int c = 1; c <= A.get_NCols(); ++c)
        for (int p = A.get_Ap()[c - 1]; p < A.get_Ap()[c]; ++p) out.insert({A.get_Ai()[p] + 1, c});
    return out;
}

Matrix full_Matrix(int n, double seed) {
    Matrix K(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) K(i, j) = seed + 10.0 * i + j + (i == j ? 100.0 : 0.0);
    return K;
}

// One node, three DOFs: x coupled to equations 1 and 2 with weights w1, w2;
// y and z held at zero.
struct CoupledNode {
    const double w1 = 0.5, w2 = -2.0;
    Node node{1, 0, 0, 0};
    Part part{1, "p"};
    LoadedElement element{1, &part, {&node}};
    WeightedCoupling coupling{&node, DISP_X, {1, 2}, {w1, w2}};
    BcDirichletSpcZero fixed{&node, {DISP_Y, DISP_Z}};
    CoupledNode() {
        coupling.activate_Yourself();
        fixed.activate_Yourself();
        element.stiffness = full_Matrix(3, 1.0);
    }
    ~CoupledNode() {
        coupling.deactivate_Yourself();
        fixed.deactivate_Yourself();
        node.delete_Dofs();
    }
};

}  // namespace

TEST(ElementAssembly, CoupledDofReachesBothEquationsWithItsWeights) {
    CoupledNode m;
    const double k = m.element.stiffness(0, 0);
    const std::set<std::pair<int, int>> expected = {{1, 1}, {1, 2}, {2, 2}};

    RecordingMatrix recorder;
    m.element.add_Storage_Pos_To_Matrix(&recorder);
    EXPECT_EQ(recorder.registered_Set(), expected);
    m.element.assemble_Mtx(m.element.stiffness, recorder);
    EXPECT_EQ(recorder.values.size(), 3u);  // nothing at (2, 1), nothing from the held DOFs
    EXPECT_DOUBLE_EQ(recorder.values[std::make_pair(1, 1)], m.w1 * m.w1 * k);
    EXPECT_DOUBLE_EQ(recorder.values[std::make_pair(1, 2)], m.w1 * m.w2 * k);
    EXPECT_DOUBLE_EQ(recorder.values[std::make_pair(2, 2)], m.w2 * m.w2 * k);

    GlobalSparseMatrixSkylineSym skyline(std::vector<ElementBasis*>{&m.element});
    ASSERT_EQ(skyline.get_NRows(), 2);
    m.element.calc_And_Ass_Geo_Lin_Stiff(skyline);
    EXPECT_DOUBLE_EQ(skyline.at(1, 1), m.w1 * m.w1 * k);
    EXPECT_DOUBLE_EQ(skyline.at(1, 2), m.w1 * m.w2 * k);  // once, not twice
    EXPECT_DOUBLE_EQ(skyline.at(2, 2), m.w2 * m.w2 * k);

    GlobalSparseMatrixCscSym csc(std::vector<ElementBasis*>{&m.element});
    EXPECT_EQ(csc_Pattern(csc), expected);
    m.element.calc_And_Ass_Geo_Lin_Stiff(csc);
    EXPECT_DOUBLE_EQ(csc_At(csc, 1, 1), m.w1 * m.w1 * k);
    EXPECT_DOUBLE_EQ(csc_At(csc, 1, 2), m.w1 * m.w2 * k);
    EXPECT_DOUBLE_EQ(csc_At(csc, 2, 2), m.w2 * m.w2 * k);

    // The held DOFs' entries of a vector reach nothing; the coupled one both equations.
    GlobalVectorC F(2);
    m.element.assemble_Vec_Global(Vector(3, 4.0), F);
    EXPECT_DOUBLE_EQ(F.get_Value_At(0), m.w1 * 4.0);
    EXPECT_DOUBLE_EQ(F.get_Value_At(1), m.w2 * 4.0);
}

TEST(ElementAssembly, VectorTooShortForTheEquationsIsRefused) {
    CoupledNode m;  // equations 1 and 2
    GlobalVectorC F(1);
    OLVEX_EXPECT_FATAL(m.element.assemble_Vec_Global(Vector(3, 1.0), F),
                       "Error in ElementBasis::assemble_Vec_Global:[^\n]*\n.*"
                       "Element 1: equation number 2 lies outside the global vector of size 1.");
}

// A two-node element: node A as above but coupled to node B's y and z
// equations, node B free. The global matrix must equal the upper triangle of
// T^T Ke T, with T formed here from the equation numbers and weights.
TEST(ElementAssembly, MatchesTransformedElementMatrixInSkylineAndCompressedColumns) {
    Node a(1, 0, 0, 0), b(2, 1, 0, 0);
    Part part(1, "p");
    LoadedElement element(1, &part, {&a, &b});
    int counter = 0;
    b.set_Equation_Nr(counter);  // B: x 1, y 2, z 3
    ASSERT_EQ(counter, 3);
    const double w1 = 0.75, w2 = 1.5;
    WeightedCoupling coupling(&a, DISP_X, {2, 3}, {w1, w2});
    BcDirichletSpcZero fixed(&a, {DISP_Y, DISP_Z});
    coupling.activate_Yourself();
    fixed.activate_Yourself();
    element.stiffness = full_Matrix(6, 3.0);
    element.mass = full_Matrix(6, -7.0);
    element.internal_forces = Vector(6);
    for (int i = 0; i < 6; ++i) element.internal_forces(i) = i + 1.0;

    Matrix T = boost::numeric::ublas::zero_matrix<double>(6, 3);
    T(0, 1) = w1;
    T(0, 2) = w2;
    T(3, 0) = 1.0;
    T(4, 1) = 1.0;
    T(5, 2) = 1.0;
    const Matrix KT = boost::numeric::ublas::prod(element.stiffness, T);
    const Matrix K = boost::numeric::ublas::prod(boost::numeric::ublas::trans(T), KT);
    const Matrix MT = boost::numeric::ublas::prod(element.mass, T);
    const Matrix M = boost::numeric::ublas::prod(boost::numeric::ublas::trans(T), MT);
    const Vector f = boost::numeric::ublas::prod(boost::numeric::ublas::trans(T), element.internal_forces);

    GlobalSparseMatrixSkylineSym sky_K(std::vector<ElementBasis*>{&element}), sky_M(std::vector<ElementBasis*>{&element});
    GlobalSparseMatrixCscSym csc_K(std::vector<ElementBasis*>{&element}), csc_M(std::vector<ElementBasis*>{&element});
    GlobalVectorC F_sky(3), F_csc(3);
    element.calc_And_Ass_Geo_Nln_Stiff_Mass(sky_K, sky_M, F_sky, 0);
    element.calc_And_Ass_Geo_Nln_Stiff_Mass(csc_K, csc_M, F_csc, 0);
    for (int r = 1; r <= 3; ++r) {
        for (int c = r; c <= 3; ++c) {
            EXPECT_NEAR(sky_K.at(r, c), K(r - 1, c - 1), 1e-9) << r << "," << c;
            EXPECT_NEAR(csc_At(csc_K, r, c), K(r - 1, c - 1), 1e-9) << r << "," << c;
            EXPECT_NEAR(sky_M.at(r, c), M(r - 1, c - 1), 1e-9) << r << "," << c;
            EXPECT_NEAR(csc_At(csc_M, r, c), M(r - 1, c - 1), 1e-9) << r << "," << c;
        }
        EXPECT_NEAR(F_sky.get_Value_At(r - 1), f(r - 1), 1e-12);
        EXPECT_NEAR(F_csc.get_Value_At(r - 1), f(r - 1), 1e-12);
    }

    // Dry run and assembly touch the same positions, all with row <= column.
    RecordingMatrix recorder;
    element.add_Storage_Pos_To_Matrix(&recorder);
    element.assemble_Mtx(element.stiffness, recorder);
    std::set<std::pair<int, int>> assembled;
    for (const auto& e : recorder.values) {
        assembled.insert(e.first);
        EXPECT_LE(e.first.first, e.first.second);
    }
    EXPECT_EQ(recorder.registered_Set(), assembled);

    // A short vector over the equations (3, 1, 2): entry p stands for equation list[p].
    Vector target(3, 0.0);
    element.assemble_Vec(element.internal_forces, target, {3, 1, 2});
    EXPECT_NEAR(target(0), f(2), 1e-12);
    EXPECT_NEAR(target(1), f(0), 1e-12);
    EXPECT_NEAR(target(2), f(1), 1e-12);
    Vector short_target(2, 0.0);
    OLVEX_EXPECT_FATAL(element.assemble_Vec(element.internal_forces, short_target, {1, 2}),
                       "ElementBasis::assemble_Vec[^\n]*\n.*Equation number is not in map.");

    // Values of the element's DOFs read from a global vector.
    GlobalVectorC u(3);
    u.set_Value_At(0, 10.0);
    u.set_Value_At(1, 20.0);
    u.set_Value_At(2, 30.0);
    const Vector ue = element.extract_Own_Dof_Results(u);
    ASSERT_EQ(ue.size(), 6u);
    EXPECT_EQ(ue(3), 10.0);
    EXPECT_EQ(ue(4), 20.0);
    EXPECT_EQ(ue(5), 30.0);
    coupling.deactivate_Yourself();
    fixed.deactivate_Yourself();
    a.delete_Dofs();
    b.delete_Dofs();
}

// The compressed-column matrix keeps from its dry run where each registered
// position lies, and an assembly in the dry run's order adds through that
// index instead of searching the columns. A small mixed mesh: shell-like
// quadrilaterals (six DOF types per node), bars (three) that share their
// nodes, one wide element of 90 nodes (columns of up to 270 rows, beyond the
// offsets a byte holds), a DOF coupled to two equations with weights and a
// held DOF. The reference is the same assembly into a matrix of the same
// pattern without the index (every value found by searching its column): the
// values must agree to the last bit, in every order of the elements.
TEST(ElementAssembly, ScatterIndexGivesTheSearchedAssemblyBitForBit) {
    const std::vector<int> shell_Types = {DISP_X, DISP_Y, DISP_Z, DIR_DIFF_SHELL8_X, DIR_DIFF_SHELL8_Y,
                                          DIR_DIFF_SHELL8_Z};
    const std::vector<int> bar_Types = {DISP_X, DISP_Y, DISP_Z};
    std::vector<std::unique_ptr<Node>> nodes;
    for (int i = 0; i < 100; ++i) nodes.push_back(std::make_unique<Node>(i + 1, 0.1 * i, 0.0, 0.0));
    Part part(1, "p");
    std::vector<std::unique_ptr<olvex_test::MatrixElement>> owned;
    std::mt19937 gen(140);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    auto add = [&](const std::vector<int>& ids, const std::vector<int>& types) {
        std::vector<Node*> element_Nodes;
        for (int id : ids) element_Nodes.push_back(nodes[static_cast<std::size_t>(id)].get());
        auto e = std::make_unique<olvex_test::MatrixElement>(static_cast<int>(owned.size()) + 1, &part, element_Nodes,
                                                              types, 7);
        const int n = static_cast<int>(ids.size() * types.size());
        e->stiffness = Matrix(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) e->stiffness(i, j) = (i + j) % 7 == 3 ? 0.0 : dist(gen);
        owned.push_back(std::move(e));
    };
    // Quadrilaterals on two rows of five nodes (0-4 over 5-9), bars along
    // the lower row and across, the wide element over nodes 10-99 and 0.
    for (int i = 0; i < 4; ++i) add({i, i + 1, i + 6, i + 5}, shell_Types);
    for (int i = 0; i < 4; ++i) add({i, i + 1}, bar_Types);
    add({0, 9}, bar_Types);
    std::vector<int> wide;
    for (int i = 10; i < 100; ++i) wide.push_back(i);
    wide.push_back(0);
    add(wide, bar_Types);
    add({99, 4}, bar_Types);

    WeightedCoupling coupling(nodes[3].get(), DISP_X, {2, 7}, {0.5, -1.25});
    BcDirichletSpcZero fixed(nodes[5].get(), {DISP_Z, DIR_DIFF_SHELL8_Y});
    coupling.activate_Yourself();
    fixed.activate_Yourself();
    int counter = 0;
    for (auto& node : nodes) node->set_Equation_Nr(counter);

    std::vector<ElementBasis*> elements;
    for (auto& e : owned) elements.push_back(e.get());
    testing::internal::CaptureStdout();  // the wide element's columns outgrow their first lists
    GlobalSparseMatrixCscSym indexed(elements);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("  ... size for column "), std::string::npos);
    const int n = indexed.get_NCols(), nnz = indexed.get_Nnz();
    ASSERT_EQ(n, counter);
    // The wide element alone puts 270 rows into its last column.
    int widest = 0;
    for (int c = 0; c < n; ++c) widest = std::max(widest, indexed.get_Ap()[c + 1] - indexed.get_Ap()[c]);
    EXPECT_GE(widest, 270);
    // Registrations: each element's pairs (r, c) with r <= c over its
    // equations (a coupled DOF counts twice, a held one not at all).
    long registrations = 0;
    RecordingMatrix recorder;
    for (ElementBasis* e : elements) e->add_Storage_Pos_To_Matrix(&recorder);
    registrations = static_cast<long>(recorder.registered.size());
    EXPECT_EQ(indexed.scatter_Size(), registrations);

    auto searched_Copy = [&]() {
        int* ai = new int[static_cast<std::size_t>(nnz)];
        int* ap = new int[static_cast<std::size_t>(n) + 1];
        double* ax = new double[static_cast<std::size_t>(nnz)]();
        std::copy(indexed.get_Ai(), indexed.get_Ai() + nnz, ai);
        std::copy(indexed.get_Ap(), indexed.get_Ap() + n + 1, ap);
        return std::make_unique<GlobalSparseMatrixCscSym>(n, n, nnz, ai, ap, ax);
    };
    auto assemble = [](GlobalSparseMatrixCscSym& A, const std::vector<ElementBasis*>& order) {
        A.set_All_Values(0.0);
        for (ElementBasis* e : order) e->calc_And_Ass_Geo_Lin_Stiff(A);
    };
    auto same_Bits = [nnz](const GlobalSparseMatrixCscSym& a, const GlobalSparseMatrixCscSym& b) {
        return std::memcmp(a.get_Ax(), b.get_Ax(), sizeof(double) * static_cast<std::size_t>(nnz)) == 0;
    };

    std::vector<ElementBasis*> reversed(elements.rbegin(), elements.rend());
    std::vector<ElementBasis*> rotated(elements.begin() + 3, elements.end());
    rotated.insert(rotated.end(), elements.begin(), elements.begin() + 3);
    struct Case {
        const char* name;
        const std::vector<ElementBasis*>* order;
        int assemblies;  // assemblies in a row, each after set_All_Values
        bool in_Step;    // the index serves the whole assembly
    };
    const Case cases[] = {
        {"dry-run order", &elements, 1, true},
        {"dry-run order, assembled three times", &elements, 3, true},
        {"reversed order", &reversed, 1, false},
        {"rotated order, then the dry-run order", &rotated, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto searched = searched_Copy();
        EXPECT_EQ(searched->scatter_Size(), 0);
        for (int k = 0; k < c.assemblies; ++k) {
            assemble(indexed, *c.order);
            assemble(*searched, *c.order);
            EXPECT_EQ(indexed.scatter_Followed(), c.in_Step ? registrations : -1);
            EXPECT_TRUE(same_Bits(indexed, *searched));
        }
        // Whatever came before, an assembly in the dry-run order is in step
        // again after set_All_Values, and so is one into a copy sharing the
        // pattern (which shares the index).
        assemble(indexed, elements);
        assemble(*searched, elements);
        EXPECT_EQ(indexed.scatter_Followed(), registrations);
        EXPECT_TRUE(same_Bits(indexed, *searched));
        std::unique_ptr<GlobalSparseMatrixCscSym> shared(
            static_cast<GlobalSparseMatrixCscSym*>(indexed.give_Copy_Sharing_Pattern(false)));
        assemble(*shared, elements);
        EXPECT_EQ(shared->scatter_Followed(), registrations);
        EXPECT_TRUE(same_Bits(*shared, *searched));
    }
    // The index let go (as a linear statics does before its factorization):
    // the next assembly searches every position and notes its offsets, so
    // it follows nothing; the noted offsets become the index at finalize
    // or at the next set_All_Values, and the assemblies after follow the
    // order noted, whichever it was. The values are the searched matrix's
    // bits throughout. A matrix assembled again after the drop keeps its
    // index from then on: a second drop lets nothing go.
    struct Dropped {
        const char* name;
        const std::vector<ElementBasis*>* order;
        bool finalized;  // finalize after each assembly (as the analyses do)
    };
    const Dropped dropped_Cases[] = {
        {"index dropped, dry-run order", &elements, false},
        {"index dropped, dry-run order, finalized", &elements, true},
        {"index dropped, reversed order", &reversed, false},
    };
    for (const Dropped& c : dropped_Cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        GlobalSparseMatrixCscSym matrix(elements);
        testing::internal::GetCapturedStdout();
        auto searched = searched_Copy();
        matrix.drop_Scatter_Index();
        EXPECT_EQ(matrix.scatter_Size(), 0);
        for (int k = 0; k < 3; ++k) {
            assemble(matrix, *c.order);
            assemble(*searched, *c.order);
            EXPECT_EQ(matrix.scatter_Followed(), k == 0 ? 0 : registrations) << "assembly " << k + 1;
            EXPECT_TRUE(same_Bits(matrix, *searched)) << "assembly " << k + 1;
            if (c.finalized) {
                matrix.finalize();
                EXPECT_EQ(matrix.scatter_Size(), registrations) << "assembly " << k + 1;
            }
        }
        matrix.drop_Scatter_Index();
        EXPECT_EQ(matrix.scatter_Size(), registrations);
        assemble(matrix, *c.order);
        EXPECT_EQ(matrix.scatter_Followed(), registrations);
    }

    // The coupled DOF joins its two equations.
    EXPECT_NE(indexed.stored_Value(2, 7), 0.0);

    coupling.deactivate_Yourself();
    fixed.deactivate_Yourself();
    for (auto& node : nodes) node->delete_Dofs();
}

TEST(ElementLoadLists, CompleteLoadAndSumsOverTheRegisteredLoads) {
    Node n1(1, 0, 0, 0), n2(2, 1, 0, 0);
    Part part(1, "p");
    LoadedElement element(1, &part, {&n1, &n2});
    ElementLoadGeneralPres pres(1, nullptr, {&element}, {1, 0, 0}, 2.0);
    ElementLoadGeneralSnow snow(2, nullptr, {&element}, {0, 1, 0}, 3.0);
    ElementLoadGeneralDead dead(3, nullptr, {&element}, {0, 0, 1}, 5.0);

    Vector load(2, 42.0);
    bool has_load = true;
    element.calc_Complete_Load(load, has_load);
    EXPECT_FALSE(has_load);
    EXPECT_EQ(load.size(), 2u);  // left as it was
    EXPECT_EQ(load(0), 42.0);
    Vector sum;
    element.sum_Element_Loads(sum);
    ASSERT_EQ(sum.size(), 6u);
    EXPECT_EQ(boost::numeric::ublas::norm_inf(sum), 0.0);

    // Pressure then snow, or snow then pressure: the same sum.
    // Element vectors: value * direction per node, marker in the last entry.
    const Vector expected = [] {
        Vector v(6, 0.0);
        v(0) = v(3) = 2.0;  // pressure along x
        v(1) = v(4) = 3.0;  // snow along y
        v(5) = 100.0 + 1.0;
        return v;
    }();
    for (int order = 0; order < 2; ++order) {
        if (order == 0) {
            pres.activate_Yourself(1.0);
            snow.activate_Yourself(1.0);
        } else {
            snow.activate_Yourself(1.0);
            pres.activate_Yourself(1.0);
        }
        element.calc_Complete_Load(load, has_load);
        EXPECT_TRUE(has_load);
        ASSERT_EQ(load.size(), 6u);
        for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(load(i), expected(i)) << "order " << order << " entry " << i;
        pres.deactivate_Yourself();
        snow.deactivate_Yourself();
    }

    // A load entered twice counts twice in every sum and assembly.
    dead.activate_Yourself(1.0);
    dead.activate_Yourself(1.0);
    element.sum_Element_Loads(sum);
    EXPECT_DOUBLE_EQ(sum(2), 10.0);
    EXPECT_DOUBLE_EQ(sum(5), 20.0);
    int counter = 0;
    n1.set_Equation_Nr(counter);
    n2.set_Equation_Nr(counter);
    GlobalVectorC F(6);
    element.calc_And_Ass_Element_Loads(F);
    EXPECT_DOUBLE_EQ(F.get_Value_At(2), 10.0);
    dead.deactivate_Yourself();
    element.calc_Complete_Load(load, has_load);
    EXPECT_FALSE(has_load);
    n1.delete_Dofs();
    n2.delete_Dofs();
}

TEST(ElementSupportForce, InternalMinusExternalForceAtTheNode) {
    Node n1(1, 0, 0, 0), n2(2, 1, 0, 0), outside(3, 5, 5, 5);
    Part part(1, "p");
    LoadedElement element(1, &part, {&n1, &n2});
    Matrix K = boost::numeric::ublas::zero_matrix<double>(6, 6);
    for (int i = 0; i < 6; ++i) K(i, i) = 2.0 + i;
    K(1, 4) = K(4, 1) = -1.0;
    element.stiffness = K;
    n1.set_Result2Dofs(1, {DISP_X, DISP_Y, DISP_Z}, [] { Vector v(3); v(0) = 1; v(1) = 2; v(2) = 3; return v; }());
    n2.set_Result2Dofs(1, {DISP_X, DISP_Y, DISP_Z}, [] { Vector v(3); v(0) = 4; v(1) = 5; v(2) = 6; return v; }());
    ElementLoadGeneralDead dead(1, nullptr, {&element}, {0, 0, -1}, 0.5);
    dead.activate_Yourself(1.0);

    // Ke u at node 2: (5*4, 6*5 - 1*2, 7*6) = (20, 28, 42); dead load (0, 0, -0.5)
    // with the marker 10 in the last entry.
    std::map<int, double> force;
    element.get_Nodal_Support_Force(&n2, "linear", force);
    EXPECT_DOUBLE_EQ(force[0], 20.0);
    EXPECT_DOUBLE_EQ(force[1], 28.0);
    EXPECT_DOUBLE_EQ(force[2], 42.0 - 10.0);
    // Node 1: (2*1, 3*2 - 1*5, 4*3) - (0, 0, -0.5).
    element.get_Nodal_Support_Force(&n1, "linear", force);
    EXPECT_DOUBLE_EQ(force[0], 2.0);
    EXPECT_DOUBLE_EQ(force[1], 1.0);
    EXPECT_DOUBLE_EQ(force[2], 12.5);

    // Nonlinear: the element's internal forces.
    element.internal_forces = Vector(6, 1.0);
    element.get_Nodal_Support_Force(&n1, "nonlinear", force);
    EXPECT_DOUBLE_EQ(force[2], 1.5);

    std::map<int, double> untouched = {{7, 1.0}};
    element.get_Nodal_Support_Force(&outside, "linear", untouched);
    EXPECT_EQ(untouched, (std::map<int, double>{{7, 1.0}}));
    OLVEX_EXPECT_FATAL(element.get_Nodal_Support_Force(&n1, "dynamic", force),
                       "Error in ElementBasis::get_Nodal_Support_Force:[^\n]*\n.*Type of Analysis not known!!");
    n1.delete_Dofs();
    n2.delete_Dofs();
}

namespace {

// A plane element: two displacement DOFs (x, y) per node.
class PlaneElement : public LoadedElement {
public:
    using LoadedElement::LoadedElement;
    void get_Dof_Types(std::vector<int>& types) override { types = {DISP_X, DISP_Y}; }
    int get_Nmb_Dofs_Per_Node() override { return 2; }
    int get_Nmb_Element_Dofs() override { return 2 * static_cast<int>(nodes.size()); }
};

}  // namespace

TEST(ElementSupportForce, PlaneElementReadsItsOwnTwoDofsPerNode) {
    Node n1(1, 0, 0, 0), n2(2, 1, 0, 0);
    Part part(1, "p");
    PlaneElement element(1, &part, {&n1, &n2});
    Matrix K = boost::numeric::ublas::zero_matrix<double>(4, 4);
    for (int i = 0; i < 4; ++i) K(i, i) = 1.0 + i;
    element.stiffness = K;
    Vector u1(2), u2(2);
    u1(0) = 1.0;
    u1(1) = 2.0;
    u2(0) = 3.0;
    u2(1) = 4.0;
    n1.set_Result2Dofs(1, {DISP_X, DISP_Y}, u1);
    n2.set_Result2Dofs(1, {DISP_X, DISP_Y}, u2);

    // Ke u = (1, 4, 9, 16): node 2 holds the entries 2 and 3, and has no z part.
    std::map<int, double> force;
    element.get_Nodal_Support_Force(&n2, "linear", force);
    EXPECT_EQ(force, (std::map<int, double>{{DISP_X, 9.0}, {DISP_Y, 16.0}}));
    force.clear();
    element.get_Nodal_Support_Force(&n1, "linear", force);
    EXPECT_EQ(force, (std::map<int, double>{{DISP_X, 1.0}, {DISP_Y, 4.0}}));
    n1.delete_Dofs();
    n2.delete_Dofs();
}

namespace {

struct Shape {
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<Node*> pointers;
    Shape(std::initializer_list<std::array<double, 3>> coords) {
        int id = 1;
        for (const auto& c : coords) {
            nodes.emplace_back(new Node(id++, c[0], c[1], c[2]));
            pointers.push_back(nodes.back().get());
        }
    }
    ~Shape() {
        for (auto& n : nodes) n->delete_Dofs();
    }
};

}  // namespace

TEST(ElementGeometry, MeanEdgeLengthByDiscretizationType) {
    Part part(1, "p");
    const double s2 = std::sqrt(2.0);
    Shape square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Shape triangle({{0, 0, 0}, {3, 0, 0}, {0, 4, 0}});
    Shape tet4({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // Corners, then mid-side nodes on edges 0-1, 1-2, 2-0, 0-3, 1-3, 2-3.
    Shape tet10({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0},
                 {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}});
    // A unit cube, and a wedge stored as a hexahedron with nodes 3 = 2 and 7 = 6.
    Shape cube({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    Shape wedge({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {0, 1, 2}});
    Shape patch({{0, 0, 0}, {5, 5, 5}, {9, 9, 9}, {3, 4, 0}});

    struct Case {
        Shape* shape;
        int type;
        double expected;
    };
    // Wedge: base edges 1 + s2 + 0 + 1 twice, vertical edges 2 four times.
    const std::vector<Case> cases = {{&square, 6, 1.0},
                                     {&triangle, 3, (3.0 + 5.0 + 4.0) / 3.0},
                                     {&tet4, 16, (3.0 + 3.0 * s2) / 6.0},
                                     {&tet10, 17, (3.0 + 3.0 * s2) / 12.0},
                                     {&cube, 11, 1.0},
                                     {&wedge, 14, (2.0 * (1.0 + s2 + 0.0 + 1.0) + 4.0 * 2.0) / 12.0},
                                     {&patch, 18, 5.0}};
    int id = 1;
    for (const Case& c : cases) {
        LoadedElement e(id++, &part, c.shape->pointers, c.type);
        EXPECT_NEAR(e.comp_Mean_Edge_Length(), c.expected, 1e-12) << "type " << c.type;
    }
    Shape line({{0, 0, 0}, {1, 0, 0}});
    for (int type : {1, 12, 13, 0}) {
        LoadedElement e(50 + type, &part, line.pointers, type);
        OLVEX_EXPECT_FATAL(e.comp_Mean_Edge_Length(),
                           "Error in ElementBasis::comp_Mean_Edge_Length[^\n]*\n.*Function not defined for this "
                           "discretization type[^\n]*\n.*Exit!");
    }
    // A quadrilateral type with too few nodes is refused, not read out of bounds.
    LoadedElement short_quad(60, &part, triangle.pointers, 6);
    OLVEX_EXPECT_FATAL(short_quad.comp_Mean_Edge_Length(), "Element 60 has too few nodes");
}

TEST(ElementGeometry, CentresFacesAndNeighbours) {
    Part part(1, "p");
    Shape tri({{0, 0, 0}, {3, 0, 0}, {0, 3, 3}});
    LoadedElement e(1, &part, tri.pointers, 3);
    const ElementBasis::Vector3 c = e.compute_center_of_nodes();
    EXPECT_DOUBLE_EQ(c(0), 1.0);
    EXPECT_DOUBLE_EQ(c(1), 1.0);
    EXPECT_DOUBLE_EQ(c(2), 1.0);

    Shape square({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    LoadedElement q(2, &part, square.pointers, 6);
    ElementBasis::Vector3 centre;
    double area = 0.0, third = 0.0;
    EXPECT_TRUE(q.compute_center_of_gravity_surface(nullptr, {}, centre, area, third));
    EXPECT_NEAR(area, 4.0, 1e-12);
    EXPECT_NEAR(centre(0), 1.0, 1e-12);
    EXPECT_NEAR(centre(1), 1.0, 1e-12);
    Shape line({{0, 0, 0}, {1, 0, 0}});
    LoadedElement bar(3, &part, line.pointers, 1);
    OLVEX_EXPECT_FATAL(bar.compute_center_of_gravity_surface(nullptr, {}, centre, area, third),
                       "ElementBasis::compute_center_of_gravity_surface:[^\n]*\n.*Function is not yet defines for "
                       "this kind of element.");

    // Faces: one face of all node IDs, ascending.
    Node n9(9, 0, 0, 0), n4(4, 1, 0, 0), n7(7, 0, 1, 0);
    LoadedElement membrane(4, &part, {&n9, &n4, &n7}, 3);
    std::vector<int> numbers;
    std::vector<std::vector<int>> faces;
    membrane.get_Faces_for_Node(&n4, numbers, faces);
    EXPECT_EQ(numbers, std::vector<int>{0});
    EXPECT_EQ(faces, (std::vector<std::vector<int>>{{4, 7, 9}}));

    // Neighbours: every element around the nodes, once, by ascending ID.
    LoadedElement later(0, &part, {&n7, &n9}, 1);
    EXPECT_EQ(membrane.get_Neighbour_Elems(1), (std::vector<ElementBasis*>{&later, &membrane}));

    // Node replacement keeps the length.
    membrane.set_Node_Vec({&n7, &n4, &n9});
    EXPECT_EQ(membrane.get_Node_IDs(), (std::vector<int>{7, 4, 9}));
    OLVEX_EXPECT_FATAL(membrane.set_Node_Vec({&n7, &n4}),
                       "Error in ElementBasis::set_Node_Vec[^\n]*\n.*Old number of Nodes does not match to the new "
                       "one![^\n]*\n.*Exit!!");
    for (Node* n : {&n9, &n4, &n7}) n->delete_Dofs();
}

TEST(ElementRestart, ElementBlockToTheCharacterInEveryRestartFile) {
    Node n11(11, 0, 0, 0), n12(12, 1, 0, 0), n13(13, 0, 1, 0), n14(14, 1, 1, 0);
    Part part(2, "roof");
    LoadedElement e5(5, &part, {&n11, &n12, &n13}, 3, 7);
    LoadedElement e6(6, &part, {&n12, &n14, &n13}, 3, 8);
    EvalPtLinElast point(0, 1, 0);
    point.set_Stored_Vector(0, [] { Vector v(3); v(0) = 1.5; v(1) = 2.0; v(2) = 0.0; return v; }());
    e6.add_Eval_Pt(&point);
    const std::string separator = "\n!===================================================================\n";
    const std::string lines = "  NEL  5  2  7  11    12    13  \n"
                              "  NEL  6  2  8  12    14    13  \n"
                              " EVAL_PT =  0  PRE_FOFI =   1.5  2  0\n";
    for (int number = 1; number <= 2; ++number) {
        RestartFile file;
        file.open_New(number, ::testing::TempDir() + "elements_restart");
        e5.write_Restart_Data();
        e6.write_Restart_Data();
        e5.write_Restart_Data();  // once per file
        e5.dump_Restart_Data(file);
        e6.dump_Restart_Data(file);
        // The domain's writer lets the next file get its own block.
        ElementBasis::reset_Restart_Dump();
        file.close();
        EXPECT_EQ(read_File(file.get_File_Name()), separator + "EL-TOP 5\n" + lines + separator)
            << "file " << number;
        std::remove(file.get_File_Name().c_str());
    }
    for (Node* n : {&n11, &n12, &n13, &n14}) n->delete_Dofs();
}

// Through the domain's restart writer: every restart file of the run holds
// the membrane property block and the element block.
TEST(ElementRestart, DomainWritesPropertyAndElementBlocksIntoEveryFile) {
    Node n1(1, 0, 0, 0), n2(2, 1, 0, 0), n3(3, 0, 1, 0);
    Part part(4, "roof");
    PropertyMembrane1::Matrix ab = boost::numeric::ublas::zero_matrix<double>(3, 2);
    ab(0, 0) = 1.0;
    ab(1, 1) = 1.0;
    PropertyMembrane1 property(9, 0.5, 1.0, 1.0, 0.0, ab, "TOTAL", false, ab);
    LoadedElement element(3, &part, {&n1, &n2, &n3}, 3, 9);
    Domain domain(1, {&element}, {&property});
    for (int number = 1; number <= 2; ++number) {
        RestartFile file;
        file.open_New(number, ::testing::TempDir() + "elements_domain_restart");
        domain.write_Restart_Data(file);
        file.close();
        const std::string text = read_File(file.get_File_Name());
        std::remove(file.get_File_Name().c_str());
        const size_t prop = text.find("  EL-PROP  9 : MEMBRANE1\n");
        const size_t top = text.find("EL-TOP 3\n  NEL  3  4  9  1    2    3  \n");
        EXPECT_NE(prop, std::string::npos) << "file " << number << ":\n" << text;
        EXPECT_NE(top, std::string::npos) << "file " << number << ":\n" << text;
        EXPECT_LT(prop, top);
        EXPECT_EQ(text.find("EL-PROP", prop + 3), std::string::npos) << text;  // once per file
    }
    for (Node* n : {&n1, &n2, &n3}) n->delete_Dofs();
}
