#ifndef OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICGENALPHA_LIN_H
#define OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICGENALPHA_LIN_H

#include "control/analysis/dynamic/AnalysisDynamicBasis.h"

// Generalized-alpha integration (Chung and Hulbert) of M a + C v + K u = f(t)
// with beta, gamma, alpha_m and alpha_f as given: inertia at n+1-alpha_m,
// damping, stiffness and loads at n+1-alpha_f, Newmark's relations between
// u, v and a. One effective matrix K_eff = (1-alpha_f) K + c1 M + c2 C and
// one solve per step. With alpha_m = alpha_f = 0 it is Newmark's method.
class AnalysisDynamicGenAlpha_Lin : public AnalysisDynamicBasis {
public:
    // parameters: beta, gamma, alpha_m, alpha_f.
    AnalysisDynamicGenAlpha_Lin(int id, OutputBasis* output, Domain* domain, CompCase* comp_case,
                                SolverLinBasis* solver, double start_time, double end_time, double time_step,
                                bool damping, double A1, double A2, std::vector<double> parameters, bool restart_run,
                                bool restart_output, int restart_frequency, std::string restart_prefix,
                                int restart_instances);

    void solve_Yourself() override;

    const char* algorithm_Name() const override { return "GENALPHA_LIN"; }
    bool loads_On_Reference() const override { return true; }
    void define_EquationSystem() override;
    void compute_GlobalMatrices() override;
    void set_Initial_Conditions() override;
    void check_initalLoad() override;
    void assemble_Load_Vector() override;
    void compute_Effective_RHS() override;
    void solve() override;
    void solveAdditionalNewtonSteps() override { solve(); }
    void update_Kinematics() override;
    void add_External_Loads() override;
    void subtract_External_Loads() override;
    GlobalVectorBasis* give_Load_Vector() override { return f; }

    // c1 .. c11 (index 1 .. 11), valid after compute_GlobalMatrices.
    double get_Constant(int i) const { return c[i]; }

private:
    double beta, gamma, alpha_m, alpha_f;
    double c[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    GlobalMatrixBasis* K_eff = nullptr;
    GlobalMatrixBasis* M = nullptr;
    GlobalMatrixBasis* C = nullptr;
    GlobalMatrixBasis* K = nullptr;
    GlobalVectorBasis* w1 = nullptr;
    GlobalVectorBasis* w2 = nullptr;
    GlobalVectorBasis* f_new = nullptr;
    GlobalVectorBasis* f_old = nullptr;
};

// c1 .. c11 of the generalized-alpha method (c[0] unused).
void gen_Alpha_Constants(double beta, double gamma, double alpha_m, double alpha_f, double dt, double c[12]);

#endif
