/*
 * Couples a time integration with an optimizer that changes the design between time steps.
 * solve_Yourself sets up the analysis and its start values once, then solve_Problem loops until
 * the end time and tests the strain energy after a step. Time advances only through control_Step,
 * which moves t, the step counter and the analysis together and writes the records. Delay and
 * update steps go through it too and share t by reference, so the main loop sees the time they
 * have used.
 */
#include "control/control/ControlProblemOpt.h"

#include "Timing.h"
#include "control/Domain.h"
#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "control/analysis/reduced_order_analysis/EquationNumbering.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "optimization/OptProblemBasis.h"
#include "output/FatalExitNote.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <cmath>

// The size tests in the initializers keep a short list from being read past its end; the body then
// refuses it, so the zeros put in its place are never used in a run.
ControlProblemOpt::ControlProblemOpt(int id, OutputBasis* output, AnalysisDynamicBasis* dynamic, Optimizer* opt,
                                     bool delay_on, std::vector<double> limits)
    : ControlProblemBasis(id, output, dynamic),
      optimizer(opt),
      obj_limit(limits.size() > 0 ? limits[0] : 0.0),
      update_duration(limits.size() > 1 ? limits[1] : 0.0),
      delay(delay_on) {
    if (!optimizer || limits.size() < 2)
        OLVEX_FAIL_LINES(
            "Error in ControlProblemOpt::ControlProblemOpt:",
            olvex_log::format("Control problem %d needs an optimization problem, OBJ_LIMIT and UPD_DUR. Exit!", id));
}

namespace {

// Drives an optimization problem of the input through its own operations.
class OptProblemOptimizer : public ControlProblemOpt::Optimizer {
public:
    explicit OptProblemOptimizer(Opt::OptProblemBasis* opt_problem) : problem(opt_problem) {}
    void perform_1_Opt_Step() override { problem->perform_1_Opt_Step(); }
    void apply_Scaled_Design_Update(const double& factor) override { problem->apply_Scaled_Design_Update(factor); }
    void print_All_Gradients(int data_type, std::vector<OutputBasis*> outputs, const std::string& result_name,
                             const std::string& label) override {
        problem->print_All_Gradients(data_type, std::move(outputs), result_name, label);
    }
    std::string exhausted_Steps() const override { return problem->exhausted_Steps(); }

private:
    Opt::OptProblemBasis* problem;  // not owned
};

}  // namespace

// A null opt_problem is passed on as a null Optimizer, so the other constructor reports it. The
// cast also makes the argument an Optimizer pointer, which selects that overload.
ControlProblemOpt::ControlProblemOpt(int id, OutputBasis* output, AnalysisDynamicBasis* dynamic,
                                     Opt::OptProblemBasis* opt_problem, bool delay_on, std::vector<double> limits)
    : ControlProblemOpt(id, output, dynamic,
                        opt_problem ? new OptProblemOptimizer(opt_problem) : static_cast<Optimizer*>(nullptr),
                        delay_on, std::move(limits)) {
    // Ownership is taken only once the other constructor is done; calls still go through the raw
    // pointer, which now points to the owned adapter.
    own_optimizer.reset(optimizer);
}

ControlProblemOpt::~ControlProblemOpt() = default;

void ControlProblemOpt::store_Missing_Initial_Coordinates() {
    Node::Vector coords(3), stored;
    for (Node* node : analysis->get_Domain()->get_Nodes()) {
        // A node that already has a reference keeps it; only the others take their present
        // coordinates.
        if (node->get_Node_Vector(INIT_COORD, stored)) continue;
        coords(0) = node->get_X();
        coords(1) = node->get_Y();
        coords(2) = node->get_Z();
        node->set_Node_Vector(INIT_COORD, coords);
    }
}

void ControlProblemOpt::solve_Yourself() {
    double t = 0.0;  // the control time starts at zero whatever the analysis' start time
    double duration = 0.0;
    // This has to come before any optimization step moves a node, or the reference would already
    // contain part of the design change.
    store_Missing_Initial_Coordinates();
    analysis->write_Initial_Configuration();
    analysis->define_EquationSystem();
    analysis->compute_GlobalMatrices();
    analysis->set_Initial_Conditions();
    // From rest, with the acceleration that balances the loads at t = 0.
    analysis->balance_Start_Acceleration();
    solve_Problem(t, duration);
    rInfo("AnalysisDynamicNewmark: dynamic linear analysis finished!");
    rInfo(" ");
}

void ControlProblemOpt::control_Step(double& t) {
    // The counter rises before the records are written, so the first step is written as step 1. dt
    // must have been set by solve_Problem, otherwise t would stand still.
    control_step += 1;
    t += dt;
    analysis->solve4NextTimestep();
    write_Updated_Displacements();
}

