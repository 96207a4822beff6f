#include "control/analysis/dynamic/AnalysisDynamicCentralDifferencesBasis.h"

#include "fem_kernel/bound_con/CompCase.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/FatalExitNote.h"
#include "output/LogSinks.h"

#include <cmath>
#include <cstdint>
#include <memory>

AnalysisDynamicCentralDifferencesBasis::AnalysisDynamicCentralDifferencesBasis(
    int id, OutputBasis* output, Domain* domain_, CompCase* comp_case_, SolverLinBasis* solver_, double start_time,
    double end_time, double time_step, bool damping_, double A1_, double A2_, bool restart_run_,
    bool restart_output_, int restart_frequency_, std::string restart_prefix, int restart_instances,
    const char* label, const char* matrices)
    : AnalysisDynamicBasis(id, output, domain_, comp_case_, solver_, start_time, end_time, time_step, damping_, A1_,
                           A2_, restart_run_, restart_output_, restart_frequency_, std::move(restart_prefix),
                           restart_instances),
      assembly_label(label),
      assembly_matrices(matrices) {}

void AnalysisDynamicCentralDifferencesBasis::define_EquationSystem() {
    GlobalSparseMatrixBasis* stiffness = new_System_Matrices(M, C);
    K = stiffness;
    M_hat = new_Copy(stiffness);
    status = 2;
}

void AnalysisDynamicCentralDifferencesBasis::compute_GlobalMatrices() {
    if (status < 2) define_EquationSystem();
    c[0] = 1.0 / (dt * dt);
    c[1] = 1.0 / (2.0 * dt);
    c[2] = 2.0 / (dt * dt);
    c[3] = dt * dt / 2.0;
    M_hat->set_All_Values(0.0);
    const double start = assemble_Linear_Matrices(assembly_label, assembly_matrices, K, M, C);
    // The linear form holds prescribed values through K; the nonlinear one
    // (current geometry) feels them in its internal forces.
    if (!current_geometry) build_Prescribed_Load();
    // The damping force C (u - u_prev) / (2 dt) acts on the new displacement
    // through the effective mass.
    fold_Inertia(M_hat, c[0], M, c[1], C);
    finish_Assembly(assembly_label, start, {K, M, M_hat});
}

void AnalysisDynamicCentralDifferencesBasis::set_Initial_Conditions() {
    if (status < 3) compute_GlobalMatrices();
    for (GlobalVectorBasis** vec : {&f, &f_ext, &u_prev, &u_n, &v_n, &a_n, &u, &w}) *vec = new_Vector();
    new_Vectors();
    put_On_Loads(comp_case, domain);
    read_Restart_State();
    if (continues_Restart())
        continue_Previous();
    else
        start_Previous();
    check_Stable_Step();
    status = 4;
}

