#ifndef OLVEX_TESTS_UNIT_DYNAMICS_DYNAMICSFIXTURES_H
#define OLVEX_TESTS_UNIT_DYNAMICS_DYNAMICSFIXTURES_H

// The oscillator of the dynamics tests: one truss, L = A = 1, E = 300,
// DENS = 1, node 1 held, node 2 free in x only. Its consistent mass at node 2
// is m = rho A L / 3 = 1/3 and its stiffness k = EA/L = 300, so omega = 30.
// The geometrically nonlinear bar has the force law N(u) = (EA/2) s (s^2 - 1)
// with the stretch s = 1 + u.
//
// Beside the input generator, scalar recurrences of the integrators, written
// from the textbook forms of the methods (not from the program's code), and a
// reader of the x displacements of node 2 in the GiD result file.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace dyn_test {

const double kM = 1.0 / 3.0, kK = 300.0, kOmega = 30.0, kEA = 300.0;

// The unit bar's axial force at the elongation u: EA/2 s (s^2 - 1) with the
// stretch s = 1 + u, written as EA u (1 + u/2) (1 + u) so that a small u is
// kept to full precision rather than to the rounding of 1 + u.
inline double bar_Force(double u) { return kEA * u * (1.0 + 0.5 * u) * (1.0 + u); }

// Input of the oscillator: the load F at node 2 on a discrete curve given as
// "TIME = .. VAL = .." lines, and the analysis fields (everything after the
// header but OUTPUT, COMPCASE and DOMAIN, which follow them).
struct Oscillator {
    std::string solver = "CROUT_SKYLINE";
    double F = 3.0;
    std::string curve = "  TIME = 0.0 VAL = 1.0\n  TIME = 0.01 VAL = 0.0\n  TIME = 1000.0 VAL = 0.0\n";
    std::string analysis;

    std::string input() const {
        std::ostringstream s;
        s.precision(17);
        s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 16\n\n"
          << "PC-SOLVER 1 : " << solver << "\n\n"
          << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 300.0  NUE = 0.0  DENS = 1.0\n\n"
          << "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
          << "EL-PART 1 NAME = bar\n\n"
          << "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n\n"
          << "EL-TOP 1\n  NEL 1 1 1 1 2\n\n"
          << "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n\n"
          << "LD-CURVE 1 TYPE = DISCRETE\n" << curve << "\n"
          << "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = " << F
          << "\n\n"
          << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
          << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
          << "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n" << analysis
          << "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n"
          << "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
        return s.str();
    }
};

// The x displacement of node 2 of every "Displacement" result, in file order,
// with the step numbers.
struct Series {
    std::vector<int> steps;
    std::vector<double> u;
};

inline Series read_Displacements(const std::string& res) {
    Series out;
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(res);
    for (const olvex_test::GidResult* block : gid.named("Displacement")) {
        if (block->analysis != "Load Case" || !block->has_node(2) || block->nodes.at(2).empty()) continue;
        out.steps.push_back(static_cast<int>(block->step));
        out.u.push_back(block->nodes.at(2)[0]);
    }
    return out;
}

// Load of the oscillator's curve: F (1 - t/t1) for t < t1, then 0.
inline std::function<double(double)> ramp_Down(double F, double t1) {
    return [F, t1](double t) { return t < t1 ? F * (1.0 - t / t1) : 0.0; };
}

// Newmark in acceleration form: u1 = u + dt v + dt^2 ((1/2 - beta) a + beta a1),
// v1 = v + dt ((1 - gamma) a + gamma a1), m a1 + c v1 + N(u1) = f(t1) for a
// linear N = k u. Returns u at steps 1 .. n.
inline std::vector<double> newmark(double beta, double gamma, double dt, int n, double u0, double v0, double a0,
                                   double m, double c, double k, const std::function<double(double)>& f) {
    std::vector<double> u_out;
    double u = u0, v = v0, a = a0;
    for (int i = 1; i <= n; ++i) {
        const double t = i * dt;
        const double uhat = u + dt * v + dt * dt * (0.5 - beta) * a;
        const double vhat = v + dt * (1.0 - gamma) * a;
        const double a1 = (f(t) - c * vhat - k * uhat) / (m + gamma * dt * c + beta * dt * dt * k);
        u = uhat + beta * dt * dt * a1;
        v = vhat + gamma * dt * a1;
        a = a1;
        u_out.push_back(u);
    }
    return u_out;
}

// Generalized alpha (Chung and Hulbert): m a_(n+1-am) + c v_(n+1-af) +
// k u_(n+1-af) = f_(n+1-af) with Newmark's relations; x_(n+1-al) =
// (1 - al) x_(n+1) + al x_n.
inline std::vector<double> chung_Hulbert(double beta, double gamma, double am, double af, double dt, int n,
                                         double u0, double v0, double a0, double m, double c, double k,
                                         const std::function<double(double)>& f) {
    std::vector<double> u_out;
    double u = u0, v = v0, a = a0;
    for (int i = 1; i <= n; ++i) {
        const double t = i * dt;
        const double uhat = u + dt * v + dt * dt * (0.5 - beta) * a;
        const double vhat = v + dt * (1.0 - gamma) * a;
        const double rhs = (1.0 - af) * f(t) + af * f(t - dt) - m * am * a - c * ((1.0 - af) * vhat + af * v) -
                           k * ((1.0 - af) * uhat + af * u);
        const double a1 = rhs / (m * (1.0 - am) + c * (1.0 - af) * gamma * dt + k * (1.0 - af) * beta * dt * dt);
        u = uhat + beta * dt * dt * a1;
        v = vhat + gamma * dt * a1;
        a = a1;
        u_out.push_back(u);
    }
    return u_out;
}

// Central differences: m (u1 - 2u + u_prev)/dt^2 + c (u1 - u_prev)/(2dt) +
// N(u) = f(t) at every level t = t_i, with u_prev = u0 - dt v0 + dt^2/2 a0.
inline std::vector<double> central(double dt, int n, double u0, double v0, double a0, double m, double c,
                                   const std::function<double(double)>& N, const std::function<double(double)>& f) {
    std::vector<double> u_out;
    double u = u0, u_prev = u0 - dt * v0 + 0.5 * dt * dt * a0;
    for (int i = 0; i < n; ++i) {
        const double t = i * dt;
        const double u1 = (f(t) - N(u) + m * (2.0 * u - u_prev) / (dt * dt) + c * u_prev / (2.0 * dt)) /
                          (m / (dt * dt) + c / (2.0 * dt));
        u_prev = u;
        u = u1;
        u_out.push_back(u);
    }
    return u_out;
}

}  // namespace dyn_test

#endif