void ControlProblemOpt::solve_Problem(double& t, double& duration) {
    dt = analysis->get_Time_Step();
    const double end_time = analysis->get_End_Time();
    // The end is tested before a step, so the last one may pass it: with dt = 0.1 and an end time
    // of 0.25 the steps reach 0.1, 0.2 and 0.3.
    while (end_time > t) {
        control_Step(t);
        rDebug("OptRespFuncStrainEnergy::comp_Value, Computing strain energy!");
        const double energy = analysis->calc_Strain_Energy();
        rDebug("StrainEnergy Value: %f", energy);
        // Written as a negated comparison so that a NaN energy also skips the optimization; an
        // energy equal to the limit does not trigger it either.
        if (!(std::fabs(energy) > obj_limit)) continue;

        const double start = get_clock_seconds();
        // The optimizer's own analyses renumber the shared domain; the
        // dynamic analysis' numbering is restored before it assembles again.
        const std::vector<Node*>& nodes = analysis->get_Domain()->get_Nodes();
        // Taken as a copy before the optimizer runs, to be compared once the analysis has its
        // equation system back.
        const std::vector<int> numbering = equation_numbering::record(nodes);
        step_time = t;
        {
            // The braces limit the note to the optimization step, so a fatal end later in the loop
            // does not carry the line about used-up steps.
            const FatalExitNote note(&exhausted_Steps_Line, this);
            optimizer->perform_1_Opt_Step();
        }
        // The step has moved the design by its whole update. A factor of -1 takes that back, so
        // the dynamics go on from the old geometry until the fractions are applied.
        double reverse = -1.0;
        optimizer->apply_Scaled_Design_Update(reverse);
        optimizer->print_All_Gradients(8, {writer}, "Pure Gradient Objective", "Step");
        analysis->take_Equation_System();
        // The state of the integrator is laid out by equation number; with another numbering its
        // values would belong to other DOFs, so the run ends here.
        if (equation_numbering::record(nodes) != numbering)
            OLVEX_FAIL_LINES(
                "Error in ControlProblemOpt::solve_Problem:",
                olvex_log::format(
                    "Control problem %d: after an optimization step the equations of analysis %d could not be "
                    "numbered as before; the load cases of both must hold the same DOFs. Exit!",
                    ID, analysis->get_ID()));
        // The measured time covers the optimization step, its reversal, the gradient output and
        // the renumbering, and it sets the length of the delay.
        duration = get_elapsed_seconds(start);
        rDebug("Optimization Proceedure Duration: %f", duration);
        // The delay steps still run on the old design. Neither they nor the update steps test the
        // energy; the next test follows the next step of the main loop.
        if (delay) perform_Delay_Steps(t, duration);
        apply_Design_Update_Steps(t);
    }
}

// Static with the problem as argument, so that its address can be handed to the note together with
// this. An empty result means the step limit was not the cause.
std::string ControlProblemOpt::exhausted_Steps_Line(const ControlProblemOpt* problem) {
    const std::string exhausted = problem->optimizer->exhausted_Steps();
    if (exhausted.empty()) return "";
    return olvex_log::format(
        "PC-CONTROLPROBLEM %d: %s before the dynamics of PC-ANALYSIS %d ended: at time %g of %g its strain energy "
        "exceeded OBJ_LIMIT = %g once more and called for a further optimization step. Raise MAX_STEP to the "
        "number of optimization steps the control needs over the whole time, or OBJ_LIMIT.",
        problem->ID, exhausted.c_str(), problem->analysis->get_ID(), problem->step_time,
        problem->analysis->get_End_Time(), problem->obj_limit);
}

void ControlProblemOpt::perform_Delay_Steps(double& t, double& duration) {
    // Fixed before the loop because t moves inside it. From t = 1.0 with a duration of 0.12 and dt
    // = 0.05 three steps are made, up to 1.15.
    const double t_delay = t + duration;
    while (t < t_delay) control_Step(t);
}

// The update takes the steps of dt that cover UPD_DUR, counted rather than
// found by comparing sums of t: summed times drift (0.15 + 3 x 0.05 falls
// short of 0.15 + 0.15), and one step too many would apply the change one
// fraction too often. The fractions add up to one whole change.
int ControlProblemOpt::update_Step_Count(double update_duration, double dt) {
    const double ratio = update_duration / dt;
    // The tolerance is relative: a quotient of 3.0000000000000004 loses about 3e-9 and gives 3,
    // while 2.4 still rounds up to 3.
    const int steps = static_cast<int>(std::ceil(ratio - 1e-9 * ratio));
    // At least one step keeps the factor 1 / steps finite and makes sure the change is applied.
    return steps < 1 ? 1 : steps;
}

void ControlProblemOpt::apply_Design_Update_Steps(double& t) {
    const int steps = update_Step_Count(update_duration, dt);
    const double factor = 1.0 / steps;
    for (int k = 0; k < steps; ++k) {
        // The order matters: the geometry moves, the matrices are marked as outdated, and only
        // then does the time step assemble and solve. For an update duration of 0.15 and dt = 0.05
        // this happens three times with a factor of 1/3.
        optimizer->apply_Scaled_Design_Update(factor);
        analysis->set_Status_2_Sys_Mat_Content_Changed();
        control_Step(t);
    }
}

void ControlProblemOpt::write_Updated_Displacements() {
    const std::vector<int> disp_types = {DISP_X, DISP_Y, DISP_Z};
    Node::Vector initial, disp;
    for (Node* node : analysis->get_Domain()->get_Nodes()) {
        node->get_Node_Vector(INIT_COORD, initial);
        node->get_Dof_Results(DISP, disp_types, disp);
        const double present[3] = {node->get_X(), node->get_Y(), node->get_Z()};
        std::vector<double> value(3);
        // A node moved by the design from x = 1.0 to 1.2 with a displacement of 0.05 gets 0.25. A
        // missing component of the reference counts as no design change, a missing displacement as
        // zero.
        for (size_t k = 0; k < 3; ++k)
            value[k] = present[k] - (initial.size() > k ? initial(k) : present[k]) + (disp.size() > k ? disp(k) : 0.0);
        writer->write_Node_Output(control_step, node->get_ID(), value, 2, "UpdatedDisplacement", "Step");
    }
    // Every step's records reach the files, also when the run ends later.
    writer->write_Output_Files();
}
