#ifndef OLVEX_CONTROL_CONTROL_CONTROLPROBLEMSTATESPACE_H
#define OLVEX_CONTROL_CONTROL_CONTROLPROBLEMSTATESPACE_H

#include "control/control/ControlProblemBasis.h"
#include "output/TextFileBuffer.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <memory>
#include <vector>

class ActuatorBasis;
class GlobalVectorBasis;
class ModelOrderReductionBasis;
class SensorBasis;

// Exports a reduced first-order state-space model of a linear dynamic
// analysis: with the reduced coordinates q of a reduction scheme (n of
// them) and the state x = (q, q'),
//   x' = A x + B u + E w,   y = C^T x,
// where u holds one input per actuator, w is the factor of the load case's
// node loads and y one output per sensor. With M_r, K_r, C_r the reduced
// mass, stiffness and damping (a missing damping matrix counts as zero):
//   A = [0 I; -M_r^-1 K_r  -M_r^-1 C_r],  B_j = (0, M_r^-1 b_r,j),
//   C_k = (c_r,k, 0),  E = (0, M_r^-1 e_r).
// The matrices go to "A_mtx.dat", "B_mtx.dat", "C_mtx.dat" and "E_mtx.dat"
// in the working directory, one row per line; only "A_mtx.dat" starts with
// a line of one blank (the buffer writes its headers at its first flush).
//
// The analysis must hand out its stiffness, mass and damping matrices (the
// linear Newmark integrator); the reader refuses any other.
class ControlProblemStateSpace : public ControlProblemBasis {
public:
    using DenseMatrix = boost::numeric::ublas::matrix<double>;
    using DenseVector = boost::numeric::ublas::vector<double>;

    ControlProblemStateSpace(int id, OutputBasis* output, AnalysisDynamicBasis* analysis,
                             ModelOrderReductionBasis* reduction, std::vector<ActuatorBasis*> actuators,
                             std::vector<SensorBasis*> sensors);
    ~ControlProblemStateSpace() override;

    void solve_Yourself() override;
    void prepare_State_Space();
    void assemble_Actuator_Vectors();
    void assemble_Sensor_Vectors();
    void build_State_Space_Matrices();
    // Warns of every actuator and sensor that acts along a held DOF, naming
    // its block, its column of B or C and the DOFs.
    void warn_Held_Inputs_And_Outputs() const;
    void write_State_Space_Matrices();

    const DenseMatrix& get_A() const { return A; }
    const DenseMatrix& get_B() const { return B; }
    const DenseMatrix& get_C() const { return C; }
    const DenseVector& get_E() const { return E; }
    const std::vector<ActuatorBasis*>& get_Actuators() const { return actuators; }
    const std::vector<SensorBasis*>& get_Sensors() const { return sensors; }
    ModelOrderReductionBasis* get_Reduction() const { return reduction; }

private:
    // A new zero vector of the analysis' equation size (owned here).
    GlobalVectorBasis* new_Full_Vector();

    ModelOrderReductionBasis* reduction;   // not owned
    std::vector<ActuatorBasis*> actuators;  // not owned
    std::vector<SensorBasis*> sensors;      // not owned
    std::vector<std::unique_ptr<GlobalVectorBasis>> input_vectors;   // b_j
    std::vector<std::unique_ptr<GlobalVectorBasis>> output_vectors;  // c_k
    std::unique_ptr<GlobalVectorBasis> load_pattern;                 // e
    DenseMatrix A, B, C;
    DenseVector E;
    TextFileBuffer buffer;
};

#endif
