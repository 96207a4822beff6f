#include "control/analysis/dynamic/GenAlpha_Lin/AnalysisDynamicGenAlpha_Lin.h"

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
const char* const kHeading = "Error in 'AnalysisDynamicGenAlpha_Lin::AnalysisDynamicGenAlpha_Lin'";

double parameter(const std::vector<double>& p, size_t i) { return i < p.size() ? p[i] : 0.0; }
}  // namespace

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
      beta(parameter(parameters, 0)),
      gamma(parameter(parameters, 1)),
      alpha_m(parameter(parameters, 2)),
      alpha_f(parameter(parameters, 3)) {
    rInfo("Masterjob: linear dynamic analysis GenAlpha");
    rInfo("---------");
    rInfo(" ");
    check_Time_Data(kHeading);
    if (!(beta >= 1e-6)) {
        rError("%s", kHeading);
        rError("Algorithm parameter beta nearly zero: %f", beta);
        olvex_Fatal_Exit();
    }
    status = 0;
}

void AnalysisDynamicGenAlpha_Lin::solve_Yourself() {
    rInfo("AnalysisDynamicGenAlpha_Lin: starting dynamic linear analysis.");
    rInfo(" ");
    run_Steps(true);
    rInfo("AnalysisDynamicGenAlpha_Lin: dynamic linear analysis finished!");
    rInfo(" ");
}

void AnalysisDynamicGenAlpha_Lin::define_EquationSystem() {
    number_Equations();
    GlobalSparseMatrixBasis* first = new_Matrix();
    K_eff = first;
    M = first->give_Copy(false);
    own(M);
    C = nullptr;
    if (damping) {
        C = first->give_Copy(false);
        own(C);
    }
    K = first->give_Copy(false);
    own(K);
    status = 2;
}

void AnalysisDynamicGenAlpha_Lin::compute_GlobalMatrices() {
    if (status < 2) define_EquationSystem();
    rDebug("DynamicAnalysisGenAlpha: starting assembly of global matrices K, M and C (%i DOF).", K_eff->get_NRows());
    const double start = get_clock_seconds();
    gen_Alpha_Constants(beta, gamma, alpha_m, alpha_f, dt, c);
    K_eff->set_All_Values(0.0);
    M->set_All_Values(0.0);
    K->set_All_Values(0.0);
    for (ElementBasis* element : domain->get_Elements()) element->calc_And_Ass_Geo_Lin_Stiff_Mass(*K_eff, *M, 0);
    if (damping) form_Rayleigh_Damping(C, M, K_eff);
    K->add(1.0, K_eff);
    K_eff->scale_With(1.0 - alpha_f);
    K_eff->add(c[1], M);
    if (damping) K_eff->add(c[2], C);
    K_eff->finalize();
    M->finalize();
    K->finalize();
    rDebug("DynamicAnalysisGenAlpha: ... done in %f seconds.", get_elapsed_seconds(start));
    rDebug(" ");
    status = 3;
}

void AnalysisDynamicGenAlpha_Lin::set_Initial_Conditions() {
    if (status < 3) compute_GlobalMatrices();
    for (GlobalVectorBasis** vec : {&f, &f_ext, &u_n, &v_n, &a_n, &u, &v, &a, &w1, &w2, &f_new, &f_old})
        *vec = new_Vector();
    comp_case->activate_Loads();
    read_Restart_State();
    // The first step weighs the loads at t0 with alpha_f.
    assemble_Loads_At(t0, f_old);
    status = 4;
}

// Loads at t0 start the motion from static equilibrium: K u_n = f with the
// plain stiffness, then M a_n = f - K u_n.
void AnalysisDynamicGenAlpha_Lin::check_initalLoad() {
    if (restart_run) return;
    assemble_Loads_At(t0, f);
    if (f->comp_Norm_2() > 1e-6) {
        u_n->set_All_Values(0.0);
        solve_Keeping(K, f, u_n);
        product(w1, K, u_n);
        f->add(-1.0, w1);
        a_n->set_All_Values(0.0);
        solve_Keeping(M, f, a_n);
    }
    f->set_All_Values(0.0);
    w1->set_All_Values(0.0);
}

void AnalysisDynamicGenAlpha_Lin::assemble_Load_Vector() {
    f_new->set_All_Values(0.0);
    assemble_Loads_At(t, f);
    f_new->add(1.0, f);
    f->scale_With(1.0 - alpha_f);
    f->add(alpha_f, f_old);
    f_old->set_All_Values(0.0);
    f_old->add(1.0, f_new);
}

void AnalysisDynamicGenAlpha_Lin::compute_Effective_RHS() {
    w1->set_All_Values(0.0);
    w1->add(c[1], u_n);
    w1->add(c[3], v_n);
    w1->add(c[4], a_n);
    product(w2, M, w1);
    f->add(1.0, w2);
    if (damping) {
        w1->set_All_Values(0.0);
        w1->add(c[2], u_n);
        w1->add(c[5], v_n);
        w1->add(c[6], a_n);
        product(w2, C, w1);
        f->add(1.0, w2);
    }
    product(w2, K, u_n);
    f->add(-alpha_f, w2);
}

void AnalysisDynamicGenAlpha_Lin::solve() {
    solver->solve_EQ_System(f, u, K_eff);
    domain->store_Dof_Results(*u, DISP);
}

void AnalysisDynamicGenAlpha_Lin::update_Kinematics() {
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
    f_old->add(1.0, f_ext);
}

void AnalysisDynamicGenAlpha_Lin::add_External_Loads() { f->add(1.0 - alpha_f, f_ext); }
void AnalysisDynamicGenAlpha_Lin::subtract_External_Loads() { f->add(-(1.0 - alpha_f), f_ext); }
void AnalysisDynamicGenAlpha_Lin::set_External_Loads(double value) { f_ext->set_All_Values(value); }
