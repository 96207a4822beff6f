// The triangle whose membrane strain is smoothed with its edge neighbours, in
// displaced states: the tangent stiffness and internal forces over the
// neighbours' nodes (central differences over every assembly DOF, a large
// rigid motion, the limit of small displacements), and the initial-stress
// matrix of linear buckling (a uniform pre-load on a flat mesh, and the
// derivative of the tangent along the pre-load).

#include "unit/fem_kernel/elements/shell8/Shell8State.h"

#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace shell8_test;
using namespace shell8_state;
namespace ublas = boost::numeric::ublas;

namespace {

const char* cut_Name(Cut cut) {
    return cut == Cut::kFirstDiagonal    ? "first diagonal"
           : cut == Cut::kSecondDiagonal ? "second diagonal"
                                         : "alternating";
}

// A grid of n x n cells over the parameters (a, b) in [-1, 1]^2 mapped by
// `point`, cut into triangles; with `neighbours` the edge neighbours found
// as after reading a mesh (without, plain triangles).
void triangle_Grid(Model& m, int n, const std::function<std::array<double, 3>(double, double)>& point, Cut cut,
                   bool neighbours = true) {
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const auto p = point(2.0 * i / n - 1.0, 2.0 * j / n - 1.0);
            m.node(p[0], p[1], p[2]);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            m.cell_Triangles(n + 1, i, j, cut == Cut::kFirstDiagonal || (cut == Cut::kAlternating && (i + j) % 2 == 0));
    if (neighbours) s8_set_triangle_neighbours(std::vector<ElementBasis*>(m.elements.begin(), m.elements.end()));
}

// Patches of radius-2 surfaces over an arc of +-0.3 rad in both directions.
std::array<double, 3> on_Cylinder(double a, double b) {
    return {2.0 * std::sin(0.3 * a), 0.6 * b, 2.0 * std::cos(0.3 * a)};
}
std::array<double, 3> on_Sphere(double a, double b) {
    return {2.0 * std::cos(0.3 * b) * std::sin(0.3 * a), 2.0 * std::sin(0.3 * b),
            2.0 * std::cos(0.3 * b) * std::cos(0.3 * a)};
}
// A flat, distorted patch of the unit square's size.
std::array<double, 3> on_Plane(double a, double b) {
    return {0.5 * a + 0.06 * std::sin(2.0 * b + 0.5), 0.5 * b + 0.05 * std::cos(1.5 * a), 0.0};
}

struct Surface {
    const char* name;
    std::array<double, 3> (*point)(double, double);
};
const Surface kCurved[] = {{"cylinder", on_Cylinder}, {"sphere", on_Sphere}};
const Cut kCuts[] = {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating};

// The element's assembly nodes (own, then support).
std::vector<Node*> assembly_Nodes(const ElementShell8* e) {
    std::vector<Node*> list;
    for (size_t a = 0; a < e->get_Nmb_Assembly_Nodes(); ++a) list.push_back(e->get_Assembly_Node(a));
    return list;
}

// Runs `check` on the curved patch of 3 x 3 cells (t 0.05, the given sdc)
// of each surface and cut, with the name of the case.
void for_Each_Curved_Patch(double sdc, const std::function<void(Model&, const std::string&)>& check) {
    for (const Surface& surface : kCurved)
        for (Cut cut : kCuts) {
            Options o;
            o.t = 0.05;
            o.sdc = sdc;
            Model m(o);
            triangle_Grid(m, 3, surface.point, cut);
            check(m, std::string(surface.name) + ", " + cut_Name(cut));
        }
}

// The tangent and forces at the nodes' state with the enhanced parameters
// driven to their root there.
void converged_Tangent(ElementShell8* e, Matrix& K, Vector& f) {
    for (int call = 0; call < 8; ++call) e->calc_Geo_Nln_Stiff(K, f);
}

}  // namespace

// On a curved patch of 3 x 3 cells, at a state that strains every node, the
// tangent of a triangle is the derivative of its internal forces over all of
// its assembly DOFs (own nodes and the neighbours' opposite nodes), by
// central differences; K and f span those DOFs. Checked for every triangle
// with three neighbours and for the first one, at the rim (one or two). The
// triangle under ANS condenses its own thickness and bubble modes: they are
// driven to their root at every state.
TEST(Shell8SmoothedNonlinear, TangentIsTheDerivativeOfTheForcesOverEveryAssemblyDof) {
    for_Each_Curved_Patch(1.0, [](Model& m, const std::string& name) {
        set_Node_States(m.nodes, deformed(6 * m.nodes.size(), 5e-2, 5e-3));
        size_t most = 0;
        for (ElementShell8* e : m.elements) {
            const std::vector<Node*> nodes = assembly_Nodes(e);
            most = std::max(most, nodes.size());
            if (nodes.size() < 6 && e != m.elements.front()) continue;
            const size_t nd = 6 * nodes.size();
            Vector u = e->get_Own_Dof_Results(1);
            Matrix K;
            Vector f;
            converged_Tangent(e, K, f);
            ASSERT_EQ(K.size1(), nd);
            ASSERT_EQ(f.size(), nd);
            EXPECT_EQ(asymmetry(K), 0.0);
            Matrix D(nd, nd, 0.0);
            for (size_t i = 0; i < nd; ++i) {
                const double h = i % 6 < 3 ? 1e-6 : 1e-7;
                Matrix Kp;
                Vector fp, fm;
                u(i) += h;
                set_Node_States(nodes, u);
                converged_Tangent(e, Kp, fp);
                u(i) -= 2.0 * h;
                set_Node_States(nodes, u);
                converged_Tangent(e, Kp, fm);
                u(i) += h;
                set_Node_States(nodes, u);
                ublas::column(D, i) = (fp - fm) / (2.0 * h);
            }
            EXPECT_LE(max_Abs(Matrix(D - K)), 1e-6 * max_Abs(K))
                << name << ", element " << e->get_ID() << ", " << nodes.size() << " nodes";
        }
        EXPECT_EQ(most, 6u) << name;
    });
}

