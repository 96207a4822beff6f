#include "control/analysis/dynamic/GenAlpha_Nln/AnalysisDynamicGenAlpha_Nln.h"

#include "Timing.h"
#include "control/Domain.h"
#include "control/analysis/dynamic/GenAlpha_Lin/AnalysisDynamicGenAlpha_Lin.h"
#include "control/analysis/dynamic/Newmark_Nln/AnalysisDynamicNewmark_Nln.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/LogSinks.h"

namespace {
const char* const kHeading = "Error in 'AnalysisDynamicGenAlpha_Nln::AnalysisDynamicGenAlpha_Nln'";

double parameter(const std::vector<double>& p, size_t i) { return i < p.size() ? p[i] : 0.0; }
}  // namespace

AnalysisDynamicGenAlpha_Nln::AnalysisDynamicGenAlpha_Nln(int id, OutputBasis* output, Domain* domain_,
                                                         CompCase* comp_case_, SolverLinBasis* solver_,
                                                         double start_time, double end_time, double time_step,
                                                         bool damping_, double A1_, double A2_,
                                                         std::vector<double> parameters, bool restart_run_,
                                                         bool restart_output_, int restart_frequency_,
                                                         std::string restart_prefix, int restart_instances,
                                                         int max_iterations, double tolerance)
    : AnalysisDynamicBasis(id, output, domain_, comp_case_, solver_, start_time, end_time, time_step, damping_, A1_,
                           A2_, restart_run_, restart_output_, restart_frequency_, std::move(restart_prefix),
                           restart_instances),
      beta(parameter(parameters, 0)),
      gamma(parameter(parameters, 1)),
      alpha_m(parameter(parameters, 2)),
      alpha_f(parameter(parameters, 3)),
      max_iter(max_iterations),
      tol(tolerance) {
    rInfo("Masterjob: nonlinear dynamic analysis Generalized Alpha");
    rInfo("---------");
    rInfo(" ");
    check_Time_Data(kHeading);
    if (!(beta >= 1e-6)) {
        rError("%s", kHeading);
        rError("Algorithm parameter beta nearly zero: %f", beta);
        olvex_Fatal_Exit();
    }
    if (max_iter < 1) {
        rError("%s", kHeading);
        rError("Algorithm parameter maxiter_equilibrium: %d has to be greater than zero", max_iter);
        olvex_Fatal_Exit();
    }
    status = 0;
}

void AnalysisDynamicGenAlpha_Nln::solve_Yourself() {
    rInfo("AnalysisDynamicGenAlpha_Nln: starting dynamic nonlinear analysis.");
    rInfo(" ");
    run_Steps(false);
    rInfo("AnalysisDynamicGenAlpha_Nln: dynamic nonlinear analysis finished!");
    rInfo(" ");
}

void AnalysisDynamicGenAlpha_Nln::define_EquationSystem() {
    number_Equations();
    GlobalSparseMatrixBasis* first = new_Matrix();
    K_T = first;
    M = first->give_Copy(false);
    own(M);
    C = nullptr;
    if (damping) {
        C = first->give_Copy(false);
        own(C);
    }
    status = 2;
}

void AnalysisDynamicGenAlpha_Nln::compute_GlobalMatrices() {
    if (status < 2) define_EquationSystem();
    rDebug("AnalysisDynamicGenAlpha_Nln: starting assembly of global matrices K and M (%i DOF).", K_T->get_NRows());
    const double start = get_clock_seconds();
    gen_Alpha_Constants(beta, gamma, alpha_m, alpha_f, dt, c);
    K_T->set_All_Values(0.0);
    M->set_All_Values(0.0);
    for (ElementBasis* element : domain->get_Elements()) element->calc_And_Ass_Geo_Lin_Stiff_Mass(*K_T, *M, 0);
    if (damping) form_Rayleigh_Damping(C, M, K_T);
    K_T->finalize();
    M->finalize();
    rDebug("AnalysisDynamicGenAlpha_Nln: ... done in %f seconds.", get_elapsed_seconds(start));
    rDebug(" ");
    status = 3;
}

void AnalysisDynamicGenAlpha_Nln::set_Initial_Conditions() {
    if (status < 3) compute_GlobalMatrices();
    for (GlobalVectorBasis** vec : {&f, &f_dyn, &f_load, &f_old, &f_ext, &u_n, &v_n, &a_n, &u, &v, &a, &du, &y, &z,
                                    &g, &w1, &w2, &F_int})
        *vec = new_Vector();
    comp_case->activate_Loads();
    read_Restart_State();
    status = 4;
}

// Called by drivers only (a standalone run starts from rest).
void AnalysisDynamicGenAlpha_Nln::check_initalLoad() {
    if (restart_run) return;
    f->set_All_Values(0.0);
    assemble_Loads_At(t0, f_load);
    if (f_load->comp_Norm_2() <= 1e-6) return;
    nonlinear_Initial_Displacement(domain, solver, K_T, f, f_load, du, u_n, max_iter, tol);
    a_n->set_All_Values(0.0);
    f->set_All_Values(0.0);
    f_load->set_All_Values(0.0);
    w1->set_All_Values(0.0);
}

void AnalysisDynamicGenAlpha_Nln::assemble_Load_Vector() { assemble_Loads_At(t, f_load); }

