// The optimization-driven control problem from an input file: a membrane
// strip 10 x 1 pulled along x, integrated by linear Newmark (dt = 0.05, end
// 0.5) while steepest descent (fixed step 0.1 along x of the right edge)
// acts whenever the strain energy exceeds OBJ_LIMIT, each change applied in
// thirds over UPD_DUR = 0.15. "UpdatedDisplacement" minus "Displacement" of
// a step is the design change so far: 0 before the first optimization step,
// then a third of each step's change per update step.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// x of every node of every vector result: (name, step, node) -> x.
std::map<std::tuple<std::string, int, int>, double> results_Of(const std::string& res) {
    std::map<std::tuple<std::string, int, int>, double> out;
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(res);
    for (const olvex_test::GidResult& block : gid.all()) {
        if (block.type != "Vector" || block.location != "OnNodes") continue;
        for (const auto& row : block.nodes)
            if (!row.second.empty())
                out[std::make_tuple(block.name, static_cast<int>(block.step), row.first)] = row.second[0];
    }
    return out;
}

}  // namespace

TEST(ControlOptRun, AdaptiveStripWritesUpdatedDisplacements) {
    const auto r = olvex_test::run_olvex_on(
        olvex_test::read_file(olvex_test::test_data("data/control/adaptive_strip.dat")));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto res = results_Of(r.file("out.post.res"));
    // Steps 1 .. 13: optimization steps after steps 2, 6 and 10 (the motion
    // starts with the acceleration that balances the pull, so the energy
    // passes the limit in step 2), each applied over the next three steps;
    // the first two move the edge by the fixed step 0.1, the third by 0.05 to
    // its bound (L = 9.75). The run ends at the first t >= 0.5 after an
    // update phase.
    const std::map<int, double> change = {{1, 0.0},          {2, 0.0},          {3, -0.1 / 3},
                                          {4, -0.2 / 3},     {5, -0.1},         {6, -0.1},
                                          {7, -0.4 / 3},     {8, -0.5 / 3},     {9, -0.2},
                                          {10, -0.2},        {11, -0.2 - 0.05 / 3}, {12, -0.2 - 0.1 / 3},
                                          {13, -0.25}};
    for (const auto& step : change) {
        for (int node = 1; node <= 4; ++node) {
            const auto updated = res.find(std::make_tuple("UpdatedDisplacement", step.first, node));
            const auto disp = res.find(std::make_tuple("Displacement", step.first, node));
            ASSERT_NE(updated, res.end()) << "step " << step.first << " node " << node;
            ASSERT_NE(disp, res.end()) << "step " << step.first << " node " << node;
            const double expected = (node == 2 || node == 3) ? step.second : 0.0;
            EXPECT_NEAR(updated->second - disp->second, expected, 1e-7) << "step " << step.first << " node " << node;
        }
    }
    EXPECT_EQ(res.count(std::make_tuple("UpdatedDisplacement", 14, 1)), 0u);
    int iterations = 0;
    for (const std::string& line : r.log_messages())
        if (line.find("OptProblemNandSteepDesc: performing iteration step") != std::string::npos) ++iterations;
    EXPECT_EQ(iterations, 3);
}

// ---------------------------------------------------------------- start of the motion

namespace {

// The two-bar chain of data/control/two_bar_chain.dat (E A = 30, rho A = 1,
// L = 1 per bar, unit force at node 3 from t = 0): free DOFs u2, u3 with the
// consistent mass M = [[4, 1], [1, 2]] / 6 and the stiffness
// K = 30 [[2, -1], [-1, 1]].
struct Chain {
    double M[2][2] = {{4.0 / 6.0, 1.0 / 6.0}, {1.0 / 6.0, 2.0 / 6.0}};
    double K[2][2] = {{60.0, -30.0}, {-30.0, 30.0}};
    double F[2] = {0.0, 1.0};
};

std::array<double, 2> solve2(const double A[2][2], const std::array<double, 2>& b) {
    const double d = A[0][0] * A[1][1] - A[0][1] * A[1][0];
    return {(b[0] * A[1][1] - A[0][1] * b[1]) / d, (A[0][0] * b[1] - A[1][0] * b[0]) / d};
}

std::array<double, 2> times2(const double A[2][2], const std::array<double, 2>& x) {
    return {A[0][0] * x[0] + A[0][1] * x[1], A[1][0] * x[0] + A[1][1] * x[1]};
}

// The exact response to the step force from rest: the sum over the two
// mass-normalized modes phi of phi (phi . F) / w^2 (1 - cos w t).
std::array<double, 2> exact_Step_Response(const Chain& c, double t) {
    const double a = c.M[0][0] * c.M[1][1] - c.M[0][1] * c.M[0][1];
    const double b = -(c.K[0][0] * c.M[1][1] + c.K[1][1] * c.M[0][0] - 2.0 * c.K[0][1] * c.M[0][1]);
    const double k = c.K[0][0] * c.K[1][1] - c.K[0][1] * c.K[0][1];
    std::array<double, 2> u = {0.0, 0.0};
    for (double sign : {-1.0, 1.0}) {
        const double w2 = (-b + sign * std::sqrt(b * b - 4.0 * a * k)) / (2.0 * a);
        std::array<double, 2> phi = {-(c.K[0][1] - w2 * c.M[0][1]), c.K[0][0] - w2 * c.M[0][0]};
        const std::array<double, 2> mphi = times2(c.M, phi);
        const double norm = std::sqrt(phi[0] * mphi[0] + phi[1] * mphi[1]);
        phi = {phi[0] / norm, phi[1] / norm};
        const double q = (phi[0] * c.F[0] + phi[1] * c.F[1]) / w2 * (1.0 - std::cos(std::sqrt(w2) * t));
        u = {u[0] + q * phi[0], u[1] + q * phi[1]};
    }
    return u;
}

// Newmark's average acceleration rule from rest with a0 = M^-1 F, step by step.
std::vector<std::array<double, 2>> newmark_From_Rest(const Chain& c, double dt, int steps) {
    const double beta = 0.25, gamma = 0.5;
    double K_eff[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) K_eff[i][j] = c.K[i][j] + c.M[i][j] / (beta * dt * dt);
    std::array<double, 2> u = {0.0, 0.0}, v = {0.0, 0.0}, a = solve2(c.M, {c.F[0], c.F[1]});
    std::vector<std::array<double, 2>> out;
    for (int n = 0; n < steps; ++n) {
        std::array<double, 2> w;
        for (int i = 0; i < 2; ++i) w[i] = u[i] / (beta * dt * dt) + v[i] / (beta * dt) + (0.5 / beta - 1.0) * a[i];
        const std::array<double, 2> mw = times2(c.M, w);
        const std::array<double, 2> un = solve2(K_eff, {c.F[0] + mw[0], c.F[1] + mw[1]});
        std::array<double, 2> an, vn;
        for (int i = 0; i < 2; ++i) {
            an[i] = (un[i] - u[i]) / (beta * dt * dt) - v[i] / (beta * dt) - (0.5 / beta - 1.0) * a[i];
            vn[i] = v[i] + dt * ((1.0 - gamma) * a[i] + gamma * an[i]);
        }
        u = un, v = vn, a = an;
        out.push_back(u);
    }
    return out;
}

}  // namespace

