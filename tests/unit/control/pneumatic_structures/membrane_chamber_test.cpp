// The membrane as a chamber wall (enclosed volume, its derivatives, the gas
// pressure load, the gas law) and the adaption of its prestress.

#include "unit/fem_kernel/elements/membrane/MembraneFixtures.h"

#include "fem_kernel/bound_con/ElementLoadGeneralPres.h"
#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElast.h"
#include "math/integration/NumIntRule.h"
#include "support/LogCapture.h"
#include "support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace membrane_test;

namespace {

// The unit cube [0,1]^3: six quadrilateral faces or twelve triangles, node
// order outward. Node k sits at (k & 1, (k >> 1) & 1, (k >> 2) & 1).
struct Cube {
    Model m;
    std::vector<ElementMembrane1*> walls;
    explicit Cube(bool triangles) {
        // B not parallel to any face normal, so that every face has a local frame.
        const Matrix ab = two_Directions(3, 1, 2, 1, 2, 3);
        m.property.reset(new PropertyMembrane1(1, 0.1, 0, 0, 0, ab, "TOTAL", false, ab));
        for (int k = 0; k < 8; ++k) m.node(k + 1, k & 1, (k >> 1) & 1, (k >> 2) & 1);
        // Indices into m.nodes, not node IDs. Face 0-2-3-1 lies in z = 0: its first edge +y
        // crossed with the second +x gives -z, out of the cube. Every row must keep this sense,
        // since a reversed face would change the sign of its share of the volume.
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};
        int id = 0;
        for (const auto& f : faces) {
            auto n = [&](int i) { return m.nodes[static_cast<size_t>(f[i])]; };
            if (triangles) {
                // Both triangles keep the cyclic order of the quadrilateral and share its diagonal
                // n0-n2, so their normals stay outward too.
                walls.push_back(m.element(++id, {n(0), n(1), n(2)}));
                walls.push_back(m.element(++id, {n(0), n(2), n(3)}));
            } else {
                walls.push_back(m.element(++id, {n(0), n(1), n(2), n(3)}));
            }
        }
    }
    // Sums the walls' shares into one V, which each call adds to; it must therefore start at zero.
    // The sum is an enclosed volume because the walls close the cube, and side "BOTTOM" gives it
    // the opposite sign.
    double volume(bool current, const std::string& side = "TOP") {
        double V = 0.0;
        for (ElementMembrane1* e : walls) {
            if (current)
                e->comp_Chamber_Volume_Act(side, V);
            else
                e->comp_Chamber_Volume_Ref(side, V);
        }
        return V;
    }
    // Some displacement of every node (key 1).
    void deform() {
        // The values differ from node to node and are no linear function of position, so the
        // quadrilateral faces warp. Node 1 (k = 0), for example, moves by about (0.042, 0.07,
        // 0.019).
        for (size_t k = 0; k < m.nodes.size(); ++k)
            set_Disp(m.nodes[k], 1, 0.05 * std::sin(1.0 + k), 0.07 * std::cos(2.0 * k), 0.04 * std::sin(3.0 * k + 0.5));
    }
};

// A material that makes no evaluation points.
class NoPointMaterial : public MatLinElastIsotropic {
public:
    NoPointMaterial() : MatLinElastIsotropic(7, 1000.0, 0.3, 1.0, 0.0, 0.0) {}
    // An element built with this material starts without points, the state that the last but one
    // adaption test needs.
    EvalPtBasis* initialize_Eval_Pt(int, int, int) override { return nullptr; }
};

}  // namespace

