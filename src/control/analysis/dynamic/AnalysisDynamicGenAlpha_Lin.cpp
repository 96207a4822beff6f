#include "control/analysis/dynamic/AnalysisDynamicGenAlpha_Lin.h"

#include "control/Domain.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/dof/Dof.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinBasis.h"

namespace {
const char* const kHeading = "Error in 'AnalysisDynamicGenAlpha_Lin::AnalysisDynamicGenAlpha_Lin'";
}

void gen_Alpha_Constants(double beta, double gamma, double am, double af, double dt, double c[12]) {
    c[0] = 0.0;
    c[1] = (1.0 - am) / (beta * dt * dt);
    c[2] = (1.0 - af) * gamma / (beta * dt);
    c[3] = (1.0 - am) / (beta * dt);
    c[4] = (1.0 - am) / (2.0 * beta) - 1.0;
    c[5] = (1.0 - af) * gamma / beta - 1.0;
    c[6] = dt * (1.0 - af) * (gamma / (2.0 * beta) - 1.0);
    c[7] = 1.0 / (beta * dt * dt);
    c[8] = 1.0 / (beta * dt);
    c[9] = 1.0 / (2.0 * beta) - 1.0;
    c[10] = dt * (1.0 - gamma);
    c[11] = dt * gamma;
}

AnalysisDynamicGenAlpha_Lin::AnalysisDynamicGenAlpha_Lin(int id, OutputBasis* output, Domain* domain_,
                                                         CompCase* comp_case_, SolverLinBasis* solver_,
                                                         double start_time, double end_time, double time_step,
                                                         bool damping_, double A1_, double A2_,
                                                         std::vector<double> parameters, bool restart_run_,
                                                         bool restart_output_, int restart_frequency_,
                                                         std::string restart_prefix, int restart_instances)
    : AnalysisDynamicBasis(id, output, domain_, comp_case_, solver_, start_time, end_time, time_step, damping_, A1_,
                           A2_, restart_run_, restart_output_, restart_frequency_, std::move(restart_prefix),
                           restart_instances),
      beta(parameter_At(parameters, 0)),
      gamma(parameter_At(parameters, 1)),
      alpha_m(parameter_At(parameters, 2)),
      alpha_f(parameter_At(parameters, 3)) {
    announce_Job("linear dynamic analysis GenAlpha", kHeading);
    check_Beta(kHeading, beta);
    status = 0;
}

void AnalysisDynamicGenAlpha_Lin::solve_Yourself() { run_Analysis("AnalysisDynamicGenAlpha_Lin", "linear", true); }

void AnalysisDynamicGenAlpha_Lin::define_EquationSystem() {
    GlobalSparseMatrixBasis* first = new_System_Matrices(M, C);
    K_eff = first;
    K = new_Copy(first);
    status = 2;
}

void AnalysisDynamicGenAlpha_Lin::compute_GlobalMatrices() {
    if (status < 2) define_EquationSystem();
    gen_Alpha_Constants(beta, gamma, alpha_m, alpha_f, dt, c);
    K->set_All_Values(0.0);
    const double start = assemble_Linear_Matrices("DynamicAnalysisGenAlpha", "K, M and C", K_eff, M, C);
    build_Reference_Loads();
    K->add(1.0, K_eff);
    K_eff->scale_With(1.0 - alpha_f);
    fold_Inertia(K_eff, c[1], M, c[2], C);
    finish_Assembly("DynamicAnalysisGenAlpha", start, {K_eff, M, K});
    check_Conditional_Step("AnalysisDynamicGenAlpha_Lin::compute_GlobalMatrices",
                           gen_Alpha_Rule(beta, gamma, alpha_m, alpha_f), beta, gamma, alpha_m, alpha_f, K, M);
}

void AnalysisDynamicGenAlpha_Lin::set_Initial_Conditions() {
    if (status < 3) compute_GlobalMatrices();
    for (GlobalVectorBasis** vec : {&f, &f_ext, &u_n, &v_n, &a_n, &u, &v, &a, &w1, &w2, &f_new, &f_old})
        *vec = new_Vector();
    put_On_Loads(comp_case, domain);
    read_Restart_State();
    // The first step weighs the loads at t0 with alpha_f. A prescribed value
    // holds from the first step on: at t0 only when the run continues.
    assemble_Loads_At(t0, f_old);
    if (continues_Restart()) add_Prescribed_Load(f_old);
    status = 4;
}

// Loads at t0 start the motion from static equilibrium: K u_n = f with the
// plain stiffness, then M a_n = f - K u_n.
void AnalysisDynamicGenAlpha_Lin::check_initalLoad() {
    if (restart_run) return;
    assemble_Loads_At(t0, f);
    if (start_Load_Acts(f)) linear_Static_Start(K, M, w1);
    f->set_All_Values(0.0);
    w1->set_All_Values(0.0);
}

void AnalysisDynamicGenAlpha_Lin::assemble_Load_Vector() {
    f_new->set_All_Values(0.0);
    assemble_Loads_At(t, f);
    add_Prescribed_Load(f);
    f_new->add(1.0, f);
    f->scale_With(1.0 - alpha_f);
    f->add(alpha_f, f_old);
    f_old->set_All_Values(0.0);
    f_old->add(1.0, f_new);
}

void AnalysisDynamicGenAlpha_Lin::compute_Effective_RHS() {
    add_History(f, M, c[1], c[3], c[4], w1, w2);
    if (damping) add_History(f, C, c[2], c[5], c[6], w1, w2);
    product(w2, K, u_n);
    f->add(-alpha_f, w2);
}

void AnalysisDynamicGenAlpha_Lin::solve() {
    solver->solve_EQ_System(f, u, K_eff);
    domain->store_Dof_Results(*u, DISP);
}

void AnalysisDynamicGenAlpha_Lin::update_Kinematics() {
    newmark_Update(c[7], c[8], c[9], c[10], c[11]);
    f_old->add(1.0, f_ext);
}

void AnalysisDynamicGenAlpha_Lin::add_External_Loads() { f->add(1.0 - alpha_f, f_ext); }
void AnalysisDynamicGenAlpha_Lin::subtract_External_Loads() { f->add(-(1.0 - alpha_f), f_ext); }
