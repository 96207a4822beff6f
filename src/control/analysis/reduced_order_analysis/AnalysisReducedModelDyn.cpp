#include "control/analysis/reduced_order_analysis/AnalysisReducedModelDyn.h"

#include "control/Domain.h"
#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "control/analysis/reduced_order_analysis/EquationNumbering.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinDirectSkyCrout.h"
#include "output/FatalExitNote.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"

#include <string>

namespace {

// The reduced analysis under way: its matrices are skyline matrices, which
// need the program-wide math space SKYLINE and a skyline solver; without
// either the run ends with lines that name neither the analysis nor the
// field at fault.
struct ReducedRun {
    int analysis_id;
    const AnalysisDynamicBasis* full;
    const ModelOrderReductionBasis* reduction;
};

std::string reduced_Storage_Line(const void* context) {
    const auto& run = *static_cast<const ReducedRun*>(context);
    const std::string analysis = "PC-ANALYSIS " + std::to_string(run.analysis_id) + " : REDUCED_MODEL_DYN";
    if (run.reduction->get_Global_Math_Space_Type() != 1)
        return analysis + " keeps its reduced matrices in skyline storage: it needs GLOBAL_MATH_SPACE = SKYLINE "
                          "in PC-PROBLEM. Exit!";
    SolverLinBasis* solver = run.full->get_Solver();
    if (!solver || dynamic_cast<SolverLinDirectSkyCrout*>(solver)) return "";
    std::string name = input_names::name_Of(solver, "PC-SOLVER", solver->get_ID());
    if (name.empty()) name = "PC-SOLVER " + std::to_string(solver->get_ID());
    const std::string type = input_names::type_Of(solver);
    return analysis + " solves its reduced system with the SOLVER of PC-ANALYSIS " +
           std::to_string(run.full->get_ID()) + ", " + name + (type.empty() ? "" : " of type " + type) +
           ": the reduced skyline matrices need a CROUT_SKYLINE solver. Exit!";
}

}  // namespace

AnalysisReducedModelDyn::AnalysisReducedModelDyn(int id, OutputBasis* output, ModelOrderReductionBasis* scheme,
                                                 AnalysisDynamicBasis* full_analysis)
    : AnalysisReducedModelBasis(id, output, scheme), full(full_analysis) {
    if (!reduction || !full)
        OLVEX_FAIL_LINES("Error in AnalysisReducedModelDyn::AnalysisReducedModelDyn:",
                         olvex_log::format("Analysis %d needs a reduction scheme and a dynamic analysis. Exit!", id));
}

AnalysisReducedModelDyn::~AnalysisReducedModelDyn() = default;

void AnalysisReducedModelDyn::assign(GlobalVectorBasis* target, const ModelOrderReductionBasis::DenseVector& values) {
    for (size_t i = 0; i < values.size(); ++i) target->set_Value_At(static_cast<int>(i), values(i));
}

void AnalysisReducedModelDyn::compute_Basis_In_Full_Numbering() {
    compute_Basis_In_Numbering_Of(full, reduction, "Error in AnalysisReducedModelDyn::solve_Yourself:",
                                  "Analysis " + std::to_string(ID));
}

void AnalysisReducedModelDyn::compute_Basis_In_Numbering_Of(AnalysisDynamicBasis* full,
                                                            ModelOrderReductionBasis* reduction,
                                                            const char* heading, const std::string& user) {
    const std::vector<Node*>& nodes = full->get_Domain()->get_Nodes();
    const std::vector<int> full_numbering = equation_numbering::record(nodes);
    reduction->compute_Reduction_Basis();
    // The eigenvalue analysis numbered the shared domain with its own solver
    // and supports; the full matrices, loads and results use the full ones.
    full->take_Equation_System();
    if (equation_numbering::record(nodes) != full_numbering)
        OLVEX_FAIL_LINES(heading,
                         olvex_log::format(
                             "%s: after reduction scheme %d computed its modes, the equations of analysis %d could "
                             "not be numbered as before; the load cases of both must hold the same DOFs. Exit!",
                             user.c_str(), reduction->get_ID(), full->get_ID()));
    reduction->follow_Equation_Numbering();
    const int equations = full->give_Mass_Matrix() ? full->give_Mass_Matrix()->get_NRows() : -1;
    if (reduction->get_Basis_Size() != equations)
        OLVEX_FAIL_LINES(
            heading, olvex_log::format(
                         "%s: the basis of reduction scheme %d has %d entries, analysis %d has %d equations. Exit!",
                         user.c_str(), reduction->get_ID(), reduction->get_Basis_Size(), full->get_ID(), equations));
}

