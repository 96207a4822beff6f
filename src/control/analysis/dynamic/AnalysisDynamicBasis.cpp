/*
 * Runs a dynamic analysis through time and supplies the pieces its integrators share: equation
 * numbering, matrix assembly, load vectors, Newmark arithmetic, Newton iteration, starting states
 * and restart files. run_Steps writes the mesh, defines the equation system, assembles the
 * matrices, sets the initial conditions and then loops over the time steps. A step assembles
 * loads, forms the effective right-hand side, solves, updates the kinematics and writes its
 * results. The member status records how far the setup has come; a step that finds it below 4 sets
 * the initial conditions again. The Newmark helpers read the old state from u_n, v_n and a_n and
 * leave the new one in u, v and a, while elements read displacements from the domain's DOFs, which
 * must be stored first.
 */
#include "control/analysis/dynamic/AnalysisDynamicBasis.h"

#include "Timing.h"
#include "control/Domain.h"
#include "control/analysis/dynamic/ElementPencilBound.h"
#include "control/analysis/dynamic/StableStep.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/ElementLoadBasis.h"
#include "fem_kernel/bound_con/LoadCurveDiscrete.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "math/global_mat_vec/CscForm.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/FatalExitNote.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <cmath>
#include <limits>

namespace {

const int kNodes = 0, kElements = 1, kDisplacements = 2;

const char* const kNotImplemented = "Function not implemented yet! Exit!";

}  // namespace

// Only stores its arguments. Times and pointers are judged later by check_Time_Data, which
// announce_Job calls, so a freshly built object may still hold unusable values.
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
    // One Restarter serves both reading and writing. It stays null when neither is asked for,
    // which is why the restart methods test the pointer along with their flag.
    if (restart_run || restart_output) restarter.reset(new Restarter(std::move(restart_prefix), restart_instances));
}

AnalysisDynamicBasis::~AnalysisDynamicBasis() = default;

// The comparisons are written as "not at least" so that a NaN, for which every ordered comparison
// is false, is refused along with values that are too small.
void AnalysisDynamicBasis::check_Time_Data(const char* heading) const {
    // The floor stays (load curves and restart times match to 1e-6); the
    // second line gives the step in full and the way round it.
    if (!(dt >= 1e-6))
        OLVEX_FAIL_LINES(heading, olvex_log::format("Timestep size %f zero or nearly zero", dt),
                         olvex_log::format("TIMESTEP = %g is below the smallest time step 1e-06 (load curves and "
                                           "restart times are told apart to 1e-06): take milliseconds as the time "
                                           "unit, with the other units consistent with it (e.g. mm, ms, kg, kN: E "
                                           "in kN/mm^2, density in kg/mm^3), so that every time and TIMESTEP is "
                                           "1,000 times larger.",
                                           dt));
    // An end time equal to the start time is refused as well: the interval must be at least 1e-6
    // long.
    if (!(t_end - t0 >= 1e-6))
        OLVEX_FAIL_LINES(heading, olvex_log::format("Endtime %f less than starttime %f", t_end, t0));
    if (!writer || !domain || !comp_case || !solver)
        OLVEX_FAIL_LINES(
            heading, olvex_log::format(
                         "Analysis %d needs an output block, a domain, a load case and a linear solver. Exit!", ID));
}

// ---------------------------------------------------------------- status operations

void AnalysisDynamicBasis::set_Status_2_Sys_Mat_Content_Changed() {
    // finish_Assembly sets status 3 once the matrices are assembled, so going back to 2 withdraws
    // that. A lower status stays as it is, because raising it would claim a stage that was never
    // reached.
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
    // The end time itself still counts as time left, so a step can start there and end beyond it.
    // With t0 = 0, t_end = 1 and dt = 0.5 the steps end at 0.5, 1.0 and 1.5. For steps without an
    // exact binary value, rounding in the summed t decides whether the step from t_end is taken.
    return t_end >= t;
}

void AnalysisDynamicBasis::ass_Node_Load_Patterns(GlobalVectorBasis* pattern) {
    comp_case->ass_Node_Load_Patterns(pattern);
}

void AnalysisDynamicBasis::write_Initial_Configuration() {
    // The mesh lists are written here only when write_Configuration reports that it did not handle
    // the configuration itself.
    if (!write_Configuration(domain, kNodes, kElements, 0, writer)) write_Mesh_Lists(domain);
    // Writing the mesh again later does not invalidate a defined system.
    if (status < 1) status = 1;
}

void AnalysisDynamicBasis::run_Steps(bool with_initial_load) {
    // Before anything of the analysis is written.
    check_Restart_Family();
    // The linear integrators move about the reference geometry.
    if (!current_geometry) note_Stored_Displacements(domain->get_Nodes(), algorithm_Name(), "the reference geometry");
    // The order matters from here on: matrices and vectors take their size from the equation
    // count, and the initial conditions may need the assembled matrices to solve for a starting
    // state.
    write_Initial_Configuration();
    define_EquationSystem();
    compute_GlobalMatrices();
    set_Initial_Conditions();
    if (with_initial_load) check_initalLoad();
    // Clears what an earlier run of the same object collected, so that the warning after the loop
    // speaks of this run only.
    membrane_compression.reset();
    unjudged_Step = 0;
    perform_Time_Step_Loop();
    // An integrator that judges a step with the forces of the next one has no next step after the
    // last, so the pending state is judged here, before the warning sums up.
    judge_Unjudged_State();
    membrane_compression.warn("AnalysisDynamicBasis::run_Steps",
                              olvex_log::format("PC-ANALYSIS %d (%s)", ID, algorithm_Name()));
}

void AnalysisDynamicBasis::perform_Time_Step_Loop() {
    // Only the time goes back to the start here; the step count continues from its present value.
    t = t0;
    while (is_Time_Left()) solve4NextTimestep();
}

