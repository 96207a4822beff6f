/*
 * Builds the matrices of a reduced state-space model and writes them to text files.
 * prepare_State_Space assembles the full-size actuator, sensor and load vectors, the reduction
 * then gets its basis, build_State_Space_Matrices projects matrices and vectors onto it, and
 * write_State_Space_Matrices exports the result. The steps depend on each other in this order and
 * hand over their results through the members. No time integration takes place; the analysis only
 * supplies its equation system and matrices.
 */
#include "control/control/ControlProblemStateSpace.h"

#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "control/analysis/reduced_order_analysis/AnalysisReducedModelDyn.h"
#include "control/analysis/reduced_order_analysis/ModelOrderReductionBasis.h"
#include "fem_kernel/bound_con/ActuatorBasis.h"
#include "fem_kernel/bound_con/SensorBasis.h"
#include "math/MathTools.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/operation.hpp>

#include <string>

namespace {
const char* const kA = "A_mtx.dat";
const char* const kB = "B_mtx.dat";
const char* const kC = "C_mtx.dat";
const char* const kE = "E_mtx.dat";
const char* const kHeader = " \n";
}  // namespace

ControlProblemStateSpace::ControlProblemStateSpace(int id, OutputBasis* output, AnalysisDynamicBasis* dynamic,
                                                   ModelOrderReductionBasis* scheme,
                                                   std::vector<ActuatorBasis*> actuator_list,
                                                   std::vector<SensorBasis*> sensor_list)
    : ControlProblemBasis(id, output, dynamic),
      reduction(scheme),
      actuators(std::move(actuator_list)),
      sensors(std::move(sensor_list)),
      buffer(10) {
    // Only the reduction is required here; empty actuator or sensor lists are accepted and give B
    // or C no columns.
    if (!reduction)
        OLVEX_FAIL_LINES("Error in ControlProblemStateSpace::ControlProblemStateSpace:",
                         olvex_log::format("Control problem %d needs a model order reduction. Exit!", id));
}

ControlProblemStateSpace::~ControlProblemStateSpace() = default;

void ControlProblemStateSpace::solve_Yourself() {
    prepare_State_Space();
    // The full vectors are already laid out in the equations of the analysis, so the basis has to
    // use the same numbering; otherwise the projections would mix up DOFs.
    AnalysisReducedModelDyn::compute_Basis_In_Numbering_Of(analysis, reduction,
                                                           "Error in ControlProblemStateSpace::solve_Yourself:",
                                                           "Control problem " + std::to_string(ID));
    build_State_Space_Matrices();
    write_State_Space_Matrices();
    rInfo("ControlProblemStateSpace: control problem finished!");
    rInfo(" ");
}

GlobalVectorBasis* ControlProblemStateSpace::new_Full_Vector() {
    // The load vector serves only as a pattern for size and layout. The copy is zeroed explicitly,
    // because the assembly that follows must start from exact zeros. Callers put the result
    // straight into a unique_ptr.
    GlobalVectorBasis* pattern = analysis->give_Load_Vector();
    GlobalVectorBasis* vec = pattern->give_Copy(false);
    vec->set_All_Values(0.0);
    return vec;
}

void ControlProblemStateSpace::prepare_State_Space() {
    analysis->write_Initial_Configuration();
    analysis->define_EquationSystem();
    analysis->compute_GlobalMatrices();
    analysis->set_Initial_Conditions();
    // Actuators, sensors and loads are assembled after define_EquationSystem, since their entries
    // are placed by equation and the pattern vector needs its size.
    assemble_Actuator_Vectors();
    assemble_Sensor_Vectors();
    load_pattern.reset(new_Full_Vector());
    analysis->ass_Node_Load_Patterns(load_pattern.get());
}

void ControlProblemStateSpace::assemble_Actuator_Vectors() {
    // Clearing first lets a repeated call rebuild the list instead of extending it. Position j
    // then stands for the same actuator here, in column j of B and in the warnings.
    input_vectors.clear();
    for (ActuatorBasis* actuator : actuators) {
        input_vectors.emplace_back(new_Full_Vector());
        actuator->assemble_Input_Vector(input_vectors.back().get());
    }
}

void ControlProblemStateSpace::assemble_Sensor_Vectors() {
    // The same rule holds for the sensors: position k is column k of C.
    output_vectors.clear();
    for (SensorBasis* sensor : sensors) {
        output_vectors.emplace_back(new_Full_Vector());
        sensor->assemble_Output_Vector(output_vectors.back().get());
    }
}

