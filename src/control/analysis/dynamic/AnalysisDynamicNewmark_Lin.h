#ifndef OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICNEWMARK_LIN_H
#define OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICNEWMARK_LIN_H

#include "control/analysis/dynamic/AnalysisDynamicBasis.h"

// Linear Newmark integration of M a + C v + K u = f(t) with beta and gamma:
// one effective matrix K_eff = K + a0 M + a1 C, formed once, and one solve
// per step with f(t) + M (a0 u_n + a2 v_n + a3 a_n) + C (a1 u_n + a4 v_n +
// a5 a_n).
//
// K_eff is kept unfactorized (it is multiplied and handed out): a solver that
// factorizes in place solves on a copy of it, factorized once.
class AnalysisDynamicNewmark_Lin : public AnalysisDynamicBasis {
public:
    // parameters: beta, gamma (further entries are ignored).
    AnalysisDynamicNewmark_Lin(int id, OutputBasis* output, Domain* domain, CompCase* comp_case,
                               SolverLinBasis* solver, double start_time, double end_time, double time_step,
                               bool damping, double A1, double A2, std::vector<double> parameters, bool restart_run,
                               bool restart_output, int restart_frequency, std::string restart_prefix,
                               int restart_instances);

    void solve_Yourself() override;

    const char* algorithm_Name() const override { return "NEWMARK_LIN"; }
    bool loads_On_Reference() const override { return true; }
    void define_EquationSystem() override;
    void compute_GlobalMatrices() override;
    void set_Initial_Conditions() override;
    void check_initalLoad() override;
    void assemble_Load_Vector() override;
    void compute_Effective_RHS() override;
    void solve() override;
    void solveAdditionalNewtonSteps() override { solve(); }
    void perform_Solution_Step() override;
    void perform_Result_Update_Step() override;
    void update_Kinematics() override;
    double calc_Strain_Energy() override;
    void balance_Start_Acceleration() override;
    AnalysisDynamicBasis* give_Copy() override;
    void set_analysis_data(GlobalMatrixBasis* K_eff, GlobalMatrixBasis* M, GlobalMatrixBasis* C) override;
    GlobalMatrixBasis* give_Effective_Stiffness_Matrix() override { return K; }
    GlobalMatrixBasis* give_Damping_Matrix() override { return C; }
    GlobalMatrixBasis* give_Mass_Matrix() override { return M; }
    // A new matrix K_eff - a0 M - a1 C, owned by the caller.
    GlobalMatrixBasis* give_Stiffness_Matrix() override;
    GlobalVectorBasis* give_Load_Vector() override { return f; }

    double get_Constant(int i) const { return a_const[i]; }

private:
    void compute_Constants();
    // K_eff, or the copy of it that an in-place solver factorizes.
    GlobalMatrixBasis* solve_Matrix();

    double beta, gamma;
    double a_const[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    GlobalMatrixBasis* K = nullptr;  // K_eff after compute_GlobalMatrices
    GlobalMatrixBasis* M = nullptr;
    GlobalMatrixBasis* C = nullptr;
    std::unique_ptr<GlobalMatrixBasis> K_factor;  // copy of K_eff for in-place solvers
    GlobalVectorBasis* w1 = nullptr;
    GlobalVectorBasis* w2 = nullptr;
};

#endif
