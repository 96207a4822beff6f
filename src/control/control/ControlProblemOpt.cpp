#include "control/control/ControlProblemOpt.h"

#include "Timing.h"
#include "control/Domain.h"
#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "control/analysis/reduced_order_analysis/EquationNumbering.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <cmath>

ControlProblemOpt::ControlProblemOpt(int id, OutputBasis* output, AnalysisDynamicBasis* dynamic, Optimizer* opt,
                                     bool delay_on, std::vector<double> limits)
    : ControlProblemBasis(id, output, dynamic),
      optimizer(opt),
      obj_limit(limits.size() > 0 ? limits[0] : 0.0),
      update_duration(limits.size() > 1 ? limits[1] : 0.0),
      delay(delay_on) {
    if (!optimizer || limits.size() < 2) {
        rError("Error in ControlProblemOpt::ControlProblemOpt:");
        rError("Control problem %d needs an optimization problem, OBJ_LIMIT and UPD_DUR. Exit!", id);
        olvex_Fatal_Exit();
    }
}

ControlProblemOpt::~ControlProblemOpt() = default;

void ControlProblemOpt::store_Missing_Initial_Coordinates() {
    Node::Vector coords(3), stored;
    for (Node* node : analysis->get_Domain()->get_Nodes()) {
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
    store_Missing_Initial_Coordinates();
    analysis->write_Initial_Configuration();
    analysis->define_EquationSystem();
    analysis->compute_GlobalMatrices();
    analysis->set_Initial_Conditions();
    solve_Problem(t, duration);
    rInfo("AnalysisDynamicNewmark: dynamic linear analysis finished!");
    rInfo(" ");
}

void ControlProblemOpt::control_Step(double& t) {
    control_step += 1;
    t += dt;
    analysis->solve4NextTimestep();
    write_Updated_Displacements();
}

void ControlProblemOpt::solve_Problem(double& t, double& duration) {
    dt = analysis->get_Time_Step();
    const double end_time = analysis->get_End_Time();
    while (end_time > t) {
        control_Step(t);
        rDebug("OptRespFuncStrainEnergy::comp_Value, Computing strain energy!");
        const double energy = analysis->calc_Strain_Energy();
        rDebug("StrainEnergy Value: %f", energy);
        if (!(std::fabs(energy) > obj_limit)) continue;

        const double start = get_clock_seconds();
        // The optimizer's own analyses renumber the shared domain; the
        // dynamic analysis' numbering is restored before it assembles again.
        const std::vector<Node*>& nodes = analysis->get_Domain()->get_Nodes();
        const std::vector<int> numbering = equation_numbering::record(nodes);
        optimizer->perform_1_Opt_Step();
        double reverse = -1.0;
        optimizer->apply_Scaled_Design_Update(reverse);
        optimizer->print_All_Gradients(8, {writer}, "Pure Gradient Objective", "Step");
        if (equation_numbering::record(nodes) != numbering) analysis->renumber_Equations();
        duration = get_elapsed_seconds(start);
        rDebug("Optimization Proceedure Duration: %f", duration);
        if (delay) perform_Delay_Steps(t, duration);
        apply_Design_Update_Steps(t);
    }
}

void ControlProblemOpt::perform_Delay_Steps(double& t, double& duration) {
    const double t_delay = t + duration;
    while (t < t_delay) control_Step(t);
}

void ControlProblemOpt::apply_Design_Update_Steps(double& t) {
    const double t_update = t + update_duration;
    const double factor = dt / update_duration;
    while (t_update > t) {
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
        for (size_t k = 0; k < 3; ++k)
            value[k] = present[k] - (initial.size() > k ? initial(k) : present[k]) + (disp.size() > k ? disp(k) : 0.0);
        writer->write_Node_Output(control_step, node->get_ID(), value, 2, "UpdatedDisplacement", "Step");
    }
    // Every step's records reach the files, also when the run ends later.
    writer->write_Output_Files();
}