void AnalysisDynamicBasis::solve4NextTimestep() {
    take_Equation_System();
    // Status is below 4 when the initial state has not been set yet or when changed matrices have
    // lowered it, as set_Status_2_Sys_Mat_Content_Changed does.
    if (status < 4) set_Initial_Conditions();
    // Time and step number advance before any work is done, so the log, the messages and the
    // result files carry the time at the end of the step.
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

// Adding and later subtracting f_ext restores the load vector up to rounding, provided
// set_External_Loads has not changed f_ext in between.
void AnalysisDynamicBasis::add_External_Loads() { give_Load_Vector()->add(1.0, f_ext); }
void AnalysisDynamicBasis::subtract_External_Loads() { give_Load_Vector()->add(-1.0, f_ext); }
void AnalysisDynamicBasis::set_External_Loads(double value) { f_ext->set_All_Values(value); }

// The order must match the names "u", "v", "a" given to the restart file when these vectors are
// written. An integrator whose state is held elsewhere has to keep that order too.
std::vector<GlobalVectorBasis*> AnalysisDynamicBasis::restart_State() { return {u, v, a}; }

// Both result writers call this first, so a state that fails here ends the run before its
// displacements or restart vectors are written. Integrators that do not work on the current
// geometry leave at once, and their membranes are not judged here either.
void AnalysisDynamicBasis::check_Step_Shapes() {
    if (!current_geometry) return;
    const char* heading = "Error in AnalysisDynamicBasis::solve4NextTimestep:";
    const std::string consequence = olvex_log::format("Time step %d (t = %g) is not written. Exit!", step, t);
    check_Membrane_Shapes(domain->get_Elements(), *u, step == 1, heading, consequence);
    // The residual alone accepts a state that turns an element inside out
    // (a prescribed motion through the body, a director turned in one
    // step): such a state is no deformation of the body. The DOFs hold the
    // step's last iterate, u.
    for (ElementBasis* element : domain->get_Elements()) {
        std::string what;
        if (!element->turned_Inside_Out(what)) continue;
        OLVEX_FAIL_LINES(heading, what,
                         olvex_log::format("The state accepted in time step %d (t = %g) of PC-ANALYSIS %d (%s) is no "
                                           "admissible deformation.",
                                           step, t, ID, algorithm_Name()),
                         consequence);
    }
    // The membranes' stresses are judged whether or not they are written;
    // the loads of a time step set no floor (inertia carries load as well).
    if (judges_With_Next_Forces())
        unjudged_Step = step;
    else
        membrane_compression.judge(domain->get_Elements(), step, 0.0);
}

// Judges under the number of the step that was left pending, not the present one. Zero means
// nothing is pending, so a second call does nothing.
void AnalysisDynamicBasis::judge_Unjudged_State(bool of_Last_Forces) {
    if (unjudged_Step == 0) return;
    membrane_compression.judge(domain->get_Elements(), unjudged_Step, 0.0, of_Last_Forces);
    unjudged_Step = 0;
}

void AnalysisDynamicBasis::write_Time_Step_Results() {
    check_Step_Shapes();
    write_Dof_Results(step, domain->get_Nodes(), *u, kDisplacements, "Displacement", "Load Case", writer, true);
    // The test for a positive frequency comes before the remainder, which would otherwise divide
    // by zero. A frequency of 10 writes restart data at steps 10, 20, 30 and so on.
    if (restart_output && restarter && restart_frequency > 0 && step % restart_frequency == 0) {
        // The family is recorded with the vectors so that check_Restart_Family can refuse a run
        // whose integrator would read them differently.
        restarter->set_Family(restart_Family());
        restarter->writeVectorsToFile(t, {"u", "v", "a"}, restart_State());
    }
}

// Writes the same results as write_Time_Step_Results, but the restart data go out on every call,
// whatever the restart frequency.
void AnalysisDynamicBasis::write_Results_And_Restart() {
    check_Step_Shapes();
    write_Dof_Results(step, domain->get_Nodes(), *u, kDisplacements, "Displacement", "Load Case", writer, true);
    if (!restart_output || !restarter) return;
    restarter->set_Family(restart_Family());
    restarter->writeVectorsToFile(t, {"u", "v", "a"}, restart_State());
}

// Does nothing unless this is a restart run, so it can be called unconditionally. The vectors are
// looked up by the start time t0 and land in the old state u_n, v_n and a_n, from which the first
// new step sets out.
void AnalysisDynamicBasis::read_Restart_State() {
    if (!restart_run || !restarter) return;
    check_Restart_Family();
    restarter->readVectorFromFile(t0, "u", u_n);
    restarter->readVectorFromFile(t0, "v", v_n);
    restarter->readVectorFromFile(t0, "a", a_n);
}

namespace {

// The integrators of a restart family and what their vectors hold.
std::string family_Text(const std::string& family) {
    // The comparison is on the exact text that restart_Family returns and that the files record.
    // Changing such a text in one place only would lead to the fallback line below, and files
    // written earlier would no longer match their own integrator.
    if (family == "central differences")
        return "CENTRALDIFFERENCES_LIN, CENTRALDIFFERENCES_NLN: the state one step behind the time written";
    if (family == "Newmark")
        return "NEWMARK_LIN, NEWMARK_NLN, GENALPHA_LIN, GENALPHA_NLN: u, v and a at the time written";
    return "not known to this program";
}

}  // namespace

void AnalysisDynamicBasis::check_Restart_Family() const {
    if (!restart_run || !restarter) return;
    const std::string own = restart_Family();
    // Two restart files are looked at, numbered 1 and 2, and one of the wrong family is enough to
    // stop the run.
    for (int which : {1, 2}) {
        const std::string written = restarter->recorded_Family(which);
        // A file with no recorded family is let through, since there is nothing to compare.
        if (written.empty() || written == own) continue;
        OLVEX_FAIL_LINES(
            "Error in AnalysisDynamicBasis::read_Restart_State:",
            olvex_log::format("PC-ANALYSIS %d (%s) continues from the restart file %s, which an integrator of the %s "
                              "family wrote (%s); %s is of the %s family (%s), which would read that state wrongly.",
                              ID, algorithm_Name(), restarter->file_Name(which).c_str(), written.c_str(),
                              family_Text(written).c_str(), algorithm_Name(), own.c_str(), family_Text(own).c_str()),
            olvex_log::format("Continue with an integrator of the %s family (RESTARTRUN = 1), or start the %s run "
                              "anew. Exit!",
                              written.c_str(), algorithm_Name()));
    }
}

// Collects the loads that come from prescribed values and prestress. The storage vectors are
// created once and cleared on each call, while prescribed_load and prestress_load point to them
// only if some element contributed; null tells later code to skip the addition. The element forces
// were subtracted, so the stored vectors are added to a right-hand side with factor 1.
void AnalysisDynamicBasis::build_Reference_Loads() {
    if (!prescribed_storage) prescribed_storage = new_Vector();
    prescribed_storage->set_All_Values(0.0);
    const bool any = subtract_Prescribed_Values(domain->get_Elements(), *prescribed_storage);
    prescribed_load = any ? prescribed_storage : nullptr;
    if (!prestress_storage) prestress_storage = new_Vector();
    prestress_storage->set_All_Values(0.0);
    const bool prestressed = subtract_Prestress_Forces(domain->get_Elements(), *prestress_storage);
    prestress_load = prestressed ? prestress_storage : nullptr;
}

void AnalysisDynamicBasis::add_Prescribed_Load(GlobalVectorBasis* vec) const {
    // A vector of another length belongs to a different equation layout, where the entries would
    // not correspond, so nothing is added to it.
    if (prescribed_load && prescribed_load->get_Size() == vec->get_Size()) vec->add(1.0, prescribed_load);
}

void AnalysisDynamicBasis::commit_Plastic_State() {
    update_Plastic_History(step, domain->get_Elements(), 0, "", writer);
}

// Fixes the equation numbers and must run before matrices and vectors are created. Boundary
// conditions reset the numbers first, the solver then reorders them, and the count comes last;
// new_Vector reads that count through get_Num_Equations.
void AnalysisDynamicBasis::number_Equations() {
    domain->refuse_Mixed_Shell_Orientation("AnalysisDynamicBasis::number_Equations");
    warn_Prestress_Only(domain->get_Elements(), "DYNAMIC", !current_geometry);
    const std::vector<Node*>& nodes = domain->get_Nodes();
    reset_Equation_Numbers(comp_case, nodes);
    solver->reorder_Bandwith(nodes, domain->get_Elements());
    solver->count_Equations(domain, result_Source());
}

// The analysis keeps ownership, so callers use the pointer but never delete it. A repeated call
// adds another matrix and does not replace the earlier one.
GlobalSparseMatrixBasis* AnalysisDynamicBasis::new_Matrix() {
    GlobalSparseMatrixBasis* m = solver->create_GlobalSparseMatrix(domain);
    own(m);
    return m;
}

void AnalysisDynamicBasis::own(GlobalMatrixBasis* matrix) { owned_matrices.emplace_back(matrix); }

// Uses the equation count at the time of the call; vectors made before a renumbering keep their
// old length.
GlobalVectorBasis* AnalysisDynamicBasis::new_Vector() { return new_Vector(solver->get_Num_Equations()); }

GlobalVectorBasis* AnalysisDynamicBasis::new_Vector(int size) {
    GlobalVectorBasis* vec = solver->create_Vector_Of_Size(size);
    owned_vectors.emplace_back(vec);
    return vec;
}

// Supplies the extra line of the FatalExitNote that assemble_Loads_At sets. It searches the curves
// of the node and element loads for one whose time range does not contain the requested time and
// describes the first it finds; an empty string means the curves give no explanation.
std::string AnalysisDynamicBasis::curve_Time_Line(const LoadTime* at) {
    const AnalysisDynamicBasis* self = at->analysis;
    std::vector<const LoadCurveBasis*> curves;
    for (const NodeLoad* load : self->comp_case->get_Node_Loads()) curves.push_back(load->get_Load_Curve());
    for (const ElementLoadBasis* load : self->comp_case->get_Element_Loads()) curves.push_back(load->get_Load_Curve());
    for (const LoadCurveBasis* curve : curves) {
        const auto* discrete = dynamic_cast<const LoadCurveDiscrete*>(curve);
        // The cast yields null for other kinds of curve and for a load without a curve, so these
        // are skipped together with discrete curves that have no points.
        if (!discrete || discrete->get_Times().empty()) continue;
        const double first = discrete->get_Times().front(), last = discrete->get_Times().back();
        // For a curve from 0 to 1, a load time of 1.001 lies outside and is reported, while 0 and
        // 1 themselves lie inside.
        if (!(at->time < first || at->time > last)) continue;
        std::string analysis = input_names::name_Of(self, "PC-ANALYSIS", self->get_ID());
        if (analysis.empty()) analysis = "PC-ANALYSIS " + std::to_string(self->get_ID());
        std::string name = input_names::name_Of(curve, "LD-CURVE", curve->get_ID());
        if (name.empty()) name = "LD-CURVE " + std::to_string(curve->get_ID());
        return olvex_log::format("%s, integrated by %s, reads its loads at time %g, but their %s runs from time %g "
                                 "to %g only: "
                                 "the curves of its loads must cover its times from STARTTIME = %g to ENDTIME = "
                                 "%g! Exit!",
                                 analysis.c_str(), self->algorithm_Name(), at->time, name.c_str(), first, last,
                                 self->t0, self->t_end);
    }
    return "";
}

// Replaces the content of vec by the loads at the given time; whatever the caller had collected in
// it is lost.
void AnalysisDynamicBasis::assemble_Loads_At(double time, GlobalVectorBasis* vec) {
    vec->set_All_Values(0.0);
    const LoadTime at{this, time};
    // The note keeps the address of the local above it, so that local must be declared first:
    // locals are destroyed in reverse order, and the note goes before the data it points to.
    const FatalExitNote note(&curve_Time_Line, &at);
    // The time has to be set before the loads are computed, since the load case evaluates them at
    // the time it holds.
    comp_case->set_Time(time);
    // A linear integrator takes its loads on the reference geometry, as
    // linear statics does: a pressure does not follow the surface it moved.
    // A nonlinear integrator takes the heat of a solid in its strain.
    comp_case->calc_And_Ass_Loads(vec, loads_On_Reference(), !loads_On_Reference());
    if (loads_On_Reference() && prestress_load && prestress_load->get_Size() == vec->get_Size())
        vec->add(1.0, prestress_load);
}

// Overwrites y with A times x. The two vectors must be different objects, because y is cleared
// before x is read.
void AnalysisDynamicBasis::product(GlobalVectorBasis* y, GlobalMatrixBasis* A, GlobalVectorBasis* x) {
    y->set_All_Values(0.0);
    y->be_Product_Of(*A, *x);
}

// Solves while leaving A usable. A factorization may overwrite the matrix it works on, so a
// factorizable sparse matrix is copied with its values and the copy is handed to the solver.
// linear_Static_Start depends on this: it multiplies K by the solution right after solving with K.
// The price is the memory and time of one copy per call.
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
    // C becomes A1 times M plus A2 times K. With A1 = 0.1 and A2 = 0.01, entries 2 in M and 300 in
    // K give 0.2 + 3 = 3.2. Both matrices must be fully assembled by then, and K must not yet
    // contain inertia terms.
    C->set_All_Values(0.0);
    C->add(A1, M);
    C->add(A2, K);
    C->finalize();
}

