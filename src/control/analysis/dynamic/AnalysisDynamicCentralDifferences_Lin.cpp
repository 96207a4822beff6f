#include "control/analysis/dynamic/AnalysisDynamicCentralDifferences_Lin.h"

#include "control/Domain.h"
#include "fem_kernel/bound_con/CompCase.h"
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
    : AnalysisDynamicCentralDifferencesBasis(id, output, domain_, comp_case_, solver_, start_time, end_time,
                                             time_step, damping_, A1_, A2_, restart_run_, restart_output_,
                                             restart_frequency_, std::move(restart_prefix), restart_instances,
                                             "DynamicAnalysisNewmark_Lin", "K, M and C") {
    announce_Job("linear dynamic analysis CentralDifferences", kHeading);
    status = 0;
}

void AnalysisDynamicCentralDifferences_Lin::solve_Yourself() {
    run_Analysis("AnalysisDynamicCentralDifferences_Lin", "linear", true);
}

// Loads at t0 start the motion from static equilibrium; u_prev then follows
// from that state.
void AnalysisDynamicCentralDifferences_Lin::check_initalLoad() {
    if (restart_run) return;
    assemble_Loads_At(t0, f);
    if (start_Load_Acts(f)) {
        linear_Static_Start(K, M, w);
        start_Previous();
    }
    f->set_All_Values(0.0);
    w->set_All_Values(0.0);
}

void AnalysisDynamicCentralDifferences_Lin::solve4NextTimestep() {
    AnalysisDynamicBasis::solve4NextTimestep();
    plot_vector(u_prev);
    plot_vector(u_n);
}

void AnalysisDynamicCentralDifferences_Lin::assemble_Load_Vector() {
    assemble_Loads_At(t - dt, f);
    add_Prescribed_Load(f);
}

// The products K u_n, M u_n and M u_prev stay for the energy watch, which
// takes the loads of the level (with those of prescribed motions, and the
// forces a driver has added by now) from f before it becomes the right-hand
// side.
void AnalysisDynamicCentralDifferences_Lin::compute_Effective_RHS() {
    f_level->set_All_Values(0.0);
    f_level->add(1.0, f);
    product(f_int, K, u_n);
    f->add(-1.0, f_int);
    product(m_n, M, u_n);
    f->add(c[2], m_n);
    product(m_prev, M, u_prev);
    f->add(-c[0], m_prev);
    if (damping) {
        product(w, C, u_prev);
        f->add(c[1], w);
    }
    account_Level();
}

void AnalysisDynamicCentralDifferences_Lin::solve() {
    solver->solve_EQ_System(f, u, M_hat);
    judge_Level();
    plot_vector(u);
}

void AnalysisDynamicCentralDifferences_Lin::update_Kinematics() {
    shift_State();
}

void AnalysisDynamicCentralDifferences_Lin::plot_vector(GlobalVectorBasis* vec) {
    rDebug("plot vector:");
    for (int i = 0; i < vec->get_Size(); ++i) rDebug(" %d: %lf", i, vec->get_Value_At(i));
}
