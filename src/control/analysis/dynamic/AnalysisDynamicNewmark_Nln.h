#ifndef OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICNEWMARK_NLN_H
#define OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICNEWMARK_NLN_H

#include "control/analysis/dynamic/AnalysisDynamicBasis.h"

// Geometrically nonlinear Newmark integration of M a + C v + F_int(u) = f(t):
// per step a predictor and Newton iterations on K_T + a0 M + a1 C, the
// tangent reassembled from the elements in every iteration. A step ends when
// the force residual or the displacement correction is at most tol, or at
// the iteration limit (with a warning; the last iterate stands). Loads at the
// start time first get a static nonlinear solution in 15 load increments.
// C = A1 M + A2 K with the linear stiffness of the reference configuration.
class AnalysisDynamicNewmark_Nln : public AnalysisDynamicBasis {
public:
    AnalysisDynamicNewmark_Nln(int id, OutputBasis* output, Domain* domain, CompCase* comp_case,
                               SolverLinBasis* solver, double start_time, double end_time, double time_step,
                               bool damping, double A1, double A2, std::vector<double> parameters, bool restart_run,
                               bool restart_output, int restart_frequency, std::string restart_prefix,
                               int restart_instances, int max_iterations, double tolerance);

    void solve_Yourself() override;

    const char* algorithm_Name() const override { return "NEWMARK_NLN"; }
    void define_EquationSystem() override;
    void compute_GlobalMatrices() override;
    void set_Initial_Conditions() override;
    void check_initalLoad() override;
    void assemble_Load_Vector() override;
    void compute_Effective_RHS() override {}
    void solve() override;
    void solveAdditionalNewtonSteps() override;
    void update_Kinematics() override;
    int getNumNewtonSteps() override { return newton_steps; }
    GlobalVectorBasis* give_Load_Vector() override { return f_load; }

private:
    void newton_Iterations(bool warn);
    // K := K_T + a0 M + a1 C and R := f - F_int - M a - C v at the stored
    // iterate u (a and v by Newmark's formulas).
    void assemble_Residual();

    double beta, gamma;
    int max_iter;
    double tol;
    int newton_steps = 0;
    double a_const[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    GlobalMatrixBasis* K = nullptr;
    GlobalMatrixBasis* M = nullptr;
    GlobalMatrixBasis* C = nullptr;
    GlobalVectorBasis* w = nullptr;
    GlobalVectorBasis* du = nullptr;
    GlobalVectorBasis* f_load = nullptr;
};

#endif