// ---------------------------------------------------------------- operations some integrators lack

void AnalysisDynamicBasis::perform_Solution_Step() {
    OLVEX_FAIL_LINES("Error in AnalysisDynamicBasis::perform_Solution_Step:", kNotImplemented);
}
void AnalysisDynamicBasis::perform_Result_Update_Step() {
    OLVEX_FAIL_LINES("Error in AnalysisDynamicBasis::perform_Result_Update_Step:", kNotImplemented);
}

// No value is returned because the failure macro ends the program; the same holds for the other
// functions here that declare a result.
double AnalysisDynamicBasis::calc_Strain_Energy() {
    OLVEX_FAIL_LINES("Error in AnalysisDynamicBasis::calc_Strain_Energy:", kNotImplemented);
}

AnalysisDynamicBasis* AnalysisDynamicBasis::give_Copy() {
    OLVEX_FAIL_LINES("Error in AnalysisDynamicBasis::give_Copy:", kNotImplemented);
}

void AnalysisDynamicBasis::set_analysis_data(GlobalMatrixBasis*, GlobalMatrixBasis*, GlobalMatrixBasis*) {
    OLVEX_FAIL_LINES("Error in AnalysisDynamicBasis::set_analysis_data:", kNotImplemented);
}

int AnalysisDynamicBasis::getNumNewtonSteps() {
    OLVEX_FAIL_LINES("Error in AnalysisDynamicBasis::getNumNewtonSteps:", kNotImplemented);
}

