#include "control/analysis/dynamic/CentralDifferences_Lin/AnalysisDynamicCentralDifferences_Lin.h"

#include "Timing.h"
#include "control/Domain.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/LogSinks.h"

namespace {
const char* const kHeading =
    "Error in 'AnalysisDynamicCentralDifferences_Lin::AnalysisDynamicCentralDifferences_Lin'";
}

AnalysisDynamicCentralDifferences_Lin::AnalysisDynamicCentralDifferences_Lin(
    int id, OutputBasis* output, Domain* domain_, CompCase* comp_case_, SolverLinBasis* solver_, double start_time,
    double end_time, double time_step, bool damping_, double A1_, double A2_, bool restart_run_,
    bool restart_output_, int restart_frequency_, std::string restart_prefix, int restart_instances)
    : AnalysisDynamicBasis(id, output, domain_, comp_case_, solver_, start_time, end_time, time_step, damping_, A1_,
                           A2_, restart_run_, restart_output_, restart_frequency_, std::move(restart_prefix),
                           restart_instances) {
    rInfo("Masterjob: linear dynamic analysis CentralDifferences");
    rInfo("---------");
    rInfo(" ");
    check_Time_Data(kHeading);
    status = 0;
}

void AnalysisDynamicCentralDifferences_Lin::solve_Yourself() {
    rInfo("AnalysisDynamicCentralDifferences_Lin: starting dynamic linear analysis.");
    rInfo(" ");
    run_Steps(true);
    rInfo("AnalysisDynamicCentralDifferences_Lin: dynamic linear analysis finished!");
    rInfo(" ");
}

void AnalysisDynamicCentralDifferences_Lin::define_EquationSystem() {
    number_Equations();
    GlobalSparseMatrixBasis* stiffness = new_Matrix();
    K = stiffness;
    M = stiffness->give_Copy(false);
    own(M);
    M_hat = stiffness->give_Copy(false);
    own(M_hat);
    C = nullptr;
    if (damping) {
        C = stiffness->give_Copy(false);
        own(C);
    }
    status = 2;
}

void AnalysisDynamicCentralDifferences_Lin::compute_GlobalMatrices() {
    if (status < 2) define_EquationSystem();
    rDebug("DynamicAnalysisNewmark_Lin: starting assembly of global matrices K, M and C (%i DOF).", K->get_NRows());
    const double start = get_clock_seconds();
    c[0] = 1.0 / (dt * dt);
    c[1] = 1.0 / (2.0 * dt);
    c[2] = 2.0 / (dt * dt);
    c[3] = dt * dt / 2.0;
    K->set_All_Values(0.0);
    M->set_All_Values(0.0);
    M_hat->set_All_Values(0.0);
    for (ElementBasis* element : domain->get_Elements()) element->calc_And_Ass_Geo_Lin_Stiff_Mass(*K, *M, 0);
    if (damping) form_Rayleigh_Damping(C, M, K);
    // The damping force C (u - u_prev) / (2 dt) acts on the new displacement
    // through the effective mass.
    M_hat->add(c[0], M);
    if (damping) M_hat->add(c[1], C);
    K->finalize();
    M->finalize();
    M_hat->finalize();
    rDebug("DynamicAnalysisNewmark_Lin: ... done in %f seconds.", get_elapsed_seconds(start));
    rDebug(" ");
    status = 3;
}

void AnalysisDynamicCentralDifferences_Lin::set_Initial_Conditions() {
    if (status < 3) compute_GlobalMatrices();
    f = new_Vector();
    f_ext = new_Vector();
    u_prev = new_Vector();
    u_n = new_Vector();
    v_n = new_Vector();
    a_n = new_Vector();
    u = new_Vector();
    w = new_Vector();
    comp_case->activate_Loads();
    read_Restart_State();
    u_prev->set_All_Values(0.0);
    u_prev->add(1.0, u_n);
    u_prev->add(-dt, v_n);
    u_prev->add(c[3], a_n);
    status = 4;
}

// Loads at t0 start the motion from static equilibrium; u_prev then follows
// from that state.
void AnalysisDynamicCentralDifferences_Lin::check_initalLoad() {
    if (restart_run) return;
    assemble_Loads_At(t0, f);
    if (f->comp_Norm_2() > 1e-6) {
        u_n->set_All_Values(0.0);
        solve_Keeping(K, f, u_n);
        product(w, K, u_n);
        f->add(-1.0, w);
        a_n->set_All_Values(0.0);
        solve_Keeping(M, f, a_n);
        u_prev->set_All_Values(0.0);
        u_prev->add(1.0, u_n);
        u_prev->add(-dt, v_n);
        u_prev->add(c[3], a_n);
    }
    f->set_All_Values(0.0);
    w->set_All_Values(0.0);
}

void AnalysisDynamicCentralDifferences_Lin::solve4NextTimestep() {
    AnalysisDynamicBasis::solve4NextTimestep();
    plot_vector(u_prev);
    plot_vector(u_n);
}

void AnalysisDynamicCentralDifferences_Lin::assemble_Load_Vector() { assemble_Loads_At(t - dt, f); }

void AnalysisDynamicCentralDifferences_Lin::compute_Effective_RHS() {
    product(w, K, u_n);
    f->add(-1.0, w);
    product(w, M, u_n);
    f->add(c[2], w);
    product(w, M, u_prev);
    f->add(-c[0], w);
    if (damping) {
        product(w, C, u_prev);
        f->add(c[1], w);
    }
}

void AnalysisDynamicCentralDifferences_Lin::solve() {
    solver->solve_EQ_System(f, u, M_hat);
    plot_vector(u);
}

void AnalysisDynamicCentralDifferences_Lin::update_Kinematics() {
    a_n->set_All_Values(0.0);
    a_n->add(1.0, u_prev);
    a_n->add(-2.0, u_n);
    a_n->add(1.0, u);
    a_n->scale_With(c[0]);
    v_n->set_All_Values(0.0);
    v_n->add(1.0, u);
    v_n->add(-1.0, u_prev);
    v_n->scale_With(c[1]);
    u_prev->set_All_Values(0.0);
    u_prev->add(1.0, u_n);
    u_n->set_All_Values(0.0);
    u_n->add(1.0, u);
}

void AnalysisDynamicCentralDifferences_Lin::plot_vector(GlobalVectorBasis* vec) {
    rDebug("plot vector:");
    for (int i = 0; i < vec->get_Size(); ++i) rDebug(" %d: %lf", i, vec->get_Value_At(i));
}

void AnalysisDynamicCentralDifferences_Lin::add_External_Loads() { f->add(1.0, f_ext); }
void AnalysisDynamicCentralDifferences_Lin::subtract_External_Loads() { f->add(-1.0, f_ext); }
void AnalysisDynamicCentralDifferences_Lin::set_External_Loads(double value) { f_ext->set_All_Values(value); }
