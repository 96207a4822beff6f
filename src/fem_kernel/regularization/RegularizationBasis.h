#ifndef OLVEX_FEM_KERNEL_REGULARIZATION_REGULARIZATIONBASIS_H
#define OLVEX_FEM_KERNEL_REGULARIZATION_REGULARIZATIONBASIS_H

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <map>
#include <vector>

class ElementBasis;
class NumIntRule;
class GlobalMatrixBasis;
class GlobalVectorBasis;

// The regularization of one surface element: a stiffness matrix K and a
// right-hand side R from a quadratic functional of the element's current node
// positions. A mesh regularization assembles them over its mesh and solves
// K du = R to move the nodes.
//
// Element DOF order of K and R: k = 3 a + d, node a in element order and
// d = 0, 1, 2 the translations x, y, z (the first three DOF types of the
// element).
class RegularizationBasis {
public:
    using Matrix = boost::numeric::ublas::matrix<double>;
    using Vector = boost::numeric::ublas::vector<double>;

    explicit RegularizationBasis(ElementBasis* element);
    virtual ~RegularizationBasis();
    RegularizationBasis(const RegularizationBasis&) = delete;
    RegularizationBasis& operator=(const RegularizationBasis&) = delete;

    // Sizes and fills K (3n x 3n) and R (3n).
    virtual void calc_Regularization_Stiff_RHS(Matrix& K, Vector& R) = 0;

    // K into A and R into F through the equation numbers and weights of the
    // element's nodes.
    void calc_And_Ass_Regularization(GlobalMatrixBasis& A, GlobalVectorBasis& F);
    // Adds W_r K(I, J) W_c at (r, c) where c >= r (one-based equations).
    void assemble_Mtx(const Matrix& K, GlobalMatrixBasis& A);
    // Adds W R(I) at index e - 1 for every equation e of DOF I.
    void assemble_Vec_Global(const Vector& R, GlobalVectorBasis& F);

    ElementBasis* get_Element() const { return element; }

protected:
    // Equation numbers and weights of the 3n DOFs of K and R.
    void collect_Equations(std::vector<std::vector<int>>& eqns, std::vector<std::vector<double>>& weights);

    ElementBasis* element;                              // not owned
    std::map<int, std::vector<NumIntRule*>> int_rules;  // by discretization type
};

#endif