// Finds the static displacements at the start time by Newton iteration in 15 equal load
// increments. Without f_start the load grows from zero and u_n starts at zero. With f_start it
// moves from f_start to f_load while u_n keeps its given values: at increment 3 the share is 0.2,
// and the target is 0.8 f_start + 0.2 f_load. K, R and du are work space and are overwritten; u_n
// returns the result. Reaching max_iter only logs a warning and goes on.
void nonlinear_Initial_Displacement(Domain* domain, SolverLinBasis* solver, GlobalMatrixBasis* K,
                                    GlobalVectorBasis* R, GlobalVectorBasis* f_load, GlobalVectorBasis* du,
                                    GlobalVectorBasis* u_n, int max_iter, double tol,
                                    GlobalVectorBasis* f_start) {
    rInfo("External load at starttime specified - perform geometric nonlinear solution for initial displacement");
    if (f_start)
        rInfo("  (from the displacements the earlier analysis left, its loads led to those at the start time)");
    else
        u_n->set_All_Values(0.0);
    const int increments = 15;
    for (int i = 1; i <= increments; ++i) {
        const double share = static_cast<double>(i) / increments;
        // Scaled in place and undone at the end of the increment. At increment 3 the factor is
        // 3/15 = 0.2 and the later one 15/3 = 5, so f_load leaves the function unchanged up to
        // rounding.
        if (!f_start) f_load->scale_With(share);
        double res = 1.0;
        int k = 0;
        // At least one iteration per increment, whatever tol.
        while (k < max_iter && (k == 0 || res > tol)) {
            ++k;
            K->set_All_Values(0.0);
            R->set_All_Values(0.0);
            du->set_All_Values(0.0);
            if (f_start) {
                // The external loads enter with a negative sign, and the elements then add their
                // internal forces, so R first holds internal minus external forces.
                R->add(-share, f_load);
                R->add(share - 1.0, f_start);
            } else {
                R->add(-1.0, f_load);
            }
            // The heat an element carries in its strain follows the load
            // factor of the displacements it reads, as the forces do.
            domain->store_Dof_Results(*u_n, DISP, f_start ? 1.0 : share);
            for (ElementBasis* element : domain->get_Elements()) element->calc_And_Ass_Geo_Nln_Stiff(*K, *R);
            K->finalize();
            // Turns R into external minus internal forces, the right-hand side for which du can
            // simply be added to u_n.
            R->scale_With(-1.0);
            {
                const SolverLinBasis::IterationSolves corrections(solver,
                                                                  SolverLinBasis::iterate_Text("load increment", i, k));
                solver->solve_EQ_System(R, du, K);
            }
            u_n->add(1.0, du);
            // This is the residual of the displacements before the correction just added, so
            // convergence is noticed one iteration after it was reached.
            res = R->comp_Norm_2();
            rInfo("  %3i   |  %14.6e", k, res);
            if (k == max_iter) rInfo("Warning: Max number of Number of Newton iterations reached - go to next step");
        }
        if (!f_start) f_load->scale_With(static_cast<double>(increments) / i);
    }
}

