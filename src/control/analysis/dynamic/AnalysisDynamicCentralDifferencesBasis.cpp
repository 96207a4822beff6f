#include "control/analysis/dynamic/AnalysisDynamicCentralDifferencesBasis.h"

#include "fem_kernel/bound_con/CompCase.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"

AnalysisDynamicCentralDifferencesBasis::AnalysisDynamicCentralDifferencesBasis(
    int id, OutputBasis* output, Domain* domain_, CompCase* comp_case_, SolverLinBasis* solver_, double start_time,
    double end_time, double time_step, bool damping_, double A1_, double A2_, bool restart_run_,
    bool restart_output_, int restart_frequency_, std::string restart_prefix, int restart_instances,
    const char* label, const char* matrices)
    : AnalysisDynamicBasis(id, output, domain_, comp_case_, solver_, start_time, end_time, time_step, damping_, A1_,
                           A2_, restart_run_, restart_output_, restart_frequency_, std::move(restart_prefix),
                           restart_instances),
      assembly_label(label),
      assembly_matrices(matrices) {}

void AnalysisDynamicCentralDifferencesBasis::define_EquationSystem() {
    GlobalSparseMatrixBasis* stiffness = new_System_Matrices(M, C);
    K = stiffness;
    M_hat = new_Copy(stiffness);
    status = 2;
}

void AnalysisDynamicCentralDifferencesBasis::compute_GlobalMatrices() {
    if (status < 2) define_EquationSystem();
    c[0] = 1.0 / (dt * dt);
    c[1] = 1.0 / (2.0 * dt);
    c[2] = 2.0 / (dt * dt);
    c[3] = dt * dt / 2.0;
    M_hat->set_All_Values(0.0);
    const double start = assemble_Linear_Matrices(assembly_label, assembly_matrices, K, M, C);
    // The linear form holds prescribed values through K; the nonlinear one
    // (current geometry) feels them in its internal forces.
    if (!current_geometry) build_Prescribed_Load();
    // The damping force C (u - u_prev) / (2 dt) acts on the new displacement
    // through the effective mass.
    fold_Inertia(M_hat, c[0], M, c[1], C);
    finish_Assembly(assembly_label, start, {K, M, M_hat});
}

void AnalysisDynamicCentralDifferencesBasis::set_Initial_Conditions() {
    if (status < 3) compute_GlobalMatrices();
    for (GlobalVectorBasis** vec : {&f, &f_ext, &u_prev, &u_n, &v_n, &a_n, &u, &w}) *vec = new_Vector();
    new_Vectors();
    put_On_Loads(comp_case, domain);
    read_Restart_State();
    if (continues_Restart())
        continue_Previous();
    else
        start_Previous();
    status = 4;
}

// The record of the start time holds the state one step behind it (u_prev,
// v_n, a_n, as written after each step); the displacement at the start time
// follows from the central differences of that level:
// u = u_prev + dt v_n + c3 a_n.
void AnalysisDynamicCentralDifferencesBasis::continue_Previous() {
    u_prev->set_All_Values(0.0);
    u_prev->add(1.0, u_n);
    u_n->add(dt, v_n);
    u_n->add(c[3], a_n);
}

void AnalysisDynamicCentralDifferencesBasis::start_Previous() {
    u_prev->set_All_Values(0.0);
    u_prev->add(1.0, u_n);
    u_prev->add(-dt, v_n);
    u_prev->add(c[3], a_n);
}

void AnalysisDynamicCentralDifferencesBasis::shift_State() {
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
