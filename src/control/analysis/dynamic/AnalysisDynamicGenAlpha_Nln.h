#ifndef OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICGENALPHA_NLN_H
#define OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICGENALPHA_NLN_H

#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"

#include <memory>

// Generalized-alpha integration of M a + C v + F_int(u) = f(t) with
// geometrically nonlinear elements: per step a predictor and Newton
// iterations on (1-alpha_f) K_T + c1 M + c2 C. A standalone run starts from
// rest, whatever the loads at the start time.
//
// The Krylov operations give the displacement response y to an interface
// load g (the coupled problem fills g): linearised with the last tangent
// (evaluateKrylovSpace_LP) or by a full nonlinear solve of the step with g
// added (evaluateKrylovSpace_FD).
class AnalysisDynamicGenAlpha_Nln : public AnalysisDynamicBasis {
public:
    AnalysisDynamicGenAlpha_Nln(int id, OutputBasis* output, Domain* domain, CompCase* comp_case,
                                SolverLinBasis* solver, double start_time, double end_time, double time_step,
                                bool damping, double A1, double A2, std::vector<double> parameters, bool restart_run,
                                bool restart_output, int restart_frequency, std::string restart_prefix,
                                int restart_instances, int max_iterations, double tolerance);

    void solve_Yourself() override;

    const char* algorithm_Name() const override { return "GENALPHA_NLN"; }
    void define_EquationSystem() override;
    void compute_GlobalMatrices() override;
    void set_Initial_Conditions() override;
    void check_initalLoad() override;
    void assemble_Load_Vector() override;
    void compute_Effective_RHS() override {}
    void solve() override;
    void solveAdditionalNewtonSteps() override;
    void update_Kinematics() override;
    GlobalVectorBasis* give_Load_Vector() override { return f_load; }

    // Virtual so that a coupling test can stand in for the integrator.
    virtual void set_Krylov_Load_Vector(double value);
    virtual GlobalVectorBasis* give_Krylov_Load_Vector() { return g; }
    GlobalVectorBasis* give_Krylov_Response() { return y; }
    virtual void evaluateKrylovSpace_LP();
    virtual void evaluateKrylovSpace_FD();

private:
    // One Newton assembly at the displacement x (stored in the DOFs): K_T as
    // the effective tangent, F_int, and R = f_dyn + (1-alpha_f)(f - F_int)
    // - c1 M x - c2 C x.
    void assemble_Residual(GlobalVectorBasis* x);
    void newton_Iterations(bool warn);
    // A restart run: F_int at the restart state and f_old the loads at t0.
    void continue_Old_Forces();
    // F_int := the internal forces at u_n (the state last accepted).
    void internal_Forces_At_Accepted_State();

    double beta, gamma, alpha_m, alpha_f;
    int max_iter;
    double tol;
    int newton_steps = 0;
    bool step_Accepted = false;  // a step of this run has been accepted (u_n is its state)
    double c[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    GlobalMatrixBasis* K_T = nullptr;
    GlobalMatrixBasis* M = nullptr;
    GlobalMatrixBasis* C = nullptr;
    GlobalVectorBasis* f_dyn = nullptr;
    GlobalVectorBasis* f_load = nullptr;
    GlobalVectorBasis* f_old = nullptr;
    GlobalVectorBasis* du = nullptr;
    GlobalVectorBasis* y = nullptr;
    GlobalVectorBasis* z = nullptr;
    GlobalVectorBasis* g = nullptr;
    GlobalVectorBasis* w1 = nullptr;
    GlobalVectorBasis* w2 = nullptr;
    GlobalVectorBasis* F_int = nullptr;
    // The tangent the evaluation of F_int at u_n assembles into (a copy of
    // K_T's pattern, made once per equation system).
    std::unique_ptr<GlobalMatrixBasis> scratch_Tangent;
};

#endif
