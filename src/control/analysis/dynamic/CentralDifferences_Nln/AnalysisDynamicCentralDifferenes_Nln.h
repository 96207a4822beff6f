#ifndef OLVEX_CONTROL_ANALYSIS_DYNAMIC_CENTRALDIFFERENCES_NLN_ANALYSISDYNAMICCENTRALDIFFERENES_NLN_H
#define OLVEX_CONTROL_ANALYSIS_DYNAMIC_CENTRALDIFFERENCES_NLN_ANALYSISDYNAMICCENTRALDIFFERENES_NLN_H

#include "control/analysis/dynamic/AnalysisDynamicBasis.h"

// Explicit central differences for M a + C v + F_int(u) = f(t) with
// geometrically nonlinear elements: the internal forces at u_n give
//   (c0 M + c1 C) u = f(t - dt) - F_int(u_n) + c2 M u_n - c0 M u_prev + c1 C u_prev.
// The solve is iterated on the effective mass (at least once) until the
// residual is at most tol; for this explicit step the first correction is
// already the solution. A standalone run starts from rest, whatever the
// loads at the start time.
class AnalysisDynamicCentralDifferenes_Nln : public AnalysisDynamicBasis {
public:
    AnalysisDynamicCentralDifferenes_Nln(int id, OutputBasis* output, Domain* domain, CompCase* comp_case,
                                         SolverLinBasis* solver, double start_time, double end_time,
                                         double time_step, bool damping, double A1, double A2, bool restart_run,
                                         bool restart_output, int restart_frequency, std::string restart_prefix,
                                         int restart_instances, int max_iterations, double tolerance);

    void solve_Yourself() override;
    void define_EquationSystem() override;
    void compute_GlobalMatrices() override;
    void set_Initial_Conditions() override;
    void check_initalLoad() override;
    void assemble_Load_Vector() override;
    void compute_Effective_RHS() override {}
    void solve() override;
    void solveAdditionalNewtonSteps() override { solve(); }
    void update_Kinematics() override;
    void add_External_Loads() override;
    void subtract_External_Loads() override;
    void set_External_Loads(double value) override;
    GlobalVectorBasis* give_External_Load_Vector() override { return f_ext; }
    GlobalVectorBasis* give_Load_Vector() override { return f_load; }
    GlobalVectorBasis* give_Displacement_Vector() override { return u; }

protected:
    std::vector<GlobalVectorBasis*> restart_State() override { return {u_prev, v_n, a_n}; }

private:
    int max_iter;
    double tol;
    double c[4] = {0, 0, 0, 0};
    GlobalMatrixBasis* K = nullptr;
    GlobalMatrixBasis* M = nullptr;
    GlobalMatrixBasis* M_hat = nullptr;
    GlobalMatrixBasis* C = nullptr;
    GlobalVectorBasis* u_prev = nullptr;
    GlobalVectorBasis* w = nullptr;
    GlobalVectorBasis* du = nullptr;
    GlobalVectorBasis* f_load = nullptr;
    GlobalVectorBasis* f_ext = nullptr;
    GlobalVectorBasis* r_fixed = nullptr;  // the step's right-hand side
};

#endif