// ---------------------------------------------------------------- pieces shared by the integrators

void AnalysisDynamicBasis::announce_Job(const char* job, const char* heading) const {
    rInfo("Masterjob: %s", job);
    rInfo("---------");
    rInfo(" ");
    check_Time_Data(heading);
}

void AnalysisDynamicBasis::check_Beta(const char* heading, double beta) {
    // Newmark's constants divide by beta, so zero and tiny values are refused here, and a NaN with
    // them.
    if (!(beta >= 1e-6)) OLVEX_FAIL_LINES(heading, olvex_log::format("Algorithm parameter beta nearly zero: %f", beta));
}

void AnalysisDynamicBasis::check_Max_Iterations(const char* heading, int max_iter) {
    if (max_iter < 1)
        OLVEX_FAIL_LINES(
            heading,
            olvex_log::format("Algorithm parameter maxiter_equilibrium: %d has to be greater than zero", max_iter));
}

// Parameters missing at the end of the list read as zero, so an omitted value that must not be
// zero, such as beta, has to be caught by a check afterwards.
double AnalysisDynamicBasis::parameter_At(const std::vector<double>& parameters, size_t i) {
    return i < parameters.size() ? parameters[i] : 0.0;
}

void AnalysisDynamicBasis::run_Analysis(const char* name, const char* kind, bool with_initial_load) {
    rInfo("%s: starting dynamic %s analysis.", name, kind);
    rInfo(" ");
    run_Steps(with_initial_load);
    rInfo("%s: dynamic %s analysis finished!", name, kind);
    rInfo(" ");
}

// Numbers the equations, then creates the stiffness matrix and gives M and C its layout, so that
// they can be added entry by entry. C is null without damping; code that touches it has to test
// the damping flag first, as fold_Inertia does.
GlobalSparseMatrixBasis* AnalysisDynamicBasis::new_System_Matrices(GlobalMatrixBasis*& M, GlobalMatrixBasis*& C) {
    number_Equations();
    GlobalSparseMatrixBasis* stiffness = new_Matrix();
    M = new_Copy(stiffness);
    C = damping ? new_Copy(stiffness) : nullptr;
    return stiffness;
}

GlobalMatrixBasis* AnalysisDynamicBasis::new_Copy(GlobalSparseMatrixBasis* pattern) {
    // Copies the layout without the values, unlike the copies made for solving, which need both.
    GlobalMatrixBasis* copy = pattern->give_Copy(false);
    own(copy);
    return copy;
}

namespace {

// The element whose linear stiffness an integrator assembles: a material
// that refuses a linear stiffness is named with the analysis that asked.
struct LinearAssembly {
    const AnalysisDynamicBasis* analysis;
    // Null outside the element loop, so that a failure elsewhere is not blamed on an element.
    ElementBasis* element;
};

std::string nonlinear_Material_Line(const LinearAssembly* at) {
    if (!at->element) return "";
    MaterialBasis* material = at->element->get_Material();
    if (!material || !material->is_Nonlinear()) return "";
    std::string name = input_names::name_Of(material, "EL-MAT", material->get_ID());
    if (name.empty()) name = "EL-MAT " + std::to_string(material->get_ID());
    const std::string type = input_names::type_Of(material);
    // The temporary string that holds the type text lives until this whole expression has been
    // evaluated, so its character pointer is still valid while the message is formatted.
    return olvex_log::format(
        "%s has the material %s%s, which is not linear: PC-ANALYSIS %d (%s) builds its stiffness, mass and damping "
        "matrices from the elements' linear stiffness, and the integrators take linear materials only (such as "
        "LIN_ELAST_ISOTROPIC). Exit!",
        at->element->message_Name().c_str(), name.c_str(), type.empty() ? "" : (", of type " + type).c_str(),
        at->analysis->get_ID(), at->analysis->algorithm_Name());
}

}  // namespace

// Assembles stiffness, mass and, with damping, C. It returns the clock value that finish_Assembly
// needs for the elapsed time. K and M are left unfinalized, so an integrator can still add terms
// in between; it must call finish_Assembly afterwards.
double AnalysisDynamicBasis::assemble_Linear_Matrices(const char* who, const char* which, GlobalMatrixBasis* K,
                                                      GlobalMatrixBasis* M, GlobalMatrixBasis* C) {
    rDebug("%s: starting assembly of global matrices %s (%i DOF).", who, which, K->get_NRows());
    const double start = get_clock_seconds();
    domain->refuse_Invalid_Density("AnalysisDynamicBasis::assemble_Linear_Matrices");
    K->set_All_Values(0.0);
    M->set_All_Values(0.0);
    LinearAssembly at{this, nullptr};
    const FatalExitNote note(&nonlinear_Material_Line, &at);
    for (ElementBasis* element : domain->get_Elements()) {
        // Set before the element is called, so that the note names the right one if its material
        // refuses a linear stiffness.
        at.element = element;
        element->calc_And_Ass_Geo_Lin_Stiff_Mass(*K, *M, 0);
    }
    at.element = nullptr;
    // Comes after the loop because C is built from the complete sums in M and K.
    if (damping) form_Rayleigh_Damping(C, M, K);
    return start;
}

