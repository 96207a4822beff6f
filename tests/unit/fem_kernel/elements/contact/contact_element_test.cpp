// The node-to-triangle penalty element: gap, force, tangent and status.

#include "support/LogCapture.h"

#include "control/Part.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/mechanicalContact/ContactInteraction.h"
#include "fem_kernel/elements/mechanicalContact/ElementContactTri.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using olvex_test::LogCapture;

namespace {

const std::vector<int> kDisp = {DISP_X, DISP_Y, DISP_Z};

// Slave node above the master triangle (0,0,0), (2,0,0), (0,2,0) at (xs, ys, zs).
struct ContactSetup {
    Part part{1, "Contact_Part 1"};
    Node s, m1, m2, m3;
    ContactInteraction props;
    ContactSetup(double xs, double ys, double zs, std::vector<double> penalty = {2.0e6, 5.0})
        : s(10, xs, ys, zs), m1(1, 0, 0, 0), m2(2, 2, 0, 0), m3(3, 0, 2, 0),
          props(1, "HARD", "NOFRICTION", "PENALTY_CONST", penalty) {
        for (Node* n : {&s, &m1, &m2, &m3}) n->add_Dofs(kDisp);
    }
};

// Sets the node's displacement results (all three, as a solved step leaves them).
void displace(Node& node, double ux, double uy, double uz) {
    node.get_Dof(DISP_X)->set_Own_Result(DISP, ux);
    node.get_Dof(DISP_Y)->set_Own_Result(DISP, uy);
    node.get_Dof(DISP_Z)->set_Own_Result(DISP, uz);
}

}  // namespace

// Gap -0.01 at (xi, eta) = (0.25, 0.5): F = eps g Nv with Nv = (n, -N1 n,
// -N2 n, -N3 n), n = +z, N = (0.25, 0.25, 0.5); only the first penalty counts.
TEST(ContactElement, PenetrationGivesPenaltyForceAndSymmetricTangent) {
    ContactSetup t(0.5, 1.0, 0.0);
    // The slave sits in the plane; its displacement takes it 0.01 below.
    displace(t.s, 0.0, 0.0, -0.01);
    ElementContactTri e(1, &t.part, {&t.s, &t.m1, &t.m2, &t.m3}, &t.props);
    LogCapture log;
    ElementBasis::Matrix K;
    ElementBasis::Vector F;
    e.calc_Geo_Nln_Stiff(K, F);
    ASSERT_EQ(K.size1(), 12u);
    ASSERT_EQ(K.size2(), 12u);
    ASSERT_EQ(F.size(), 12u);
    const double eps = 2.0e6, g = -0.01;
    const double N[4] = {1.0, -0.25, -0.25, -0.5};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(F(3 * k + 0), 0.0, 1e-9);
        EXPECT_NEAR(F(3 * k + 1), 0.0, 1e-9);
        EXPECT_NEAR(F(3 * k + 2), eps * g * N[k], 1e-6);
    }
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-6 * eps);
    // The slave's normal stiffness is eps n n^T.
    EXPECT_NEAR(K(2, 2), eps, 1e-6);
    EXPECT_NEAR(K(0, 0), 0.0, 1e-9);
    EXPECT_TRUE(e.is_Closed());
    EXPECT_TRUE(log.messages("info").empty());  // created closed, still closed

    // Reversed master order: n = -z, g = +0.01, open, nothing added.
    ElementContactTri reversed(2, &t.part, {&t.s, &t.m1, &t.m3, &t.m2}, &t.props);
    reversed.calc_Geo_Nln_Stiff(K, F);
    EXPECT_FALSE(reversed.is_Closed());
    EXPECT_EQ(boost::numeric::ublas::norm_inf(F), 0.0);
    EXPECT_EQ(boost::numeric::ublas::norm_inf(K), 0.0);
    EXPECT_EQ(log.messages("info"),
              (std::vector<std::string>{"Contact status from element ID 2 changed from closed to open"}));
}

TEST(ContactElement, GapZeroIsOpenAndStatusChangesAreLoggedOnce) {
    ContactSetup t(0.5, 0.5, 0.0);
    ElementContactTri e(1, &t.part, {&t.s, &t.m1, &t.m2, &t.m3}, &t.props);
    LogCapture log;
    ElementBasis::Matrix K;
    ElementBasis::Vector F;
    e.calc_Geo_Nln_Stiff(K, F);
    EXPECT_FALSE(e.is_Closed());
    EXPECT_EQ(F.size(), 12u);
    EXPECT_EQ(boost::numeric::ublas::norm_inf(F), 0.0);
    EXPECT_EQ(boost::numeric::ublas::norm_inf(K), 0.0);
    displace(t.s, 0.0, 0.0, 0.3);
    e.calc_Geo_Nln_Stiff(K, F);  // still open: no second line
    displace(t.s, 0.0, 0.0, -0.3);
    e.calc_Geo_Nln_Stiff(K, F);
    EXPECT_EQ(log.messages("info"),
              (std::vector<std::string>{"Contact status from element ID 1 changed from closed to open",
                                        "Contact status from element ID 1 changed from open to closed"}));
}

