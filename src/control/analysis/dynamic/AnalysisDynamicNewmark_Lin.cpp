#include "control/analysis/dynamic/AnalysisDynamicNewmark_Lin.h"

#include "control/Domain.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/dof/Dof.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/LogSinks.h"

namespace {
const char* const kHeading = "Error in 'AnalysisDynamicNewmark_Lin::AnalysisDynamicNewmark_Lin'";
}

AnalysisDynamicNewmark_Lin::AnalysisDynamicNewmark_Lin(int id, OutputBasis* output, Domain* domain_,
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
      gamma(parameter_At(parameters, 1)) {
    announce_Job("linear dynamic analysis Newmark beta", kHeading);
    check_Beta(kHeading, beta);
    status = 0;
}

void AnalysisDynamicNewmark_Lin::solve_Yourself() { run_Analysis("AnalysisDynamicNewmark_Lin", "linear", true); }

void AnalysisDynamicNewmark_Lin::compute_Constants() { newmark_Constants(beta, gamma, dt, a_const); }

void AnalysisDynamicNewmark_Lin::define_EquationSystem() {
    K = new_System_Matrices(M, C);
    K_factor.reset();
    f = new_Vector();
    u_n = new_Vector();
    v_n = new_Vector();
    a_n = new_Vector();
    u = new_Vector();
    v = new_Vector();
    a = new_Vector();
    status = 2;
}

void AnalysisDynamicNewmark_Lin::compute_GlobalMatrices() {
    if (status < 2) define_EquationSystem();
    compute_Constants();
    const double start = assemble_Linear_Matrices("DynamicAnalysisNewmark", "K, M and C", K, M, C);
    build_Reference_Loads();
    check_Conditional_Step("AnalysisDynamicNewmark_Lin::compute_GlobalMatrices", newmark_Rule(beta, gamma), beta, gamma,
                           0.0, 0.0, K, M);
    fold_Inertia(K, a_const[0], M, a_const[1], C);
    K_factor.reset();
    finish_Assembly("DynamicAnalysisNewmark", start, {K, M});
}

GlobalMatrixBasis* AnalysisDynamicNewmark_Lin::solve_Matrix() {
    if (!K->is_Factorizable()) return K;
    if (!K_factor) {
        auto* sparse = dynamic_cast<GlobalSparseMatrixBasis*>(K);
        if (!sparse) return K;
        K_factor.reset(sparse->give_Copy(true));
    }
    return K_factor.get();
}

void AnalysisDynamicNewmark_Lin::set_Initial_Conditions() {
    if (status < 3) compute_GlobalMatrices();
    put_On_Loads(comp_case, domain);
    // A later set-up (a control problem reassembles the matrices on a moved
    // geometry) keeps the work vectors and the motion reached so far: the
    // restart state is the state at t0 and is read once.
    if (!w1) {
        w1 = new_Vector();
        w2 = new_Vector();
        f_ext = new_Vector();
        read_Restart_State();
    }
    status = 4;
}

// Loads at t0 start the motion from static equilibrium: K u_n = f with the
// plain stiffness, then M a_n = f - K u_n.
void AnalysisDynamicNewmark_Lin::check_initalLoad() {
    if (restart_run) return;
    assemble_Loads_At(t0, f);
    if (!start_Load_Acts(f)) return;
    std::unique_ptr<GlobalMatrixBasis> stiffness(give_Stiffness_Matrix());
    linear_Static_Start(stiffness.get(), M, w1);
    f->set_All_Values(0.0);
    w1->set_All_Values(0.0);
}

void AnalysisDynamicNewmark_Lin::assemble_Load_Vector() {
    assemble_Loads_At(t, f);
    add_Prescribed_Load(f);
}

void AnalysisDynamicNewmark_Lin::compute_Effective_RHS() {
    add_History(f, M, a_const[0], a_const[2], a_const[3], w1, w2);
    if (damping) add_History(f, C, a_const[1], a_const[4], a_const[5], w1, w2);
}

void AnalysisDynamicNewmark_Lin::solve() {
    perform_Solution_Step();
    perform_Result_Update_Step();
}

void AnalysisDynamicNewmark_Lin::perform_Solution_Step() { solver->solve_EQ_System(f, u, solve_Matrix()); }

void AnalysisDynamicNewmark_Lin::perform_Result_Update_Step() { domain->store_Dof_Results(*u, DISP); }

void AnalysisDynamicNewmark_Lin::update_Kinematics() {
    newmark_Update(a_const[0], a_const[2], a_const[3], a_const[6], a_const[7]);
}

GlobalMatrixBasis* AnalysisDynamicNewmark_Lin::give_Stiffness_Matrix() {
    if (status < 4) set_Initial_Conditions();
    auto* sparse = dynamic_cast<GlobalSparseMatrixBasis*>(K);
    if (!sparse)
        OLVEX_FAIL_LINES("Error in AnalysisDynamicNewmark_Lin::give_Stiffness_Matrix:",
                         "The effective stiffness is not a sparse matrix; it cannot be copied. Exit!");
    GlobalMatrixBasis* stiffness = sparse->give_Copy(true);
    stiffness->add(-a_const[0], M);
    if (damping && C) stiffness->add(-a_const[1], C);
    return stiffness;
}

double AnalysisDynamicNewmark_Lin::calc_Strain_Energy() {
    if (status < 4) set_Initial_Conditions();
    std::unique_ptr<GlobalMatrixBasis> stiffness(give_Stiffness_Matrix());
    std::unique_ptr<GlobalVectorBasis> y(solver->create_Vector_Of_Size(K->get_NRows()));
    product(y.get(), stiffness.get(), u);
    return 0.5 * u->dot_Product_With(y.get());
}

// The restart state of a restart run brings its own acceleration.
void AnalysisDynamicNewmark_Lin::balance_Start_Acceleration() {
    if (status < 4) set_Initial_Conditions();
    if (restart_run) return;
    assemble_Load_Vector();
    if (u_n->comp_Norm_2() > 0.0) {
        std::unique_ptr<GlobalMatrixBasis> stiffness(give_Stiffness_Matrix());
        product(w1, stiffness.get(), u_n);
        f->add(-1.0, w1);
    }
    a_n->set_All_Values(0.0);
    solve_Mass(M, f, a_n);
    f->set_All_Values(0.0);
    w1->set_All_Values(0.0);
}

AnalysisDynamicBasis* AnalysisDynamicNewmark_Lin::give_Copy() {
    return new AnalysisDynamicNewmark_Lin(ID, writer, domain, comp_case, solver, t0, t_end, dt, damping, A1, A2,
                                          {beta, gamma}, restart_run, restart_output, restart_frequency, "", 5);
}

void AnalysisDynamicNewmark_Lin::set_analysis_data(GlobalMatrixBasis* K_eff, GlobalMatrixBasis* mass,
                                                   GlobalMatrixBasis* damping_matrix) {
    K = K_eff;
    M = mass;
    C = damping_matrix;
    K_factor.reset();
    status = 4;
    compute_Constants();
    const int n = K->get_NRows();
    for (GlobalVectorBasis** vec : {&u, &u_n, &v, &v_n, &a, &a_n, &w1, &w2, &f_ext, &f}) *vec = new_Vector(n);
}