void AnalysisReducedModelDyn::solve_Yourself() {
    rInfo("AnalysisReducedModelDyn: starting analysis.");
    rInfo(" ");
    reduced.reset(full->give_Copy());

    full->write_Initial_Configuration();
    full->define_EquationSystem();
    full->compute_GlobalMatrices();
    full->set_Initial_Conditions();
    GlobalMatrixBasis* K_eff = full->give_Effective_Stiffness_Matrix();
    GlobalMatrixBasis* M = full->give_Mass_Matrix();
    GlobalMatrixBasis* C = full->give_Damping_Matrix();

    compute_Basis_In_Full_Numbering();

    const ReducedRun run{ID, full, reduction};
    const FatalExitNote note(&reduced_Storage_Line, &run);
    // Projected before any solve could factorize K_eff in place.
    ModelOrderReductionBasis::DenseMatrix dense;
    reduction->reduce_Matrix_With_Modes(K_eff, dense);
    K_r.reset(reduction->convert_2_GlobalMatrix(dense));
    reduction->reduce_Matrix_With_Modes(M, dense);
    M_r.reset(reduction->convert_2_GlobalMatrix(dense));
    reduction->reduce_Matrix_With_Modes(C, dense);
    C_r.reset(reduction->convert_2_GlobalMatrix(dense));
    reduced->set_analysis_data(K_r.get(), M_r.get(), C_r.get());

    // Initial state: q = phi^T M x for displacements, velocities (a restart
    // run may bring them) and accelerations.
    full->check_initalLoad();
    ModelOrderReductionBasis::DenseVector values;
    reduction->reduce_Vector_With_Modes(full->get_Old_Displacement(), values);
    assign(reduced->get_Old_Displacement(), values);
    reduction->reduce_Vector_With_Modes(full->get_Old_Velocity(), values);
    assign(reduced->get_Old_Velocity(), values);
    reduction->reduce_Vector_With_Modes(full->get_Old_Acceleration(), values);
    assign(reduced->get_Old_Acceleration(), values);

    reduction->reduce_Vector_With_Modes_2(full->give_Load_Vector(), values);
    f_r.reset(reduction->convert_2_GlobalVector(values));
    reduced->set_Load_Vector(f_r.get());

    full->set_Time(full->get_Start_Time());
    reduced->set_Time(reduced->get_Start_Time());
    while (full->is_Time_Left()) {
        full->set_Step(full->get_Step() + 1);
        full->set_Time(full->get_Time() + full->get_Time_Step());
        reduced->set_Step(reduced->get_Step() + 1);
        reduced->set_Time(reduced->get_Time() + reduced->get_Time_Step());

        full->assemble_Load_Vector();
        reduction->reduce_Vector_With_Modes_2(full->give_Load_Vector(), values);
        assign(f_r.get(), values);

        reduced->compute_Effective_RHS();
        reduced->perform_Solution_Step();
        reduced->update_Kinematics();
        reduction->expand_Vector_With_Modes(reduced->give_Displacement_Vector(), full->give_Displacement_Vector());
        if (full->writes_Restart()) {
            // The full analysis writes its state as restart vectors: its
            // velocities and accelerations are those of this run, expanded
            // like the displacements, so that a restart continues it.
            reduction->expand_Vector_With_Modes(reduced->get_Velocity(), full->get_Velocity());
            reduction->expand_Vector_With_Modes(reduced->get_Acceleration(), full->get_Acceleration());
        }
        full->write_Time_Step_Results();
    }
    rInfo("AnalysisReducedModelDyn: reduced model dynamic analysis finished!");
    rInfo(" ");
}