// A rigid motion of the whole patch, 60 degrees about the axis (1, 2, 2) / 3
// and a translation (u = R X + c - X at every node, w = R A - A with the
// scaled director A = (t/2) sdc D), strains nothing: every triangle's
// internal forces over its assembly DOFs vanish, also where its smoothed
// membrane strain takes neighbours that are turned far from their
// reference plane.
TEST(Shell8SmoothedNonlinear, LargeRigidRotationLeavesNoForces) {
    const double n[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
    double R[3][3];
    olvex_test::rotation_Matrix(M_PI / 3, n, R);
    for_Each_Curved_Patch(2.0, [&R](Model& m, const std::string& name) {
        set_Node_States(m.nodes, rigid_Motion(m.nodes, R, 0.5 * m.o.t * m.o.sdc));
        for (ElementShell8* e : m.elements) {
            Matrix K;
            Vector f;
            converged_Tangent(e, K, f);
            ASSERT_EQ(f.size(), 6 * e->get_Nmb_Assembly_Nodes());
            const Vector ue = e->get_Own_Dof_Results(1);
            EXPECT_LE(max_Abs(f), 1e-10 * max_Abs(K) * max_Abs(ue)) << name << ", element " << e->get_ID();
        }
    });
}

// Small displacements: the tangent of the undisplaced state is the linear
// stiffness of the smoothed membrane strain over the assembly DOFs, and the
// forces of a state eps v are eps K_L v to first order (relative error of
// order eps), on the curved patches of every cut.
TEST(Shell8SmoothedNonlinear, SmallDisplacementsGiveTheLinearSmoothedElement) {
    for_Each_Curved_Patch(1.0, [](Model& m, const std::string& name) {
        const Vector v = deformed(6 * m.nodes.size(), 1.0, 0.1);
        for (ElementShell8* e : m.elements) {
            Matrix KL, K;
            Vector f;
            e->calc_Geo_Lin_Stiff(KL);
            set_Node_States(m.nodes, Vector(0.0 * v));
            converged_Tangent(e, K, f);
            ASSERT_EQ(K.size1(), KL.size1());
            EXPECT_LE(max_Abs(Matrix(K - KL)), 1e-12 * max_Abs(KL)) << name << ", element " << e->get_ID();
            EXPECT_EQ(max_Abs(f), 0.0);
            const double eps = 1e-7;
            set_Node_States(m.nodes, Vector(eps * v));
            converged_Tangent(e, K, f);
            const Vector linear = ublas::prod(KL, e->get_Own_Dof_Results(1));
            EXPECT_LE(max_Abs(Vector(f - linear)), 1e-5 * max_Abs(linear)) << name << ", element " << e->get_ID();
        }
    });
}

namespace {

// The sum of the elements' matrices (over their assembly nodes) into a
// matrix over all nodes of the model.
Matrix assembled(const Model& m, const std::function<void(ElementShell8*, Matrix&)>& matrix) {
    std::map<const Node*, size_t> index;
    for (size_t k = 0; k < m.nodes.size(); ++k) index[m.nodes[k]] = k;
    Matrix A(6 * m.nodes.size(), 6 * m.nodes.size(), 0.0);
    for (ElementShell8* e : m.elements) {
        Matrix K;
        matrix(e, K);
        const std::vector<Node*> nodes = assembly_Nodes(e);
        for (size_t a = 0; a < nodes.size(); ++a)
            for (size_t b = 0; b < nodes.size(); ++b)
                for (size_t i = 0; i < 6; ++i)
                    for (size_t j = 0; j < 6; ++j)
                        A(6 * index[nodes[a]] + i, 6 * index[nodes[b]] + j) += K(6 * a + i, 6 * b + j);
    }
    return A;
}

}  // namespace

// A flat mesh under a linear in-plane displacement field has one uniform
// membrane stress. The smoothed strain's second derivative is the weighted
// mean of the triangle's and its neighbour's; with the domain resultants
// A_e N / 3 of the three-point rule each edge domain contributes
// N : (A_e H_e + A_n H_n) / 3 from both sides together, and a triangle's
// three edges give A_e N : H_e: assembled, the initial-stress matrix of
// buckling equals that of the plain triangles (and so the bending, shear and
// thickness parts, whose stresses the field leaves as they are), while each
// smoothed triangle's matrix spans its neighbours' nodes.
TEST(Shell8SmoothedGeometricStiffness, UniformPreloadOnAFlatMeshAssemblesAsThePlainTriangles) {
    struct Field {
        const char* name;
        double xx, xy, yx, yy;  // u = (xx x + xy y, yx x + yy y, 0)
    };
    const Field fields[] = {{"compression along x", -1e-3, 0.0, 0.0, 0.0},
                            {"shear", 0.0, 1e-3, 1e-3, 0.0},
                            {"biaxial with a rotation", 2e-3, -5e-4, 1e-3, -1e-3}};
    for (Cut cut : kCuts)
        for (const Field& field : fields) {
            Options o;
            o.t = 0.02;
            Model smoothed(o), plain(o);
            triangle_Grid(smoothed, 3, on_Plane, cut);
            triangle_Grid(plain, 3, on_Plane, cut, false);
            for (Model* m : {&smoothed, &plain})
                for (Node* node : m->nodes) {
                    const double x = node->get_X(), y = node->get_Y();
                    const double values[6] = {field.xx * x + field.xy * y, field.yx * x + field.yy * y, 0, 0, 0, 0};
                    for (int j = 0; j < 6; ++j) node->get_Dof(kTypes[j])->set_Own_Result(1, values[j]);
                }
            auto geometric = [](ElementShell8* e, Matrix& K) { e->calc_Geo_Lin_Stiff_Geo(K); };
            const Matrix A = assembled(smoothed, geometric), P = assembled(plain, geometric);
            ASSERT_GT(max_Abs(P), 0.0);
            EXPECT_LE(max_Abs(Matrix(A - P)), 1e-12 * max_Abs(P)) << cut_Name(cut) << ", " << field.name;
            // The middle triangles' matrices do span their neighbours' nodes.
            Matrix K;
            smoothed.elements[8]->calc_Geo_Lin_Stiff_Geo(K);
            EXPECT_EQ(K.size1(), 36u) << cut_Name(cut);
        }
}

// For a flat patch, an in-plane pre-load u0 and a transverse v (normal
// displacements only), the strains of v do not change along t u0 (in-plane
// and normal changes of the base are orthogonal; the directors stay), so
// v . K_T(t u0) v changes only by its initial-stress part, whose stresses are
// t S1 + t^2 S2 with S1 those of the linear strain (nu = 0: no thickness
// stress). Hence (v . K_T(u0) v - v . K_T(-u0) v) / 2 = v . K_G(u0) v
// exactly: the buckling matrix is the second derivative of the energy the
// nonlinear tangent rests on, at any in-plane pre-load, smoothed membrane
// part included.
TEST(Shell8SmoothedGeometricStiffness, IsTheDerivativeOfTheTangentAlongAnInPlanePreload) {
    for (Cut cut : kCuts) {
        Options o;
        o.t = 0.02;
        o.nu = 0.0;
        Model m(o);
        triangle_Grid(m, 3, on_Plane, cut);
        const size_t count = m.nodes.size();
        const Vector wave = deformed(6 * count, 1e-3, 0.0);
        Vector u0(6 * count, 0.0), v(6 * count, 0.0);
        for (size_t a = 0; a < count; ++a) {
            u0(6 * a) = wave(6 * a);
            u0(6 * a + 1) = wave(6 * a + 1);
            v(6 * a + 2) = std::cos(1.3 * static_cast<double>(a) + 0.2);
        }
        for (ElementShell8* e : m.elements) {
            const std::vector<Node*> nodes = assembly_Nodes(e);
            std::map<const Node*, size_t> index;
            for (size_t a = 0; a < count; ++a) index[m.nodes[a]] = a;
            Vector ve(6 * nodes.size());
            for (size_t a = 0; a < nodes.size(); ++a)
                for (size_t i = 0; i < 6; ++i) ve(6 * a + i) = v(6 * index[nodes[a]] + i);
            double form[2];
            for (int side = 0; side < 2; ++side) {
                set_Node_States(m.nodes, Vector((side == 0 ? 1.0 : -1.0) * u0));
                Matrix K;
                Vector f;
                converged_Tangent(e, K, f);
                ASSERT_EQ(K.size1(), ve.size());
                form[side] = ublas::inner_prod(ve, ublas::prod(K, ve));
            }
            set_Node_States(m.nodes, u0);
            Matrix KG;
            e->calc_Geo_Lin_Stiff_Geo(KG);
            ASSERT_EQ(KG.size1(), ve.size());
            const double expected = 0.5 * (form[0] - form[1]);
            ASSERT_GT(std::fabs(expected), 1e-4 * std::fabs(form[0]));
            EXPECT_NEAR(ublas::inner_prod(ve, ublas::prod(KG, ve)), expected, 1e-6 * std::fabs(expected))
                << cut_Name(cut) << ", element " << e->get_ID() << ", " << nodes.size() << " nodes";
        }
    }
}
