#include "control/analysis/dynamic/Newmark_Nln/AnalysisDynamicNewmark_Nln.h"

#include "Timing.h"
#include "control/Domain.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/LogSinks.h"

namespace {
const char* const kHeading = "Error in 'AnalysisDynamicNewmarkNln::AnalysisDynamicNewmarkNln'";
}

AnalysisDynamicNewmark_Nln::AnalysisDynamicNewmark_Nln(int id, OutputBasis* output, Domain* domain_,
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
      beta(parameters.size() > 0 ? parameters[0] : 0.0),
      gamma(parameters.size() > 1 ? parameters[1] : 0.0),
      max_iter(max_iterations),
      tol(tolerance) {
    rInfo("Masterjob: nonlinear dynamic analysis Newmark beta");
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
    newton_steps = 0;
}

void AnalysisDynamicNewmark_Nln::solve_Yourself() {
    rInfo("AnalysisDynamicNewmark_Nln: starting dynamic nonlinear analysis.");
    rInfo(" ");
    run_Steps(true);
    rInfo("AnalysisDynamicNewmark_Nln: dynamic nonlinear analysis finished!");
    rInfo(" ");
}

void AnalysisDynamicNewmark_Nln::define_EquationSystem() {
    number_Equations();
    GlobalSparseMatrixBasis* stiffness = new_Matrix();
    K = stiffness;
    M = stiffness->give_Copy(false);
    own(M);
    C = nullptr;
    if (damping) {
        C = stiffness->give_Copy(false);
        own(C);
    }
    status = 2;
}

void AnalysisDynamicNewmark_Nln::compute_GlobalMatrices() {
    if (status < 2) define_EquationSystem();
    rDebug("DynamicAnalysisNewmark_Nln: starting assembly of global matrices K and M (%i DOF).", K->get_NRows());
    const double start = get_clock_seconds();
    a_const[0] = 1.0 / (beta * dt * dt);
    a_const[1] = gamma / (beta * dt);
    a_const[2] = 1.0 / (beta * dt);
    a_const[3] = 1.0 / (2.0 * beta) - 1.0;
    a_const[4] = gamma / beta - 1.0;
    a_const[5] = dt / 2.0 * (gamma / beta - 2.0);
    a_const[6] = dt * (1.0 - gamma);
    a_const[7] = gamma * dt;
    K->set_All_Values(0.0);
    M->set_All_Values(0.0);
    for (ElementBasis* element : domain->get_Elements()) element->calc_And_Ass_Geo_Lin_Stiff_Mass(*K, *M, 0);
    if (damping) form_Rayleigh_Damping(C, M, K);
    K->finalize();
    M->finalize();
    rDebug("DynamicAnalysisNewmark_Nln: ... done in %f seconds.", get_elapsed_seconds(start));
    rDebug(" ");
    status = 3;
}

void AnalysisDynamicNewmark_Nln::set_Initial_Conditions() {
    if (status < 3) compute_GlobalMatrices();
    f = new_Vector();
    f_load = new_Vector();
    f_ext = new_Vector();
    u_n = new_Vector();
    v_n = new_Vector();
    a_n = new_Vector();
    u = new_Vector();
    v = new_Vector();
    a = new_Vector();
    du = new_Vector();
    w = new_Vector();
    comp_case->activate_Loads();
    read_Restart_State();
    status = 4;
}

void nonlinear_Initial_Displacement(Domain* domain, SolverLinBasis* solver, GlobalMatrixBasis* K,
                                    GlobalVectorBasis* R, GlobalVectorBasis* f_load, GlobalVectorBasis* du,
                                    GlobalVectorBasis* u_n, int max_iter, double tol) {
    rInfo("External load at starttime specified - perform geometric nonlinear solution for initial displacement");
    u_n->set_All_Values(0.0);
    const int increments = 15;
    for (int i = 1; i <= increments; ++i) {
        f_load->scale_With(static_cast<double>(i) / increments);
        double res = 1.0;
        int k = 0;
        // At least one iteration per increment, whatever tol.
        while (k < max_iter && (k == 0 || res > tol)) {
            ++k;
            K->set_All_Values(0.0);
            R->set_All_Values(0.0);
            du->set_All_Values(0.0);
            R->add(-1.0, f_load);
            domain->store_Dof_Results(*u_n, DISP);
            for (ElementBasis* element : domain->get_Elements()) element->calc_And_Ass_Geo_Nln_Stiff(*K, *R);
            K->finalize();
            R->scale_With(-1.0);
            solver->solve_EQ_System(R, du, K);
            u_n->add(1.0, du);
            res = R->comp_Norm_2();
            rInfo("  %3i   |  %14.6e", k, res);
            if (k == max_iter) rInfo("Warning: Max number of Number of Newton iterations reached - go to next step");
        }
        f_load->scale_With(static_cast<double>(increments) / i);
    }
}

void AnalysisDynamicNewmark_Nln::check_initalLoad() {
    if (restart_run) return;
    f->set_All_Values(0.0);
    assemble_Loads_At(t0, f_load);
    if (f_load->comp_Norm_2() <= 1e-6) return;
    nonlinear_Initial_Displacement(domain, solver, K, f, f_load, du, u_n, max_iter, tol);
    a_n->set_All_Values(0.0);
    f->set_All_Values(0.0);
    f_load->set_All_Values(0.0);
    w->set_All_Values(0.0);
}

void AnalysisDynamicNewmark_Nln::assemble_Load_Vector() { assemble_Loads_At(t, f_load); }

void AnalysisDynamicNewmark_Nln::solve() {
    u->set_All_Values(0.0);
    u->add(1.0, u_n);
    u->add(dt, v_n);
    u->add(0.5 * dt * dt * (1.0 - 2.0 * beta), a_n);
    domain->store_Dof_Results(*u, DISP);
    newton_Iterations(true);
}

void AnalysisDynamicNewmark_Nln::solveAdditionalNewtonSteps() { newton_Iterations(false); }

void AnalysisDynamicNewmark_Nln::newton_Iterations(bool warn) {
    GlobalVectorBasis* R = f;
    newton_steps = 0;
    int k = 0;
    bool converged = false;
    while (!converged && k < max_iter) {
        ++newton_steps;
        ++k;
        K->set_All_Values(0.0);
        R->set_All_Values(0.0);
        du->set_All_Values(0.0);
        R->add(-1.0, f_load);
        for (ElementBasis* element : domain->get_Elements()) element->calc_And_Ass_Geo_Nln_Stiff(*K, *R);
        K->add(a_const[0], M);
        if (damping) K->add(a_const[1], C);
        K->finalize();
        R->scale_With(-1.0);
        // The acceleration and velocity of the iterate by Newmark's formulas.
        a->set_All_Values(0.0);
        a->add(-1.0, u_n);
        a->add(-dt, v_n);
        a->add(-0.5 * dt * dt * (1.0 - 2.0 * beta), a_n);
        a->add(1.0, u);
        a->scale_With(1.0 / (beta * dt * dt));
        product(w, M, a);
        R->add(-1.0, w);
        if (damping) {
            v->set_All_Values(0.0);
            v->add(gamma * dt, a);
            v->add(1.0, v_n);
            v->add((1.0 - gamma) * dt, a_n);
            product(w, C, v);
            R->add(-1.0, w);
        }
        solver->solve_EQ_System(R, du, K);
        u->add(1.0, du);
        domain->store_Dof_Results(*u, DISP);
        const double rF = R->comp_Norm_2();
        const double rU = du->comp_Norm_2();
        converged = rF <= tol || rU <= tol;
        rInfo(" Iteration | Residuum Forces | Residuum Dispalcements");
        rInfo("  %3i      |  %14.6e         |  %14.6e  ", k, rF, rU);
        if (warn && k == max_iter)
            rInfo("Warning: Max number of Number of Newton iterations reached - go to next timestep");
    }
}

void AnalysisDynamicNewmark_Nln::update_Kinematics() {
    a->set_All_Values(0.0);
    a->add(a_const[0], u);
    a->add(-a_const[0], u_n);
    a->add(-a_const[2], v_n);
    a->add(-a_const[3], a_n);
    v->set_All_Values(0.0);
    v->add(1.0, v_n);
    v->add(a_const[6], a_n);
    v->add(a_const[7], a);
    for (auto pair : {std::make_pair(u_n, u), std::make_pair(v_n, v), std::make_pair(a_n, a)}) {
        pair.first->set_All_Values(0.0);
        pair.first->add(1.0, pair.second);
    }
    commit_Plastic_State();
}

void AnalysisDynamicNewmark_Nln::add_External_Loads() { f_load->add(1.0, f_ext); }
void AnalysisDynamicNewmark_Nln::subtract_External_Loads() { f_load->add(-1.0, f_ext); }
void AnalysisDynamicNewmark_Nln::set_External_Loads(double value) { f_ext->set_All_Values(value); }
