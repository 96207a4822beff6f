#include "control/analysis/dynamic/AnalysisDynamicBasis.h"

#include "control/Domain.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/dof/Dof.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/LogSinks.h"

#include <cmath>

namespace {

const int kNodes = 0, kElements = 1, kDisplacements = 2;

[[noreturn]] void not_Implemented(const char* heading) {
    if (heading) rError("%s", heading);
    rError("Function not implemented yet! Exit!");
    olvex_Fatal_Exit();
}

}  // namespace

AnalysisDynamicBasis::AnalysisDynamicBasis(int id, OutputBasis* output, Domain* analysis_domain,
                                           CompCase* load_case, SolverLinBasis* linear_solver, double start_time,
                                           double end_time, double time_step, bool damping_on, double a1, double a2,
                                           bool run_from_restart, bool write_restart, int frequency,
                                           std::string restart_prefix, int restart_instances)
    : AnalysisBasis(id, output),
      domain(analysis_domain),
      comp_case(load_case),
      solver(linear_solver),
      t0(start_time),
      t_end(end_time),
      dt(time_step),
      damping(damping_on),
      A1(a1),
      A2(a2),
      restart_run(run_from_restart),
      restart_output(write_restart),
      restart_frequency(frequency) {
    if (restart_run || restart_output) restarter.reset(new Restarter(std::move(restart_prefix), restart_instances));
}

AnalysisDynamicBasis::~AnalysisDynamicBasis() = default;

void AnalysisDynamicBasis::check_Time_Data(const char* heading) const {
    if (!(dt >= 1e-6)) {
        rError("%s", heading);
        rError("Timestep size %f zero or nearly zero", dt);
        olvex_Fatal_Exit();
    }
    if (!(t_end - t0 >= 1e-6)) {
        rError("%s", heading);
        rError("Endtime %f less than starttime %f", t_end, t0);
        olvex_Fatal_Exit();
    }
    if (!writer || !domain || !comp_case || !solver) {
        rError("%s", heading);
        rError("Analysis %d needs an output block, a domain, a load case and a linear solver. Exit!", ID);
        olvex_Fatal_Exit();
    }
}

// ---------------------------------------------------------------- status operations

void AnalysisDynamicBasis::set_Status_2_Sys_Mat_Content_Changed() {
    if (status > 2) status = 2;
}

// The highest stage is 4: nothing to lower. Raising a fresh analysis to 4
// would let it step on vectors that do not exist.
void AnalysisDynamicBasis::set_Status_2_RHS_Changed() {
    if (status > 4) status = 4;
}

// ---------------------------------------------------------------- shared steps

void AnalysisDynamicBasis::get_Nodes_And_Elements(std::vector<Node*>& nodes, int& n_nodes,
                                                  std::vector<ElementBasis*>& elements, int& n_elements) {
    get_Nodes_And_Elements_Of(domain, nodes, n_nodes, elements, n_elements);
}

bool AnalysisDynamicBasis::is_Time_Left() const {
    if (std::isnan(t) || std::isnan(t_end)) return false;
    return t_end >= t;
}

void AnalysisDynamicBasis::ass_Node_Load_Patterns(GlobalVectorBasis* pattern) {
    comp_case->ass_Node_Load_Patterns(pattern);
}

void AnalysisDynamicBasis::write_Initial_Configuration() {
    if (!write_Configuration(domain, kNodes, kElements, 0, writer)) write_Mesh_Lists(domain);
    // Writing the mesh again later does not invalidate a defined system.
    if (status < 1) status = 1;
}

void AnalysisDynamicBasis::run_Steps(bool with_initial_load) {
    write_Initial_Configuration();
    define_EquationSystem();
    compute_GlobalMatrices();
    set_Initial_Conditions();
    if (with_initial_load) check_initalLoad();
    perform_Time_Step_Loop();
}

void AnalysisDynamicBasis::perform_Time_Step_Loop() {
    t = t0;
    while (is_Time_Left()) solve4NextTimestep();
}

void AnalysisDynamicBasis::solve4NextTimestep() {
    if (status < 4) set_Initial_Conditions();
    t += dt;
    step += 1;
    rInfo("Step: %d, Time: %f", step, t);
    rInfo("---------");
    assemble_Load_Vector();
    compute_Effective_RHS();
    solve();
    update_Kinematics();
    write_Time_Step_Results();
}

std::vector<GlobalVectorBasis*> AnalysisDynamicBasis::restart_State() { return {u, v, a}; }