namespace {

// A start vector with a share of every mode: fixed pseudo-random values in
// [-1, 1] (the same in every run), so that no symmetry of the model hides
// its highest mode.
double start_Value(int i) {
    std::uint64_t z = static_cast<std::uint64_t>(i) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

const int kMaxPowerIterations = 1000;
// The Rayleigh quotient counts as converged when the residual bound of the
// pencil (an eigenvalue lies within it) is at most this share of it.
const double kPowerTolerance = 0.01;
// A step this close below the limit is warned of.
const double kWarnShare = 0.95;

}  // namespace

std::string AnalysisDynamicCentralDifferencesBasis::error_Heading(const char* where) const {
    return olvex_log::format("Error in %s::%s:",
                             current_geometry ? "AnalysisDynamicCentralDifferenes_Nln"
                                              : "AnalysisDynamicCentralDifferences_Lin",
                             where);
}

// Power iterations on the pencil (K, B), B = M_hat: with x' B x = 1,
// y = K x, mu = x' y (the Rayleigh quotient), z = B^-1 y and s = z' y =
// z' B z, the residual bound is delta^2 = s - mu^2 (some eigenvalue lies
// within delta of mu) and the next iterate is z / sqrt(s). Only products
// with K and M and solves with M_hat are needed (a factorized M_hat may hold
// its factor in place).
void AnalysisDynamicCentralDifferencesBasis::check_Stable_Step() {
    stable_step = 0.0;
    const int n = u->get_Size();
    if (n == 0) return;
    std::unique_ptr<GlobalVectorBasis> x(u->give_Copy(false)), y(u->give_Copy(false)), z(u->give_Copy(false));
    for (int i = 0; i < n; ++i) x->set_Value_At(i, start_Value(i));
    double mu = 0.0, delta2 = 0.0;
    bool converged = false;
    int k = 0;
    for (; k <= kMaxPowerIterations; ++k) {
        product(y.get(), K, x.get());
        mu = x->dot_Product_With(y.get());
        z->set_All_Values(0.0);
        solver->solve_EQ_System(y.get(), z.get(), M_hat);
        const double s = z->dot_Product_With(y.get());
        // No stiffness along the iterate (no stiffness at all): no limit.
        if (!(s > 0.0) || !std::isfinite(s)) return;
        delta2 = s - mu * mu;
        x->set_All_Values(0.0);
        x->add(1.0 / std::sqrt(s), z.get());
        // The first pass only scales the start vector.
        if (k > 0 && mu > 0.0 && delta2 <= kPowerTolerance * kPowerTolerance * mu * mu) {
            converged = true;
            break;
        }
    }
    // omega^2 from the Rayleigh quotient of K and M at the last iterate (with
    // damping, M_hat is not a multiple of M).
    product(y.get(), K, x.get());
    product(z.get(), M, x.get());
    const double xKx = x->dot_Product_With(y.get()), xMx = z->dot_Product_With(x.get());
    if (!(xKx > 0.0) || !(xMx > 0.0) || !std::isfinite(xKx / xMx)) return;
    const double omega = std::sqrt(xKx / xMx);
    stable_step = 2.0 / omega;

    std::vector<double> shape(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) shape[static_cast<size_t>(i)] = x->get_Value_At(i);
    const std::vector<int> nodes = get_Solver()->moving_Nodes(shape, n, 1);
    const std::string where =
        nodes.empty() ? std::string() : olvex_log::format("; the mode moves node %d most", nodes.front());
    rInfo("Stable time step of central differences: 2/omega_max = %g (omega_max = %g from %d power iterations%s)",
          stable_step, omega, k, converged ? "" : ", not settled: a lower bound");
    if (!converged)
        rWarning("Warning in PC-ANALYSIS %d (%s): the highest eigenfrequency did not settle within %d power "
                 "iterations; the stable limit %g of TIMESTEP is taken from its lower bound %g.",
                 ID, algorithm_Name(), kMaxPowerIterations, stable_step, omega);
    const std::string analysis = olvex_log::format("PC-ANALYSIS %d (%s)", ID, algorithm_Name());
    if (dt > stable_step)
        OLVEX_FAIL_LINES(
            error_Heading("set_Initial_Conditions"),
            olvex_log::format("%s: TIMESTEP = %g is above the stable limit %g = 2/omega_max of central differences "
                              "(highest eigenfrequency omega_max = %g with the supports in place%s).",
                              analysis.c_str(), dt, stable_step, omega, where.c_str()),
            "Every step would let the highest mode grow without bound: choose TIMESTEP at most the limit, or "
            "an implicit integrator. Exit!");
    if (dt > kWarnShare * stable_step)
        rWarning("Warning in %s: TIMESTEP = %g is within %g %% below the stable limit %g = 2/omega_max of "
                 "central differences (omega_max = %g%s); the highest mode is barely damped by rounding.",
                 analysis.c_str(), dt, 100.0 * (1.0 - kWarnShare), stable_step, omega, where.c_str());
}

// The record of the start time holds the state one step behind it (u_prev,
// v_n, a_n, as written after each step); the displacement at the start time
// follows from the central differences of that level:
// u = u_prev + dt v_n + c3 a_n.
void AnalysisDynamicCentralDifferencesBasis::continue_Previous() {
    u_prev->set_All_Values(0.0);
    u_prev->add(1.0, u_n);
    u_n->add(dt, v_n);
    u_n->add(c[3], a_n);
}

void AnalysisDynamicCentralDifferencesBasis::start_Previous() {
    u_prev->set_All_Values(0.0);
    u_prev->add(1.0, u_n);
    u_prev->add(-dt, v_n);
    u_prev->add(c[3], a_n);
}

void AnalysisDynamicCentralDifferencesBasis::shift_State() {
    for (int i = 0; i < u->get_Size(); ++i) {
        if (std::isfinite(u->get_Value_At(i))) continue;
        OLVEX_FAIL_LINES(
            error_Heading("solve4NextTimestep"),
            olvex_log::format("PC-ANALYSIS %d (%s): the displacement of time step %d (t = %g) is not finite "
                              "(%s).",
                              ID, algorithm_Name(), step, t, get_Solver()->describe_Equation(i + 1, u->get_Size()).c_str()),
            stable_step > 0.0
                ? olvex_log::format("The motion has grown without bound: most likely TIMESTEP = %g is above the "
                                    "stable limit of central differences (%g before the first step; a stiffening "
                                    "model lowers it), else a coordinate, modulus, load or prestress is too large "
                                    "or too small. Exit!",
                                    dt, stable_step)
                : olvex_log::format("The motion has grown without bound: most likely TIMESTEP = %g is above the "
                                    "stable limit of central differences, else a coordinate, modulus, load or "
                                    "prestress is too large or too small. Exit!",
                                    dt));
    }
    a_n->set_All_Values(0.0);
    a_n->add(1.0, u_prev);
    a_n->add(-2.0, u_n);
    a_n->add(1.0, u);
    a_n->scale_With(c[0]);
    v_n->set_All_Values(0.0);
    v_n->add(1.0, u);
    v_n->add(-1.0, u_prev);
    v_n->scale_With(c[1]);
    u_prev->set_All_Values(0.0);
    u_prev->add(1.0, u_n);
    u_n->set_All_Values(0.0);
    u_n->add(1.0, u);
}