// Closes the assembly and marks the matrices as ready with status 3. Every pointer in the list is
// dereferenced, so C must be left out when there is no damping.
void AnalysisDynamicBasis::finish_Assembly(const char* who, double start,
                                           std::initializer_list<GlobalMatrixBasis*> matrices) {
    for (GlobalMatrixBasis* matrix : matrices) matrix->finalize();
    rDebug("%s: ... done in %f seconds.", who, get_elapsed_seconds(start));
    rDebug(" ");
    status = 3;
}

// Adds cm times M and cc times C to the target. With cm = a[0] and cc = a[1] from
// newmark_Constants, a stiffness matrix becomes Newmark's effective stiffness. Since the target is
// changed in place, a plain K needed later has to be kept separately.
void AnalysisDynamicBasis::fold_Inertia(GlobalMatrixBasis* target, double cm, GlobalMatrixBasis* M, double cc,
                                        GlobalMatrixBasis* C) const {
    target->add(cm, M);
    if (damping) target->add(cc, C);
}

// Fills the eight Newmark factors; beta and dt must not be zero. For beta = 0.25, gamma = 0.5 and
// dt = 0.1 they are 400, 20, 40, 1, 1, 0, 0.05 and 0.05.
void AnalysisDynamicBasis::newmark_Constants(double beta, double gamma, double dt, double a[8]) {
    a[0] = 1.0 / (beta * dt * dt);
    a[1] = gamma / (beta * dt);
    a[2] = 1.0 / (beta * dt);
    a[3] = 1.0 / (2.0 * beta) - 1.0;
    a[4] = gamma / beta - 1.0;
    a[5] = dt / 2.0 * (gamma / beta - 2.0);
    a[6] = dt * (1.0 - gamma);
    a[7] = gamma * dt;
}

// Adds A times (c0 u_n + c1 v_n + c2 a_n) to the target. In Newmark's right-hand side the factors
// are a[0], a[2], a[3] for the mass and a[1], a[4], a[5] for the damping. Both w1 and w2 are
// overwritten and must differ from each other and from the target.
void AnalysisDynamicBasis::add_History(GlobalVectorBasis* target, GlobalMatrixBasis* A, double c0, double c1,
                                       double c2, GlobalVectorBasis* w1, GlobalVectorBasis* w2) const {
    w1->set_All_Values(0.0);
    w1->add(c0, u_n);
    w1->add(c1, v_n);
    w1->add(c2, a_n);
    product(w2, A, w1);
    target->add(1.0, w2);
}

// Derives the new acceleration and velocity from the solved u, then makes the new state the old
// one. The acceleration comes first because the velocity uses it. From rest with beta = 0.25,
// gamma = 0.5, dt = 0.1 and u = 0.01, a is 400 * 0.01 = 4 and v is 0.05 * 4 = 0.2.
void AnalysisDynamicBasis::newmark_Update(double a0, double a2, double a3, double a6, double a7) {
    a->set_All_Values(0.0);
    a->add(a0, u);
    a->add(-a0, u_n);
    a->add(-a2, v_n);
    a->add(-a3, a_n);
    v->set_All_Values(0.0);
    v->add(1.0, v_n);
    v->add(a6, a_n);
    v->add(a7, a);
    // Values are copied and the pointers stay as they are. Afterwards u equals u_n, so a second
    // call in the same step would no longer see the step's increment and would give a wrong
    // acceleration.
    for (auto pair : {std::make_pair(u_n, u), std::make_pair(v_n, v), std::make_pair(a_n, a)}) {
        pair.first->set_All_Values(0.0);
        pair.first->add(1.0, pair.second);
    }
}

// Starts the iteration from the displacement that belongs to a zero new acceleration: put into
// newmark_Update, it cancels the terms in v_n and a_n exactly. For beta = 0.25 and dt = 0.1 the
// factor of a_n is 0.0025. Storing it in the DOFs makes the first element assembly of the step use
// it.
void AnalysisDynamicBasis::predict_Displacement(double beta) {
    u->set_All_Values(0.0);
    u->add(1.0, u_n);
    u->add(dt, v_n);
    u->add(0.5 * dt * dt * (1.0 - 2.0 * beta), a_n);
    domain->store_Dof_Results(*u, DISP);
}

// The element pencils free of supports bound the model's, whatever the
// supports and couplings do to x (elements_Pencil_Bound).
double AnalysisDynamicBasis::element_Omega_Bound() const {
    // The pencil bound is on omega squared, hence the root. Without a finite bound the result is
    // infinity, which check_Conditional_Step allows for in its message.
    const double highest = elements_Pencil_Bound(domain->get_Elements());
    return std::isfinite(highest) ? std::sqrt(highest) : std::numeric_limits<double>::infinity();
}

bool AnalysisDynamicBasis::start_Load_Acts(GlobalVectorBasis* loads) {
    // An exact test without tolerance: any nonzero load entry, however small, counts as a load.
    return loads->comp_Norm_Max() > 0.0;
}

// Nonlinear integrators take the heat of such elements in the strain and not in the load vector,
// so start_Load_Acts alone would miss it. Both conditions are needed: the element handles heat
// this way and has a temperature load.
bool AnalysisDynamicBasis::heat_At_Start() const {
    for (ElementBasis* element : domain->get_Elements())
        if (element->heat_In_Nonlinear_Strain() && !element->get_Loads_Temperature().empty()) return true;
    return false;
}

// Expects the start loads in f and the plain stiffness in K. It solves for the static
// displacement, forms the remaining force f - K u_n and obtains the acceleration from the mass
// matrix. On return f holds this remainder and no longer the loads; v_n is not touched.
void AnalysisDynamicBasis::linear_Static_Start(GlobalMatrixBasis* K, GlobalMatrixBasis* M, GlobalVectorBasis* w) {
    u_n->set_All_Values(0.0);
    solve_Keeping(K, f, u_n);
    product(w, K, u_n);
    f->add(-1.0, w);
    a_n->set_All_Values(0.0);
    solve_Mass(M, f, a_n);
}

