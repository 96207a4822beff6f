#ifndef OLVEX_CONTROL_ANALYSIS_REDUCED_ORDER_ANALYSIS_MODELORDERREDUCTIONBASIS_H
#define OLVEX_CONTROL_ANALYSIS_REDUCED_ORDER_ANALYSIS_MODELORDERREDUCTIONBASIS_H

#include "math/global_mat_vec/GlobalMatrixVectorCreator.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <vector>

class GlobalMatrixBasis;
class GlobalVectorBasis;

// A model-order reduction scheme: it builds a basis of n vectors of equation
// size and projects global matrices and vectors on it (reduced objects are
// small dense ublas types) and expands reduced vectors back. Global vectors
// are indexed from 0; x is of equation size, q of reduced size.
//
// Two bases: the modes phi^ (reduce_*_With_Modes, expand_Vector_With_Modes)
// and the general basis phi (reduce_Matrix, reduce_Vector, expand_Vector);
// a scheme may make them the same. Every reduce or expand needs
// compute_Reduction_Basis to have run.
//
// The GlobalMatrixVectorCreator side (math space type 0: the program-wide
// type) turns dense results into global objects.
class ModelOrderReductionBasis : public GlobalMatrixVectorCreator {
public:
    using DenseMatrix = boost::numeric::ublas::matrix<double>;
    using DenseVector = boost::numeric::ublas::vector<double>;

    ModelOrderReductionBasis(int id, int reduced_dofs) : ID(id), num_reduced_dofs(reduced_dofs) {}
    virtual ~ModelOrderReductionBasis() = default;
    ModelOrderReductionBasis(const ModelOrderReductionBasis&) = delete;
    ModelOrderReductionBasis& operator=(const ModelOrderReductionBasis&) = delete;

    virtual void compute_Reduction_Basis() = 0;
    // out(i, j) := phi_i . (A phi_j); a null A counts as zero.
    virtual void reduce_Matrix(GlobalMatrixBasis* A, DenseMatrix& out) = 0;
    // out(i) := phi_i . x.
    virtual void reduce_Vector(GlobalVectorBasis* x, DenseVector& out) = 0;
    // x(k) := sum_j phi_j(k) q(j).
    virtual void expand_Vector(GlobalVectorBasis* q, GlobalVectorBasis* x) = 0;
    // out(i) := (M phi^_i) . x: the modal coordinates of a displacement-like x.
    virtual void reduce_Vector_With_Modes(GlobalVectorBasis* x, DenseVector& out) = 0;
    // out(i, j) := phi^_i . (A phi^_j); a null A (a matrix the analysis does
    // not have, such as the damping of an undamped one) counts as zero.
    virtual void reduce_Matrix_With_Modes(GlobalMatrixBasis* A, DenseMatrix& out) = 0;
    // out(i) := phi^_i . x: the projection of a force-like x.
    virtual void reduce_Vector_With_Modes_2(GlobalVectorBasis* x, DenseVector& out) = 0;
    // x(k) := sum_j phi^_j(k) q(j).
    virtual void expand_Vector_With_Modes(GlobalVectorBasis* q, GlobalVectorBasis* x) = 0;

    // The basis was made under the equation numbering that its own analysis
    // gave the domain; when another analysis has renumbered the domain since,
    // this carries the basis over to the DOFs' current equation numbers. Ends
    // the run when the current numbering does not number the same unknowns.
    virtual void follow_Equation_Numbering() = 0;
    // Entries of each basis vector (0 before the basis is computed).
    virtual int get_Basis_Size() const = 0;

    // A new symmetric sparse matrix of n equations (pattern: the whole upper
    // triangle) holding the dense n x n matrix; the caller owns it.
    GlobalSparseMatrixBasis* convert_2_GlobalMatrix(DenseMatrix dense);
    // A new global vector with the dense vector's values; the caller owns it.
    GlobalVectorBasis* convert_2_GlobalVector(DenseVector dense);
    // The zero-based compressed index arrays of the full upper triangle of an
    // n x n matrix, row by row: row_starts (n + 1 offsets: 0, n, 2n - 1, ...)
    // and the column indices (row i: i .. n - 1).
    static void upper_Triangle_Pattern(int n, std::vector<int>& row_starts, std::vector<int>& columns);

    int get_ID() const { return ID; }
    int get_Num_Reduced_Dofs() const { return num_reduced_dofs; }

protected:
    int ID;
    int num_reduced_dofs;  // n
};

#endif