TEST(MembraneChamber, CubeVolumeAndItsDerivatives) {
    for (bool triangles : {false, true}) {
        Cube cube(triangles);
        // No displacement is set yet, so the current and the reference volume must agree.
        EXPECT_NEAR(cube.volume(true), 1.0, 1e-13) << triangles;
        EXPECT_NEAR(cube.volume(false), 1.0, 1e-13) << triangles;
        EXPECT_NEAR(cube.volume(true, "BOTTOM"), -1.0, 1e-13) << triangles;
        EXPECT_NEAR(cube.volume(false, "BOTTOM"), -1.0, 1e-13) << triangles;

        // On a deformed cube: the summed gradient against central differences
        // of the volume, and the summed stiffness against differences of the
        // summed gas-pressure load (K = -d(p dV/du)/du).
        cube.deform();
        const double p = 2.5;
        const size_t n = cube.m.nodes.size();
        std::vector<double> grad(3 * n, 0.0);
        std::vector<std::vector<double>> K(3 * n, std::vector<double>(3 * n, 0.0));
        // Maps a local degree of freedom of an element to its row in the assembled arrays. Node
        // IDs start at 1: local 7 is component 1 of the third node, and if that node has ID 4 the
        // row is 3 * 3 + 1 = 10.
        auto position = [&](ElementMembrane1* e, size_t local) {
            const Node* node = e->get_Nodes()[local / 3];
            return 3 * static_cast<size_t>(node->get_ID() - 1) + local % 3;
        };
        // Assembles p dV/du over all walls in the current state. It reads the displacements afresh
        // at each call, so it can be called again after a node has been shifted.
        auto load = [&]() {
            std::vector<double> f(3 * n, 0.0);
            for (ElementMembrane1* e : cube.walls) {
                Vector fe;
                e->comp_Chamber_Volume_Gradient("TOP", p, fe);
                for (size_t i = 0; i < fe.size(); ++i) f[position(e, i)] += fe(i);
            }
            return f;
        };
        for (ElementMembrane1* e : cube.walls) {
            Matrix Ke;
            Vector dV;
            // Ke already contains the pressure p, whereas dV is the bare volume gradient; the
            // check against f0 below multiplies it by p for that reason.
            e->comp_Chamber_Volume_Derivs("TOP", p, Ke, dV);
            for (size_t i = 0; i < dV.size(); ++i) {
                grad[position(e, i)] += dV(i);
                for (size_t j = 0; j < dV.size(); ++j) K[position(e, i)][position(e, j)] += Ke(i, j);
            }
        }
        const std::vector<double> f0 = load();
        for (size_t r = 0; r < 3 * n; ++r) EXPECT_NEAR(f0[r], p * grad[r], 1e-13);
        // Small enough for the truncation error of order h^2 to vanish, large enough that
        // round-off of about 1e-16 / h = 1e-10 stays far below the tolerance 1e-6.
        const double h = 1e-6;
        for (size_t k = 0; k < n; ++k)
            for (int c = 0; c < 3; ++c) {
                Node* node = cube.m.nodes[k];
                double u[3];
                // The base state is read once before any shift. The lambda below writes absolute
                // values built from it, so shifts do not accumulate.
                for (int d = 0; d < 3; ++d) node->get_Dof_Result(1, d, u[d]);
                auto shifted = [&](double delta) {
                    double v[3] = {u[0], u[1], u[2]};
                    v[c] += delta;
                    set_Disp(node, 1, v[0], v[1], v[2]);
                };
                shifted(h);
                const double V_plus = cube.volume(true);
                const std::vector<double> f_plus = load();
                shifted(-h);
                const double V_minus = cube.volume(true);
                const std::vector<double> f_minus = load();
                // Puts the node back before the next column; otherwise the later differences would
                // be taken about another state than grad and K.
                shifted(0.0);
                const size_t col = 3 * k + static_cast<size_t>(c);
                EXPECT_NEAR(grad[col], (V_plus - V_minus) / (2 * h), 1e-6) << triangles << " " << col;
                // Moving one degree of freedom gives a whole column of K, so the two outer loops
                // with this one check all 24 x 24 entries. The minus sign belongs to K being the
                // negative derivative of the load.
                for (size_t r = 0; r < 3 * n; ++r)
                    EXPECT_NEAR(K[r][col], -(f_plus[r] - f_minus[r]) / (2 * h), 1e-6) << triangles << " " << r << " " << col;
            }
    }
}

TEST(MembraneChamber, GasLoadOfAFaceIsThePressureLoad) {
    Model m;
    ElementMembrane1* face = m.unit_Square(0.5);
    set_Disp(m.nodes[2], 1, 0.1, -0.05, 0.2);  // a warped current face
    const double p = 3.0;
    std::vector<ElementBasis*> list{face};
    ElementLoadGeneralPres pres(1, nullptr, list, {0, 0, 1}, p);
    pres.activate_Yourself(1.0);
    Vector f_pres, f_top, f_bottom;
    face->calc_Load_Pres(&pres, f_pres);
    face->comp_Chamber_Volume_Gradient("TOP", p, f_top);
    face->comp_Chamber_Volume_Gradient("BOTTOM", p, f_bottom);
    // Four nodes with three components each. The assertion stops the test before the loop could
    // index a shorter vector.
    ASSERT_EQ(f_top.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        // The gas load on "TOP" must equal the pressure load in sign and size, and "BOTTOM" must
        // be its exact opposite, on a face that is no longer plane.
        EXPECT_NEAR(f_top(i), f_pres(i), 1e-14) << i;
        EXPECT_NEAR(f_bottom(i), -f_pres(i), 1e-14) << i;
    }
}