void AnalysisDynamicBasis::write_Time_Step_Results() {
    write_Dof_Results(step, domain->get_Nodes(), *u, kDisplacements, "Displacement", "Load Case", writer);
    if (restart_output && restarter && restart_frequency > 0 && step % restart_frequency == 0)
        restarter->writeVectorsToFile(t, {"u", "v", "a"}, restart_State());
}

void AnalysisDynamicBasis::write_Results_And_Restart() {
    write_Dof_Results(step, domain->get_Nodes(), *u, kDisplacements, "Displacement", "Load Case", writer);
    if (restart_output && restarter) restarter->writeVectorsToFile(t, {"u", "v", "a"}, restart_State());
}

void AnalysisDynamicBasis::read_Restart_State() {
    if (!restart_run || !restarter) return;
    restarter->readVectorFromFile(t0, "u", u_n);
    restarter->readVectorFromFile(t0, "v", v_n);
    restarter->readVectorFromFile(t0, "a", a_n);
}

void AnalysisDynamicBasis::commit_Plastic_State() {
    update_Plastic_History(step, domain->get_Elements(), 0, "", writer);
}

void AnalysisDynamicBasis::number_Equations() {
    const std::vector<Node*>& nodes = domain->get_Nodes();
    reset_Equation_Numbers(comp_case, nodes);
    solver->reorder_Bandwith(nodes, domain->get_Elements());
    solver->count_Equations(domain);
}

GlobalSparseMatrixBasis* AnalysisDynamicBasis::new_Matrix() {
    GlobalSparseMatrixBasis* m = solver->create_GlobalSparseMatrix(domain);
    own(m);
    return m;
}

void AnalysisDynamicBasis::own(GlobalMatrixBasis* matrix) { owned_matrices.emplace_back(matrix); }

GlobalVectorBasis* AnalysisDynamicBasis::new_Vector() {
    GlobalVectorBasis* vec = solver->create_Vector_Of_Size(solver->get_Num_Equations());
    owned_vectors.emplace_back(vec);
    return vec;
}

void AnalysisDynamicBasis::assemble_Loads_At(double time, GlobalVectorBasis* vec) {
    vec->set_All_Values(0.0);
    comp_case->set_Time(time);
    comp_case->calc_And_Ass_Loads(vec);
}

void AnalysisDynamicBasis::product(GlobalVectorBasis* y, GlobalMatrixBasis* A, GlobalVectorBasis* x) {
    y->set_All_Values(0.0);
    y->be_Product_Of(*A, *x);
}

void AnalysisDynamicBasis::solve_Keeping(GlobalMatrixBasis* A, GlobalVectorBasis* b, GlobalVectorBasis* x) {
    if (A->is_Factorizable()) {
        auto* sparse = dynamic_cast<GlobalSparseMatrixBasis*>(A);
        if (sparse) {
            std::unique_ptr<GlobalSparseMatrixBasis> copy(sparse->give_Copy(true));
            solver->solve_EQ_System(b, x, copy.get());
            return;
        }
    }
    solver->solve_EQ_System(b, x, A);
}

void AnalysisDynamicBasis::form_Rayleigh_Damping(GlobalMatrixBasis* C, GlobalMatrixBasis* M,
                                                 GlobalMatrixBasis* K) const {
    C->set_All_Values(0.0);
    C->add(A1, M);
    C->add(A2, K);
    C->finalize();
}

// ---------------------------------------------------------------- operations some integrators lack

void AnalysisDynamicBasis::perform_Solution_Step() { not_Implemented(nullptr); }
void AnalysisDynamicBasis::perform_Result_Update_Step() { not_Implemented(nullptr); }

double AnalysisDynamicBasis::calc_Strain_Energy() {
    not_Implemented("Error in AnalysisDynamicBasis::calc_Strain_Energy:");
}

AnalysisDynamicBasis* AnalysisDynamicBasis::give_Copy() { not_Implemented("Error in AnalysisDynamicBasis::give_Copy:"); }

void AnalysisDynamicBasis::set_analysis_data(GlobalMatrixBasis*, GlobalMatrixBasis*, GlobalMatrixBasis*) {
    not_Implemented("Error in AnalysisDynamicBasis::set_analysis_data:");
}

int AnalysisDynamicBasis::getNumNewtonSteps() { not_Implemented("Error in AnalysisDynamicBasis::getNumNewtonSteps:"); }