void AnalysisDynamicBasis::solve_Mass(GlobalMatrixBasis* M, GlobalVectorBasis* rhs, GlobalVectorBasis* x) {
    std::unique_ptr<GlobalSparseMatrixCscSym> held;
    // M may have to be converted to this storage form, in which case held owns the converted
    // matrix. If no such form is available, csc is null, no massless DOFs are looked for and the
    // plain solve is used.
    const GlobalSparseMatrixCscSym* csc = as_Csc(M, held);
    auto* sparse = dynamic_cast<GlobalSparseMatrixBasis*>(M);
    const std::vector<int> massless = csc ? equations_Without_Mass(*csc) : std::vector<int>();
    std::vector<double> diagonal;
    diagonal.reserve(massless.size());
    for (int j : massless) diagonal.push_back(diagonal_Entry(*csc, j));
    // The diagonal values are already copied, and csc is not read again, so a converted matrix can
    // be released before the solver needs memory.
    held.reset();
    if (massless.empty() || !sparse) {
        solve_Keeping(M, rhs, x);
        return;
    }
    // M with a unit diagonal at the DOFs without mass and a zero right-hand
    // side there: block diagonal, the DOFs with mass solved as they are. M
    // is positive semidefinite, so the rows of those DOFs are zero, and the
    // unit is added to the diagonal entry every storage holds (no storage
    // need set an entry).
    std::unique_ptr<GlobalSparseMatrixBasis> mass(sparse->give_Copy(true));
    for (size_t k = 0; k < massless.size(); ++k) {
        const int j = massless[k];
        // Matrix entries are addressed from 1 here and vector entries from 0: equation j = 4 means
        // matrix entry (5, 5) and right-hand side entry 4. Adding 1 minus the present value makes
        // the diagonal one even if it holds a small remnant of rounding.
        mass->add_Value_At(j + 1, j + 1, 1.0 - diagonal[k]);
        // This changes the caller's vector, so rhs must not be reused as the original load.
        rhs->set_Value_At(j, 0.0);
    }
    mass->finalize();
    solver->solve_EQ_System(rhs, x, mass.get());
}

std::string AnalysisDynamicBasis::newmark_Rule(double beta, double gamma) {
    return olvex_log::format("Newmark's rule with BETA = %g and GAMMA = %g", beta, gamma);
}

std::string AnalysisDynamicBasis::gen_Alpha_Rule(double beta, double gamma, double alpha_m, double alpha_f) {
    return olvex_log::format("the generalized-alpha rule with BETA = %g, GAMMA = %g, ALPHA_M = %g and ALPHA_F = %g",
                             beta, gamma, alpha_m, alpha_f);
}

// Refuses a time step above the stability limit. critical is the largest stable omega times dt:
// infinity needs no check, and zero or less means no step is stable. For BETA = 1/6 and GAMMA =
// 1/2 it is (1/4 - 1/6)^(-1/2) = 3.464, so dt = 0.001 allows frequencies up to about 3464. K has
// to be the plain stiffness, before inertia is folded in; the damping matrix plays no part.
void AnalysisDynamicBasis::check_Conditional_Step(const char* where, const std::string& rule, double beta, double gamma,
                                                  double alpha_m, double alpha_f, GlobalMatrixBasis* K,
                                                  GlobalMatrixBasis* M) {
    const double critical = critical_Omega_Dt(beta, gamma, alpha_m, alpha_f);
    if (std::isinf(critical)) return;
    const std::string analysis = olvex_log::format("PC-ANALYSIS %d (%s)", ID, algorithm_Name());
    // The parameters stable at every step (the amplification's radius at
    // most 1 for every omega dt, checked over the parameters on a grid).
    const bool gen_alpha = std::string(algorithm_Name()).rfind("GENALPHA", 0) == 0;
    const std::string every_step =
        gen_alpha ? "ALPHA_M < 1/2, ALPHA_F <= 1/2, GAMMA >= 1/2, GAMMA >= 1/2 - ALPHA_M + ALPHA_F and BETA >= "
                    "GAMMA/2 (e.g. BETA = 0.25, GAMMA = 0.5, ALPHA_M = ALPHA_F = 0), stable at every step. Exit!"
                  : "GAMMA >= 1/2 and BETA >= GAMMA/2 (e.g. BETA = 0.25, GAMMA = 0.5), stable at every step. Exit!";
    if (!(critical > 0.0))
        OLVEX_FAIL_LINES(olvex_log::heading(where),
                         olvex_log::format("%s: %s is unstable at every step, TIMESTEP = %g included: %s.",
                                           analysis.c_str(), rule.c_str(), dt,
                                           growth_At_Every_Step(beta, gamma, alpha_m, alpha_f).c_str()),
                         "The motion would grow from step to step: choose " + every_step);
    FrequencyCount count(K, M);
    // If the matrices cannot be read for counting, the function returns without a verdict on the
    // step.
    if (!count.readable()) return;
    // At the limit the roots may meet on the unit circle, where the motion
    // grows as well: a step within rounding of it counts as above it.
    const double omega = critical * (1.0 - kLimitRounding) / dt;
    if (count.all_Below(omega)) {
        rInfo(
            "Stable time step of %s: omega_max TIMESTEP <= %g is kept: omega_max is below %g = %g/TIMESTEP "
            "(the inertia of K - omega^2 M with the supports in place).",
            rule.c_str(), critical, omega, critical);
        return;
    }
    // Some eigenvalue lies at or above omega: the step is unstable. The
    // bracket of omega_max and the limit for the message.
    double lower = omega;
    // The limit in the message is critical divided by this upper bound: 2 and 5000 give 0.0004.
    // Without a finite bound the message shows 0.
    const double upper = count.bound_Above(lower, element_Omega_Bound());
    // The closed formula is printed only when both alphas are zero, the case it belongs to.
    const char* const formula = alpha_m == 0.0 && alpha_f == 0.0 ? " = (GAMMA/2 - BETA)^(-1/2)" : "";
    OLVEX_FAIL_LINES(
        olvex_log::heading(where),
        olvex_log::format("%s: TIMESTEP = %g is above the stable limit %g of %s, which is stable only for omega_max "
                          "TIMESTEP < %g%s (omega_max, the highest eigenfrequency with the supports in place, is at "
                          "least %g and at most %g, by the inertia of K - omega^2 M).",
                          analysis.c_str(), dt, std::isfinite(upper) ? critical / upper : 0.0, rule.c_str(), critical,
                          formula, lower, upper),
        "Every step would let the highest modes grow without bound: choose TIMESTEP below the limit, or " +
            every_step);
}