TEST(MembraneChamber, GasLaw) {
    struct Case {
        double kappa, Ta, Tb, V, V0, p, p_expected, dpdV_expected;
    };
    // Temperature ratio of the third case, 21 and 1 degrees Celsius in kelvin, about 1.073.
    const double r = 294.15 / 274.15;
    // The expected values follow p (V0 / V)^kappa Tb / Ta and the slope -kappa p / V with the new
    // p. Fourth case: doubling the volume at kappa = 1 halves 5 to 2.5, with slope -2.5 / 4 =
    // -0.625. In the second case the volume is zero, and the pressure must stay as it was with
    // slope zero instead of a division by zero.
    for (const Case& c : std::vector<Case>{
             {1.4, 300.0, 300.0, 2.0, 2.0, 5.0, 5.0, -1.4 * 5.0 / 2.0},
             {1.4, 300.0, 300.0, 0.0, 2.0, 5.0, 5.0, 0.0},
             {1.0, 1.0 + 273.15, 21.0 + 273.15, 2.0, 2.0, 5.0, 5.0 * r, -5.0 * r / 2.0},
             {1.0, 300.0, 300.0, 4.0, 2.0, 5.0, 2.5, -2.5 / 4.0},
         }) {
        // p goes in as the old pressure and comes out as the new one. The 99 shows that the slope
        // is written in every case, including the one with zero volume.
        double V = c.V, V0 = c.V0, p = c.p, dpdV = 99.0;
        ElementMembrane1::comp_Gas_Pressure(c.kappa, c.Ta, c.Tb, V, V0, p, dpdV);
        EXPECT_NEAR(p, c.p_expected, 1e-13) << c.V;
        EXPECT_NEAR(dpdV, c.dpdV_expected, 1e-13) << c.V;
        EXPECT_EQ(V, c.V);
        EXPECT_EQ(V0, c.V0);
    }
}

namespace {

// The unit square with prestress s, stretch limit and relaxation, deformed by
// u = (ax x, ay y, 0); returns the adapted prestress of every point.
std::vector<std::vector<double>> adapt(double ax, double ay, double lambda_max, double mu, const double s[3]) {
    Model m(s[0], s[1], s[2]);
    m.property->set_Stress_Adaption(1, lambda_max, mu);
    ElementMembrane1* e = m.unit_Square();
    // Displacements proportional to the coordinates give one constant deformation over the square,
    // so all points must reach the same adapted stress.
    for (Node* node : m.nodes) set_Disp(node, 1, ax * node->get_X(), ay * node->get_Y(), 0.0);
    e->update_Prestress_At_EvalPts();
    std::vector<std::vector<double>> out;
    for (EvalPtBasis* point : e->get_EvalPts()) {
        Vector v;
        // An EXPECT, not an ASSERT: GoogleTest's fatal assertions need a function returning void,
        // and this one returns the rows.
        EXPECT_TRUE(point->get_Stored_Vector(0, v));
        out.push_back({v(0), v(1), v(2)});
    }
    return out;
}

}  // namespace