// The controlled analysis starts from rest with the acceleration that
// balances the load at t = 0: its steps equal Newmark's rule from rest with
// a0 = M^-1 F, and their error against the exact step response falls at
// second order (a start with zero acceleration falls at first order only).
TEST(ControlOptRun, TheMotionStartsFromRestWithTheAccelerationThatBalancesTheLoad) {
    const Chain chain;
    const std::string model = olvex_test::read_file(olvex_test::test_data("data/control/two_bar_chain.dat"));
    std::vector<double> errors;
    for (const char* dt_text : {"0.01", "0.005", "0.0025"}) {
        SCOPED_TRACE(dt_text);
        const double dt = std::stod(dt_text);
        std::string input = model;
        input.replace(input.find("TIMESTEP = 0.01"), 15, std::string("TIMESTEP = ") + dt_text);
        const auto r = olvex_test::run_olvex_on(input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const auto res = results_Of(r.file("out.post.res"));
        const int steps = static_cast<int>(std::lround(1.0 / dt));
        const std::vector<std::array<double, 2>> newmark = newmark_From_Rest(chain, dt, steps);
        double error = 0.0;
        for (int k = 1; k <= steps; ++k) {
            const auto exact = exact_Step_Response(chain, k * dt);
            for (int node : {2, 3}) {
                const auto found = res.find(std::make_tuple("UpdatedDisplacement", k, node));
                ASSERT_NE(found, res.end()) << "step " << k << " node " << node;
                EXPECT_NEAR(found->second, newmark[k - 1][node - 2], 1e-8) << "step " << k << " node " << node;
                error = std::max(error, std::fabs(found->second - exact[node - 2]));
            }
        }
        errors.push_back(error);
    }
    EXPECT_GE(errors[0] / errors[1], 3.0) << errors[0] << " " << errors[1];
    EXPECT_GE(errors[1] / errors[2], 3.5) << errors[1] << " " << errors[2];
}

// An optimization step that moves truss nodes: the step length of the
// response's gradient has no mean edge length to take; the refusal names the
// element and its kind, and the response block and which elements its step
// takes.
TEST(ControlOptRun, AStepOverTrussesNamesTheElementAndTheResponse) {
    std::string input = olvex_test::read_file(olvex_test::test_data("data/control/two_bar_chain.dat"));
    input.replace(input.find("OBJ_LIMIT = 1.0e30"), 18, "OBJ_LIMIT = 0.0");
    const auto r = olvex_test::run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    const std::vector<std::string> err = r.err_messages();
    const std::vector<std::string> expected = {
        "Error in ElementBasis::comp_Mean_Edge_Length", "Function not defined for this discretization type", "Exit!",
        "Element 2 (TRUSS1, EL-TOP 1, model.dat line 33) has no mean edge length: it is defined for the triangles and "
        "quadrilaterals of membrane, quad and shell elements, for hexahedra, tetrahedra and NURBS shells, not for "
        "trusses. Exit!",
        "OPT-RESPONSE_FCT 1 (model.dat line 56) takes the finite-difference step of its gradient as ETA times the "
        "mean edge length of the elements of its analysis' domain that its design variables move; those elements "
        "must be membranes, quads, shells or solids. Exit!"};
    ASSERT_GE(err.size(), expected.size()) << r.out_err;
    EXPECT_EQ(std::vector<std::string>(err.begin(), err.begin() + 5), expected) << r.out_err;
}
