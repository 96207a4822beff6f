#ifndef OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICCENTRALDIFFERENES_NLN_H
#define OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICCENTRALDIFFERENES_NLN_H

#include "control/analysis/dynamic/AnalysisDynamicCentralDifferencesBasis.h"

// Explicit central differences for M a + C v + F_int(u) = f(t) with
// geometrically nonlinear elements: the internal forces at u_n give
//   (c0 M + c1 C) u = f(t - dt) - F_int(u_n) + c2 M u_n - c0 M u_prev + c1 C u_prev.
// The internal forces come from an element pass without a tangent. The
// solve is iterated on the effective mass (at least once) until the
// residual is at most tol; for this explicit step the first correction is
// already the solution, up to rounding. A standalone run starts from rest,
// whatever the loads at the start time.
//
// The stiffness changes along the path, so the stable limit checked before
// the first step may be passed later. Each step therefore keeps the energy
// balance (kinetic energy at the level, strain energy and work of the loads
// by the trapezoidal rule over the levels) and the stiffness that the last
// increment met, omega^2 = du' dF / du' M du (dF the change of the internal
// forces over the increment du: the secant's Rayleigh quotient, at most the
// highest eigenfrequency of a stable path). When that stiffness has been
// above the limit (omega dt > 2) for two levels in a row and the kinetic
// plus strain energy has grown beyond the initial kinetic energy and the
// work of the loads, the run ends naming the step and its time. The watch
// takes du' M du from the products M u_n and M u_prev the step forms anyway
// (a product of its own only near the limit), and the kinetic energy only at
// the first level and once the stiffness has been above the limit.
class AnalysisDynamicCentralDifferenes_Nln : public AnalysisDynamicCentralDifferencesBasis {
public:
    AnalysisDynamicCentralDifferenes_Nln(int id, OutputBasis* output, Domain* domain, CompCase* comp_case,
                                         SolverLinBasis* solver, double start_time, double end_time,
                                         double time_step, bool damping, double A1, double A2, bool restart_run,
                                         bool restart_output, int restart_frequency, std::string restart_prefix,
                                         int restart_instances, int max_iterations, double tolerance);

    void solve_Yourself() override;

    const char* algorithm_Name() const override { return "CENTRALDIFFERENCES_NLN"; }
    void check_initalLoad() override;
    void assemble_Load_Vector() override;
    void compute_Effective_RHS() override {}
    void solve() override;
    void solveAdditionalNewtonSteps() override { solve(); }
    void update_Kinematics() override;
    GlobalVectorBasis* give_Load_Vector() override { return f_load; }

protected:
    void new_Vectors() override;

private:
    int max_iter;
    double tol;
    GlobalVectorBasis* du = nullptr;
    GlobalVectorBasis* f_load = nullptr;
    GlobalVectorBasis* r_fixed = nullptr;  // the step's right-hand side

    // The energy watch of the step at level n (see above): account_Level
    // before the new displacement is solved for, judge_Level after it.
    void account_Level();
    void judge_Level();
    GlobalVectorBasis* f_int = nullptr;       // internal forces at u_n
    GlobalVectorBasis* f_int_prev = nullptr;  // ... at the level before
    GlobalVectorBasis* f_load_prev = nullptr;  // the loads of the level before
    GlobalVectorBasis* m_n = nullptr;          // M u_n, for the step and the watch
    GlobalVectorBasis* m_prev = nullptr;       // M u_prev
    bool level_before = false;                // whether the two above are set
    double work_internal = 0.0, work_loads = 0.0, kinetic_start = -1.0;
    double omega_increment = 0.0;  // the stiffness along the last increment
    int levels_above = 0;          // levels in a row with omega dt > 2
};

#endif