void AnalysisDynamicGenAlpha_Nln::assemble_Residual(GlobalVectorBasis* x) {
    GlobalVectorBasis* R = f;
    K_T->set_All_Values(0.0);
    R->set_All_Values(0.0);
    du->set_All_Values(0.0);
    F_int->set_All_Values(0.0);
    for (ElementBasis* element : domain->get_Elements()) element->calc_And_Ass_Geo_Nln_Stiff(*K_T, *F_int);
    K_T->scale_With(1.0 - alpha_f);
    K_T->add(c[1], M);
    if (damping) K_T->add(c[2], C);
    K_T->finalize();
    // R = f_dyn + (1-alpha_f)(f - F_int) - c1 M x - c2 C x
    R->add(1.0 - alpha_f, f_load);
    R->add(-(1.0 - alpha_f), F_int);
    product(w2, M, x);
    R->add(-c[1], w2);
    if (damping) {
        product(w2, C, x);
        R->add(-c[2], w2);
    }
    R->add(1.0, f_dyn);
}

void AnalysisDynamicGenAlpha_Nln::solve() {
    // The step's fixed part: the alpha_f-weighted old forces and the history
    // terms of inertia and damping. F_int holds the internal forces of the
    // last iteration of the previous step (zero before the first).
    f_dyn->set_All_Values(0.0);
    f_dyn->add(-alpha_f, F_int);
    f_dyn->add(alpha_f, f_old);
    w1->set_All_Values(0.0);
    w1->add(c[1], u_n);
    w1->add(c[3], v_n);
    w1->add(c[4], a_n);
    product(w2, M, w1);
    f_dyn->add(1.0, w2);
    if (damping) {
        w1->set_All_Values(0.0);
        w1->add(c[2], u_n);
        w1->add(c[5], v_n);
        w1->add(c[6], a_n);
        product(w2, C, w1);
        f_dyn->add(1.0, w2);
    }
    u->set_All_Values(0.0);
    u->add(1.0, u_n);
    u->add(dt, v_n);
    u->add(0.5 * dt * dt * (1.0 - 2.0 * beta), a_n);
    domain->store_Dof_Results(*u, DISP);
    newton_Iterations(true);
}

void AnalysisDynamicGenAlpha_Nln::solveAdditionalNewtonSteps() {
    domain->store_Dof_Results(*u, DISP);
    newton_Iterations(false);
}

void AnalysisDynamicGenAlpha_Nln::newton_Iterations(bool warn) {
    GlobalVectorBasis* R = f;
    newton_steps = 0;
    int k = 0;
    bool converged = false;
    while (!converged && k < max_iter) {
        ++k;
        ++newton_steps;
        assemble_Residual(u);
        solver->solve_EQ_System(R, du, K_T);
        u->add(1.0, du);
        domain->store_Dof_Results(*u, DISP);
        const double r = R->comp_Norm_2();
        const double e = du->comp_Norm_2();
        converged = r <= tol || e <= tol;
        rInfo(" Iteration | Residuum Forces | Residuum Dispalcements");
        rInfo("  %3i      |  %14.6e         |  %14.6e  ", k, r, e);
        if (warn && k == max_iter)
            rInfo("Warning: Max number of Number of Newton iterations reached - go to next timestep");
    }
}

void AnalysisDynamicGenAlpha_Nln::update_Kinematics() {
    a->set_All_Values(0.0);
    a->add(c[7], u);
    a->add(-c[7], u_n);
    a->add(-c[8], v_n);
    a->add(-c[9], a_n);
    v->set_All_Values(0.0);
    v->add(1.0, v_n);
    v->add(c[10], a_n);
    v->add(c[11], a);
    for (auto pair : {std::make_pair(u_n, u), std::make_pair(v_n, v), std::make_pair(a_n, a)}) {
        pair.first->set_All_Values(0.0);
        pair.first->add(1.0, pair.second);
    }
    f_old->set_All_Values(0.0);
    f_old->add(1.0, f_load);
    commit_Plastic_State();
}

void AnalysisDynamicGenAlpha_Nln::set_Krylov_Load_Vector(double value) { g->set_All_Values(value); }

void AnalysisDynamicGenAlpha_Nln::evaluateKrylovSpace_LP() {
    y->set_All_Values(0.0);
    g->scale_With(1.0 - alpha_f);
    rInfo("Olvex - Solving for Krylov subspace vector");
    solver->solve_EQ_System(g, y, K_T);
    domain->store_Dof_Results(*y, DISP);
}

void AnalysisDynamicGenAlpha_Nln::evaluateKrylovSpace_FD() {
    rInfo("\nOlvex - evaluateKrylovSpace_FD\n");
    GlobalVectorBasis* R = f;
    y->set_All_Values(0.0);
    z->set_All_Values(0.0);
    z->add(1.0, u);
    domain->store_Dof_Results(*z, DISP);
    double d = 1.0;
    int k = 0;
    // At least one iteration, whatever tol.
    while (k < max_iter && (k == 0 || d > tol)) {
        ++k;
        assemble_Residual(z);
        R->add(1.0 - alpha_f, g);
        solver->solve_EQ_System(R, y, K_T);
        z->add(1.0, y);
        domain->store_Dof_Results(*z, DISP);
        d = R->comp_Norm_2();
        rInfo("  %3i   |  %14.6e", k, d);
    }
    y->set_All_Values(0.0);
    y->add(1.0, z);
    y->add(-1.0, u);
    domain->store_Dof_Results(*y, DISP);
}

void AnalysisDynamicGenAlpha_Nln::add_External_Loads() { f_load->add(1.0, f_ext); }
void AnalysisDynamicGenAlpha_Nln::subtract_External_Loads() { f_load->add(-1.0, f_ext); }
void AnalysisDynamicGenAlpha_Nln::set_External_Loads(double value) { f_ext->set_All_Values(value); }