void ControlProblemStateSpace::build_State_Space_Matrices() {
    namespace ublas = boost::numeric::ublas;
    // The stiffness matrix is handed over to this function and freed at its end, whereas mass and
    // damping stay with the analysis and must not be deleted here.
    std::unique_ptr<GlobalMatrixBasis> stiffness(analysis->give_Stiffness_Matrix());
    GlobalMatrixBasis* mass = analysis->give_Mass_Matrix();
    if (!stiffness || !mass)
        OLVEX_FAIL_LINES("Error in ControlProblemStateSpace::build_State_Space_Matrices:",
                         olvex_log::format("Analysis %d of control problem %d has no stiffness or mass matrix. Exit!",
                                           analysis->get_ID(), ID));
    DenseMatrix K_r, M_r, C_r;
    reduction->reduce_Matrix(stiffness.get(), K_r);
    reduction->reduce_Matrix(mass, M_r);
    // A missing damping matrix (damping off) counts as zero.
    reduction->reduce_Matrix(analysis->give_Damping_Matrix(), C_r);
    const size_t n = K_r.size1();

    // The inverse is formed once and reused for K_r, C_r, each input and the load; it needs a
    // reduced mass matrix that is not singular.
    const DenseMatrix M_inv = compute_inverse(M_r);
    const DenseMatrix MK = ublas::prod(M_inv, K_r);
    const DenseMatrix MC = ublas::prod(M_inv, C_r);

    // The upper half states that the derivative of q is q', the lower half is the equation of
    // motion solved for the acceleration. For n = 1 with M_r = 2, K_r = 8 and C_r = 4 the rows are
    // (0, 1) and (-4, -2).
    A = ublas::zero_matrix<double>(2 * n, 2 * n);
    for (size_t i = 0; i < n; ++i) {
        A(i, n + i) = 1.0;
        for (size_t j = 0; j < n; ++j) {
            A(n + i, j) = 0.0 - MK(i, j);  // no "-0" for an exact zero
            A(n + i, n + j) = 0.0 - MC(i, j);
        }
    }

    DenseVector reduced;
    // Inputs act on accelerations only, so the upper n rows stay zero: with M_r = 2 a reduced
    // input of 6 gives the column (0, 3).
    B = ublas::zero_matrix<double>(2 * n, actuators.size());
    for (size_t j = 0; j < input_vectors.size(); ++j) {
        reduction->reduce_Vector(input_vectors[j].get(), reduced);
        const DenseVector column = ublas::prod(M_inv, reduced);
        for (size_t i = 0; i < n; ++i) B(n + i, j) = column(i);
    }
    // Each sensor fills a column, not a row, which is why the output equation uses the transpose.
    // Sensors read q directly, so no mass inverse enters and the lower half, belonging to the
    // velocities, stays zero.
    C = ublas::zero_matrix<double>(2 * n, sensors.size());
    for (size_t k = 0; k < output_vectors.size(); ++k) {
        reduction->reduce_Vector(output_vectors[k].get(), reduced);
        for (size_t i = 0; i < n; ++i) C(i, k) = reduced(i);
    }
    warn_Held_Inputs_And_Outputs();
    E = ublas::zero_vector<double>(2 * n);
    // The load pattern is treated like one more input, kept as a vector because there is a single
    // load factor.
    reduction->reduce_Vector(load_pattern.get(), reduced);
    const DenseVector e = ublas::prod(M_inv, reduced);
    for (size_t i = 0; i < n; ++i) E(n + i) = e(i);
}

void ControlProblemStateSpace::warn_Held_Inputs_And_Outputs() const {
    // An actuator that pushes, or a sensor that reads, along a held DOF gets
    // nothing of it into its column of B or C: where that is all it does,
    // the column is zero, and the control model has an input that moves
    // nothing or an output that reads nothing.
    auto warn = [this](const char* kind, int block_id, const void* object, std::size_t column, const char* matrix,
                       const std::vector<std::string>& held, GlobalVectorBasis* pattern, const char* lost) {
        // Without held DOFs there is nothing to report. A warning does not stop the run, and the
        // matrices stay as built.
        if (held.empty()) return;
        std::string dofs;
        // Joins the names as in a sentence: three of them become "a, b and c", two become "a and
        // b".
        for (std::size_t k = 0; k < held.size(); ++k)
            dofs += (k == 0 ? "" : k + 1 == held.size() ? " and " : ", ") + held[k];
        const std::string place = input_names::place_Of(object);
        // An exact comparison is enough, because the vector started from exact zeros and only
        // assembled entries can have changed it. It tells a column that is lost entirely from one
        // that lacks only the held part.
        const bool zero = pattern->comp_Norm_Max() == 0.0;
        rWarning("Warning in ControlProblemStateSpace::build_State_Space_Matrices:");
        rWarning("PC-CONTROLPROBLEM %d: %s %d%s acts along %s, which a Dirichlet condition holds: %s.", ID, kind,
                 block_id, place.empty() ? "" : (" (its entry at " + place + ")").c_str(), dofs.c_str(),
                 olvex_log::format(zero ? "column %d of %s is zero, the %s" : "column %d of %s leaves out that part, the %s",
                                   static_cast<int>(column) + 1, matrix, lost)
                     .c_str());
    };
    // The lists of actuators and input vectors are read with the same index, so the assembly must
    // have run before. The message counts columns from 1: index 0 is reported as column 1 of B.
    for (std::size_t j = 0; j < actuators.size(); ++j)
        warn("CONTROL-ACT", actuators[j]->get_Block_ID(), actuators[j], j, "B", actuators[j]->held_Dofs(),
             input_vectors[j].get(), "input moves nothing there");
    for (std::size_t k = 0; k < sensors.size(); ++k)
        warn("CONTROL-SENS", sensors[k]->get_Block_ID(), sensors[k], k, "C", sensors[k]->held_Dofs(),
             output_vectors[k].get(), "output reads nothing there");
}

void ControlProblemStateSpace::write_State_Space_Matrices() {
    // B and C have the 2n rows of A by construction; only their column counts differ, and these
    // may be 0.
    const int rows = static_cast<int>(A.size1());
    buffer.create_File(kA);
    buffer.append_Matrix(kA, kHeader, A);
    buffer.flush();
    buffer.create_File(kB);
    buffer.append_Matrix(kB, kHeader, rows, static_cast<int>(B.size2()), B);
    buffer.flush();
    buffer.create_File(kC);
    buffer.append_Matrix(kC, kHeader, rows, static_cast<int>(C.size2()), C);
    buffer.flush();
    buffer.create_File(kE);
    buffer.append_Vector_Column(kE, kHeader, E);
    buffer.flush();
}