// Brings the model to static equilibrium under the start loads and returns whether it did. A
// restart, or a start with neither loads nor heat, returns false and leaves u_n alone.
// from_stored_state decides whether the loads start from zero or from the stored state's internal
// forces, so start_From_Stored_State has to run first. On success f, f_load and w are cleared for
// the time steps.
bool AnalysisDynamicBasis::nonlinear_Static_Start(GlobalMatrixBasis* K, GlobalVectorBasis* f_load,
                                                  GlobalVectorBasis* du, GlobalVectorBasis* w, int max_iter,
                                                  double tol) {
    if (restart_run) return false;
    f->set_All_Values(0.0);
    assemble_Loads_At(t0, f_load);
    if (!start_Load_Acts(f_load) && !heat_At_Start()) return false;
    // The loads that hold the stored state: its internal forces.
    if (from_stored_state) internal_Forces_At_Old_State(w);
    nonlinear_Initial_Displacement(domain, solver, K, f, f_load, du, u_n, max_iter, tol,
                                   from_stored_state ? w : nullptr);
    // The displacements now balance the start loads, so the motion begins without acceleration.
    a_n->set_All_Values(0.0);
    f->set_All_Values(0.0);
    f_load->set_All_Values(0.0);
    w->set_All_Values(0.0);
    return true;
}

// Elements read displacements from the DOFs, so u_n is stored there first; whatever the DOFs held
// before is overwritten.
void AnalysisDynamicBasis::internal_Forces_At_Old_State(GlobalVectorBasis* forces) {
    domain->store_Dof_Results(*u_n, DISP);
    forces->set_All_Values(0.0);
    for (ElementBasis* element : domain->get_Elements()) element->calc_And_Ass_Internal_Forces(*forces);
}

bool AnalysisDynamicBasis::start_From_Stored_State(GlobalMatrixBasis* M, GlobalVectorBasis* loads,
                                                   GlobalVectorBasis* forces) {
    // Cleared before the early returns, so that nonlinear_Static_Start never sees the flag of a
    // previous run.
    from_stored_state = false;
    if (continues_Restart()) return false;
    u_n->set_Dof_Values(domain->get_Nodes(), DISP);
    const double largest = u_n->comp_Norm_Max();
    // Also true for a NaN. Without a usable stored displacement u_n is set to zero and the caller
    // has to provide another start.
    if (!(largest > 0.0)) {
        u_n->set_All_Values(0.0);
        return false;
    }
    from_stored_state = true;
    rInfo("PC-ANALYSIS %d (%s) starts at rest from the displacements the earlier analysis left (largest %g).", ID,
          algorithm_Name(), largest);
    v_n->set_All_Values(0.0);
    internal_Forces_At_Old_State(forces);
    assemble_Loads_At(t0, loads);
    // Loads minus internal forces is the unbalanced force at rest; solved with M it gives the
    // starting acceleration. Loads and forces must therefore be separate vectors.
    loads->add(-1.0, forces);
    a_n->set_All_Values(0.0);
    solve_Mass(M, loads, a_n);
    loads->set_All_Values(0.0);
    forces->set_All_Values(0.0);
    return true;
}

// Corrects u until the step's equations balance. The caller's assemble must fill K and R anew from
// the DOFs, with R as external minus internal forces, because du is added as it is. steps returns
// the iterations used; check_Max_Iterations makes sure that at least one is allowed. Running out
// of iterations is no failure: the last iterate is kept.
void AnalysisDynamicBasis::iterate_Newton(bool warn, int max_iter, double tol, int& steps, GlobalMatrixBasis* K,
                                          GlobalVectorBasis* R, GlobalVectorBasis* du,
                                          const std::function<void()>& assemble) {
    steps = 0;
    int k = 0;
    bool converged = false;
    while (!converged && k < max_iter) {
        ++steps;
        ++k;
        assemble();
        {
            const SolverLinBasis::IterationSolves corrections(solver,
                                                              SolverLinBasis::iterate_Text("time step", step, k));
            solver->solve_EQ_System(R, du, K);
        }
        u->add(1.0, du);
        // The next call of assemble reads the displacements from the DOFs, so without this line it
        // would evaluate the old iterate again.
        domain->store_Dof_Results(*u, DISP);
        const double rF = R->comp_Norm_2();
        const double rU = du->comp_Norm_2();
        // Either norm is enough, and both are compared with tol as absolute values, so a suitable
        // tol depends on the units of the model. The force norm belongs to the state before this
        // correction.
        converged = rF <= tol || rU <= tol;
        rInfo(" Iteration | Residuum Forces | Residuum Dispalcements");
        rInfo("  %3i      |  %14.6e         |  %14.6e  ", k, rF, rU);
        if (warn && k == max_iter)
            rInfo("Warning: Max number of Number of Newton iterations reached - go to next timestep");
    }
}
