#ifndef OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICCENTRALDIFFERENCES_LIN_H
#define OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICCENTRALDIFFERENCES_LIN_H

#include "control/analysis/dynamic/AnalysisDynamicCentralDifferencesBasis.h"

// Explicit central differences for M a + C v + K u = f(t): the equation of
// motion at t - dt gives the new displacement from
//   (c0 M + c1 C) u = f(t - dt) - K u_n + c2 M u_n - c0 M u_prev + c1 C u_prev
// with c0 = 1/dt^2, c1 = 1/(2 dt), c2 = 2/dt^2. Velocity and acceleration
// follow by central differences and belong to the level of the old u_n, so
// between steps v_n and a_n lag u_n by one level. Stable for dt <= 2/omega_max:
// a larger step is refused before the first step (check_Stable_Step), and a
// run that still grows by the energy watch (account_Level, judge_Level), which
// reads the products K u_n, M u_n and M u_prev of the right-hand side and
// the loads of the level.
class AnalysisDynamicCentralDifferences_Lin : public AnalysisDynamicCentralDifferencesBasis {
public:
    AnalysisDynamicCentralDifferences_Lin(int id, OutputBasis* output, Domain* domain, CompCase* comp_case,
                                          SolverLinBasis* solver, double start_time, double end_time,
                                          double time_step, bool damping, double A1, double A2, bool restart_run,
                                          bool restart_output, int restart_frequency, std::string restart_prefix,
                                          int restart_instances);

    void solve_Yourself() override;

    const char* algorithm_Name() const override { return "CENTRALDIFFERENCES_LIN"; }
    bool loads_On_Reference() const override { return true; }
    void check_initalLoad() override;
    void solve4NextTimestep() override;
    void assemble_Load_Vector() override;
    void compute_Effective_RHS() override;
    void solve() override;
    void solveAdditionalNewtonSteps() override { solve(); }
    void update_Kinematics() override;
    GlobalVectorBasis* give_Load_Vector() override { return f; }

    // Logs the vector's entries on the debug channel.
    void plot_vector(GlobalVectorBasis* vec);

protected:
    void new_Vectors() override {
        f_level = new_Vector();
        level_filled_anew = true;
    }
};

#endif
