#ifndef OLVEX_CONTROL_ANALYSIS_REDUCED_ORDER_ANALYSIS_MODELORDERREDUCTIONMODALTRUNC_H
#define OLVEX_CONTROL_ANALYSIS_REDUCED_ORDER_ANALYSIS_MODELORDERREDUCTIONMODALTRUNC_H

#include "control/analysis/reduced_order_analysis/ModelOrderReductionBasis.h"

#include <vector>

class AnalysisEigenvalue;
class CompCase;
class Domain;
class Node;
class OutputBasis;
class SolverEigenBasis;

// Modal truncation: the basis is the first n mass-normalised vibration modes
// phi^_i (phi^_i^T M phi^_i = 1) of an eigenvalue analysis (ID 0) that the
// scheme builds over its domain and load case; the general basis is the same
// list. Projected with these modes, M becomes the identity and K the
// diagonal of the eigenvalues.
//
// The scheme owns its modes and their products M phi^_i. The eigenvalue
// analysis is registered with the domain and lives as long as the program.
class ModelOrderReductionModalTrunc : public ModelOrderReductionBasis {
public:
    ModelOrderReductionModalTrunc(int id, int reduced_dofs, OutputBasis* output, Domain* domain,
                                  CompCase* comp_case, SolverEigenBasis* eigen_solver, bool mass_lumped);
    ~ModelOrderReductionModalTrunc() override;

    // Runs the eigenvalue analysis and replaces the modes by copies of its
    // mass-normalised ones (with their mass products). The modes are numbered
    // as that analysis numbered the domain.
    void compute_Reduction_Basis() override;
    void reduce_Matrix(GlobalMatrixBasis* A, DenseMatrix& out) override;
    void reduce_Vector(GlobalVectorBasis* x, DenseVector& out) override;
    void expand_Vector(GlobalVectorBasis* q, GlobalVectorBasis* x) override;
    void reduce_Vector_With_Modes(GlobalVectorBasis* x, DenseVector& out) override;
    void reduce_Matrix_With_Modes(GlobalMatrixBasis* A, DenseMatrix& out) override;
    void reduce_Vector_With_Modes_2(GlobalVectorBasis* x, DenseVector& out) override;
    void expand_Vector_With_Modes(GlobalVectorBasis* q, GlobalVectorBasis* x) override;
    void follow_Equation_Numbering() override;
    int get_Basis_Size() const override;

    AnalysisEigenvalue* get_Eigenvalue_Analysis() const { return eigen_analysis; }
    Domain* get_Domain() const { return domain; }
    // The modes phi^_0 .. phi^_(n-1) (owned by the scheme).
    const std::vector<GlobalVectorBasis*>& get_Modes() const { return modes; }

private:
    // Ends the run when the basis has not been computed.
    void check_Basis(const char* caller) const;
    static void project(const std::vector<GlobalVectorBasis*>& basis, GlobalMatrixBasis* A, DenseMatrix& out);
    static void project(const std::vector<GlobalVectorBasis*>& basis, GlobalVectorBasis* x, DenseVector& out);
    static void expand(const std::vector<GlobalVectorBasis*>& basis, GlobalVectorBasis* q, GlobalVectorBasis* x);
    void release();

    Domain* domain;                       // not owned
    AnalysisEigenvalue* eigen_analysis;   // never deleted: the domain keeps it in its analyses
    std::vector<GlobalVectorBasis*> modes;             // phi^, owned
    std::vector<GlobalVectorBasis*> mass_times_modes;  // M phi^, owned
    std::vector<int> numbering;  // the DOFs' equation numbers the modes were made under
};

#endif