TEST(MembranePrestressAdaption, UndeformedStretchedAndDilatedSquares) {
    const double s[3] = {1.0, 2.0, 0.3};
    // Without deformation the stretches are 1, below every limit here, so neither the limit nor
    // the relaxation may change the prestress.
    for (double lambda_max : {1.01, 1.5, 3.0})
        for (double mu : {0.0, 0.4, 1.0})
            for (const auto& row : adapt(0.0, 0.0, lambda_max, mu, s)) {
                EXPECT_NEAR(row[0], 1.0, 1e-12);
                EXPECT_NEAR(row[1], 2.0, 1e-12);
                EXPECT_NEAR(row[2], 0.3, 1e-12);
            }

    // Stretch 1.2 along x: the push-forward (1.2, 1/1.2) scaled by 12/11 and
    // 11/12 (mu = 0), or by the means of those factors and 1 (mu = 0.5).
    const double unit[3] = {1.0, 1.0, 0.0};
    for (double mu : {0.0, 0.5}) {
        // The limit 1.1 is exceeded by 1.2 / 1.1 = 12/11, and mu blends that factor with 1. For mu
        // = 0.5, f1 = 1.04545 and f2 = 0.95833, so the stresses become 1.25455 and 0.79861.
        const double f1 = mu + (1.0 - mu) * 12.0 / 11.0, f2 = mu + (1.0 - mu) * 11.0 / 12.0;
        const auto rows = adapt(0.2, 0.0, 1.1, mu, unit);
        EXPECT_EQ(rows.size(), 4u);
        for (const auto& row : rows) {
            EXPECT_NEAR(row[0], 1.2 * f1, 1e-9) << mu;
            EXPECT_NEAR(row[1], f2 / 1.2, 1e-9) << mu;
            EXPECT_NEAR(row[2], 0.0, 1e-12) << mu;
        }
    }
    // The same state in plain decimals, 1.2 * 12/11 and 11/12 / 1.2, independent of the
    // expressions above. The restart test below expects these two numbers in its text.
    EXPECT_NEAR(adapt(0.2, 0.0, 1.1, 0.0, unit)[0][0], 1.309090909, 1e-9);
    EXPECT_NEAR(adapt(0.2, 0.0, 1.1, 0.0, unit)[0][1], 0.763888889, 1e-9);

    // A uniform dilation has no principal direction of its own: the local
    // frame is taken, and the prestress is kept (J cancels the push-forward,
    // both stretches are limited alike).
    for (const auto& row : adapt(0.1, 0.1, 1.05, 0.0, s)) {
        EXPECT_NEAR(row[0], 1.0, 1e-12);
        EXPECT_NEAR(row[1], 2.0, 1e-12);
        EXPECT_NEAR(row[2], 0.3, 1e-12);
    }
}

TEST(MembranePrestressAdaption, ElementWithoutPointsGetsThemAndWritesTheAdaptedPrestress) {
    Model m(1.0, 1.0, 0.0);
    NoPointMaterial material;
    m.property->set_Stress_Adaption(1, 1.1, 0.0);
    std::vector<Node*> n = {m.node(1, 0, 0), m.node(2, 1, 0), m.node(3, 1, 1), m.node(4, 0, 1)};
    auto* e = new ElementMembrane1(1, m.part.get(), n, &material, m.property.get());
    m.elements.push_back(e);
    // Precondition of the test: with points already present, the update would not have to make
    // them.
    ASSERT_FALSE(e->has_EvalPts());
    for (Node* node : n) set_Disp(node, 1, 0.2 * node->get_X(), 0.0, 0.0);
    e->update_Prestress_At_EvalPts();
    EXPECT_TRUE(e->has_EvalPts());
    const std::vector<EvalPtBasis*> points = e->get_EvalPts();
    // The update must create one point for each point of this integration rule.
    ASSERT_EQ(static_cast<int>(points.size()), e->get_IntRule(6, 0)->NumPts);
    for (size_t i = 0; i < points.size(); ++i) {
        // The points are linear elastic ones although the material returned none, and their IDs
        // count from 0.
        EXPECT_NE(dynamic_cast<EvalPtLinElast*>(points[i]), nullptr);
        EXPECT_EQ(points[i]->get_ID(), static_cast<int>(i));
    }
    olvex_test::TempRestartFile file;
    // The data must be written before the dump puts it into the file. The reset is a static call,
    // so it acts on the class and not on this element.
    e->write_Restart_Data();
    e->dump_Restart_Data(file.file);
    ElementBasis::reset_Restart_Dump();
    const std::string text = file.text();
    // The point with ID 3 must carry the adapted stress, not the initial 1, 1, 0.
    EXPECT_NE(text.find(" EVAL_PT =  3  PRE_FOFI =   1.30909090909  0.763888888889  0"), std::string::npos) << text;
}

TEST(MembranePrestressAdaption, DegenerateStateEndsTheRunNamingTheElement) {
    // A face collapsed onto a line: the smaller stretch is zero.
    const double s[3] = {1.0, 1.0, 0.0};
    // With ay = -1 every node moves by -y and ends on the x axis, so the stretch along y is 0
    // while the one along x stays 1.
    OLVEX_EXPECT_FATAL(adapt(0.0, -1.0, 1.1, 0.0, s), "Element 1: the smaller principal stretch is zero");
}
