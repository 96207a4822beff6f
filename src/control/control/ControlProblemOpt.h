#ifndef OLVEX_CONTROL_CONTROL_CONTROLPROBLEMOPT_H
#define OLVEX_CONTROL_CONTROL_CONTROLPROBLEMOPT_H

#include "control/control/ControlProblemBasis.h"

#include <memory>
#include <string>
#include <vector>

namespace Opt {
class OptProblemBasis;
}

// An adaptive structure: the dynamic analysis runs step by step from t = 0;
// whenever the strain energy |E| exceeds OBJ_LIMIT, one step of a shape
// optimization changes the design. The change is taken back at once and
// applied again in n equal fractions 1/n over the update duration, n being
// the number of time steps that cover UPD_DUR (dt / UPD_DUR when UPD_DUR is a
// whole multiple of dt), one fraction before each time step (the matrices are
// reassembled on the moved geometry), optionally after a delay of as many
// simulated seconds as the optimization step took in processor seconds. An
// optimization step renumbers the shared domain with its own analyses; the
// dynamic analysis' numbering is restored before it assembles again.
//
// Every step writes "UpdatedDisplacement" per node: present coordinates
// minus the initial ones (node vector INIT_COORD) plus the displacement, so
// the design change is included; the writer is flushed after each step.
class ControlProblemOpt : public ControlProblemBasis {
public:
    // What the control problem needs of an optimization problem.
    class Optimizer {
    public:
        virtual ~Optimizer() = default;
        // One iteration of the optimization algorithm; moves the design.
        virtual void perform_1_Opt_Step() = 0;
        // Moves the design by factor times its last update.
        virtual void apply_Scaled_Design_Update(const double& factor) = 0;
        // Writes the gradients of all response functions to the writers.
        virtual void print_All_Gradients(int data_type, std::vector<OutputBasis*> outputs,
                                         const std::string& result_name, const std::string& label) = 0;
        // Where the optimizer has made more steps than its step limit
        // allows, the block and the limit ("OPT-CTR 1 has made its MAX_STEP
        // = 3 steps (OPT-CONVERGENCE 1)"); "" otherwise.
        virtual std::string exhausted_Steps() const { return ""; }
    };

    // limits: OBJ_LIMIT, UPD_DUR (UPD_DUR > 0; the reader refuses others).
    ControlProblemOpt(int id, OutputBasis* output, AnalysisDynamicBasis* analysis, Optimizer* optimizer, bool delay,
                      std::vector<double> limits);
    // Driven by an optimization problem of the input (an OPT-CTR block).
    ControlProblemOpt(int id, OutputBasis* output, AnalysisDynamicBasis* analysis,
                      Opt::OptProblemBasis* opt_problem, bool delay, std::vector<double> limits);
    ~ControlProblemOpt() override;

    void solve_Yourself() override;
    void solve_Problem(double& t, double& duration);
    void write_Updated_Displacements();
    void perform_Delay_Steps(double& t, double& duration);
    void apply_Design_Update_Steps(double& t);

    // The number of update steps for a duration: ceil(duration / dt), at
    // least 1, with a tolerance for the rounding of the quotient.
    static int update_Step_Count(double update_duration, double dt);

    int get_Control_Step() const { return control_step; }
    double get_Obj_Limit() const { return obj_limit; }
    double get_Update_Duration() const { return update_duration; }
    bool get_Delay() const { return delay; }
    Optimizer* get_Optimizer() const { return optimizer; }

private:
    // One time step of the analysis and its records.
    void control_Step(double& t);
    // The line a fatal end of an optimization step adds where the optimizer
    // has run out of steps: when, and what to raise.
    static std::string exhausted_Steps_Line(const ControlProblemOpt* problem);
    // Stores the present coordinates as INIT_COORD at every domain node that
    // has none, so that every node has a reference for its update.
    void store_Missing_Initial_Coordinates();

    std::unique_ptr<Optimizer> own_optimizer;  // the adapter of an optimization problem
    Optimizer* optimizer;                      // not owned, or own_optimizer
    int control_step = 0;
    double obj_limit;
    double update_duration;
    bool delay;
    double dt = 0.0;
    // The control time of the optimization step under way.
    double step_time = 0.0;
};

#endif