// The master triangle, displaced, decides: lifting it above a resting slave
// closes the contact. A slave outside the triangle still uses its plane.
TEST(ContactElement, UsesCurrentPositionsAndThePlaneBeyondTheTriangle) {
    ContactSetup t(3.0, 3.0, 0.1);  // projects outside the triangle
    for (Node* n : {&t.m1, &t.m2, &t.m3}) displace(*n, 0.0, 0.0, 0.3);
    ElementContactTri e(1, &t.part, {&t.s, &t.m1, &t.m2, &t.m3}, &t.props);
    ElementBasis::Matrix K;
    ElementBasis::Vector F;
    e.calc_Geo_Nln_Stiff(K, F);
    EXPECT_TRUE(e.is_Closed());
    // g = -0.2; N = (1 - 1.5 - 1.5, 1.5, 1.5) = (-2, 1.5, 1.5).
    EXPECT_NEAR(F(2), 2.0e6 * -0.2, 1e-6);
    EXPECT_NEAR(F(5), 2.0e6 * -0.2 * 2.0, 1e-6);
    EXPECT_NEAR(F(8), 2.0e6 * -0.2 * -1.5, 1e-6);
    // Mass and linear stiffness leave their arguments alone.
    ElementBasis::Matrix untouched(2, 2, 7.0), M(1, 1, 3.0);
    ElementBasis::Vector f(1, 5.0);
    e.calc_Geo_Lin_Stiff(untouched);
    e.calc_Geo_Lin_Stiff_Mass(untouched, M, 0);
    e.calc_Geo_Nln_Stiff_Mass(untouched, M, f, 0);
    EXPECT_EQ(untouched(1, 1), 7.0);
    EXPECT_EQ(M(0, 0), 3.0);
    EXPECT_EQ(f(0), 5.0);
    bool valid = true;
    EXPECT_EQ(boost::numeric::ublas::norm_2(e.get_Node_Normal(&t.m1, valid)), 0.0);
    EXPECT_TRUE(valid);
    EXPECT_EQ(e.get_Element_Type(), 8);
    EXPECT_EQ(e.get_Nmb_Element_Dofs(), 12);
}

TEST(ContactElementDeathTest, LoadsAndDegenerateTrianglesEndTheRun) {
    ContactSetup t(0.5, 0.5, 0.0);
    ElementContactTri e(1, &t.part, {&t.s, &t.m1, &t.m2, &t.m3}, &t.props);
    ElementBasis::Vector f;
    const std::string tail = ":\n[^\n]*No loads for conact elemnts available!";
    OLVEX_EXPECT_FATAL(e.calc_Load_Pres(nullptr, f), "Error in ElementContactTri::calc_Load_Pres" + tail);
    OLVEX_EXPECT_FATAL(e.calc_Load_Snow(nullptr, f), "Error in ElementContactTri::calc_Load_Snow" + tail);
    OLVEX_EXPECT_FATAL(e.calc_Load_Dead(nullptr, f), "Error in ElementContactTri::calc_Load_Dead" + tail);
    OLVEX_EXPECT_FATAL(e.calc_Load_Temperature(nullptr, f), "Error in ElementContactTri::calc_Load_Temperature" + tail);
    OLVEX_EXPECT_FATAL(
        { GlobalVectorC loads(4); e.calc_And_Ass_Complete_Load(loads); },
        "Error in ElementContactTri::calc_And_Ass_Complete_Load" + tail);
    // All three master nodes moved onto one point.
    for (Node* n : {&t.m2, &t.m3}) displace(*n, -n->get_X(), -n->get_Y(), 0.0);
    ElementBasis::Matrix K;
    OLVEX_EXPECT_FATAL(e.calc_Geo_Nln_Stiff(K, f),
                       "Error in ElementContactTri::calc_Geo_Nln_Stiff:\n[^\n]* Contact element [0-9]+:\n"
                       "[^\n]* Check contact surface definition. The expected triangle seems to be a line\n[^\n]*Exit!");
}
