#ifndef OLVEX_MATH_NURBS_TOOLBOX_NURBSBASIS_H
#define OLVEX_MATH_NURBS_TOOLBOX_NURBSBASIS_H

// Common base of NURBS curves and surface patches: the ID of the curve or
// patch and the B-spline kernels every evaluation rests on (knot-span search,
// basis functions and their derivatives, binomial coefficients, knot-vector
// test), after Piegl and Tiller, The NURBS Book (A2.1 to A2.3).
//
// Conventions: a knot vector U = (U[0] ... U[m]) of degree p belongs to the
// highest control-point index n with m = n + p + 1; the parameter range ends
// at U[n + 1]. Indices count from 0.

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <vector>

typedef boost::numeric::ublas::vector<double> NurbsVector;
typedef boost::numeric::ublas::matrix<double> NurbsMatrix;

class NurbsBasis {
public:
    // Explicit ID: raises max_Id to it when it is higher.
    explicit NurbsBasis(int id);
    // Generated ID: max_Id + 1 (max_Id stops at the largest int).
    NurbsBasis();
    ~NurbsBasis() {}

    int get_ID() const { return id; }
    double get_Tol() const { return tol; }

    // The highest ID any curve or patch of the process was given so far.
    static int max_Id;
    // The comparison tolerance of the toolbox, 2^-52.
    static const double tolerance;

    // Span i with U[i] <= u < U[i+1] (searched from index low, the degree),
    // or n when u is at the end of the range (within the relative tolerance).
    // A parameter outside [U[low], U[n+1]] beyond that tolerance, or NaN,
    // logs "Out of range: ..." and ends the run.
    static int find_Knot_Span(const NurbsVector& U, double u, int low, int n);
    // The p + 1 non-zero basis functions N(i-p+j, p)(u), j = 0 ... p.
    static void eval_Basis_Functions(NurbsVector& N, const NurbsVector& U, double u, int i, int p);
    // (k + 1) x (p + 1): row a holds the a-th derivatives of those functions;
    // rows above the degree are zero.
    static void eval_Basis_Function_Derivatives(NurbsMatrix& D, const NurbsVector& U, double u, int i, int p,
                                                int k);
    // Rows 0 ... k of Pascal's triangle, computed in floating point.
    static std::vector<std::vector<double>> comp_Binomial_Coefficients(int k);
    // True when the knots never decrease.
    static bool check_Knot_Vector(const std::vector<double>& U);

protected:
    int id;
    double tol;
};

// (n over k); 0 outside 0 <= k <= n.
int compute_binomial(int n, int k);
double max_value(double a, double b);
double min_value(double a, double b);
// a / b rounded up for a remainder (truncating division plus 1).
int ceil_division(int a, int b);

#endif
