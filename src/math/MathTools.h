#ifndef OLVEX_MATH_MATHTOOLS_H
#define OLVEX_MATH_MATHTOOLS_H

// Free tools for the small geometry and linear algebra of elements, materials,
// the optimizer and the mesh regularization. None of them keeps state.
// A basis is a 3x3 matrix whose columns are the three base vectors.

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <functional>
#include <string>
#include <vector>

namespace ublas = boost::numeric::ublas;

// Smallness threshold of the tools: 2^-52.
constexpr double MATH_TOOLS_EPS = 2.220446049250313e-16;

// a x b; inline, as elements call it at every integration point.
inline ublas::bounded_vector<double, 3> cross_product(const ublas::bounded_vector<double, 3>& a,
                                                      const ublas::bounded_vector<double, 3>& b) {
    ublas::bounded_vector<double, 3> c;
    c(0) = a(1) * b(2) - a(2) * b(1);
    c(1) = a(2) * b(0) - a(0) * b(2);
    c(2) = a(0) * b(1) - a(1) * b(0);
    return c;
}
// a . b summed in the order of the components.
inline double dot_3(const ublas::bounded_vector<double, 3>& a, const ublas::bounded_vector<double, 3>& b) {
    return a(0) * b(0) + a(1) * b(1) + a(2) * b(2);
}
// The first three entries of column j of m.
inline ublas::bounded_vector<double, 3> column_3(const ublas::matrix<double>& m, size_t j) {
    ublas::bounded_vector<double, 3> v;
    for (size_t i = 0; i < 3; ++i) v(i) = m(i, j);
    return v;
}
double det_3x3(const ublas::bounded_matrix<double, 3, 3>& M);
// d/dt det(A + t B) at t = 0.
double det_3x3_deriv(const ublas::bounded_matrix<double, 3, 3>& A, const ublas::bounded_matrix<double, 3, 3>& B);
// Determinant with the first row taken as (1,1,1,1); only rows 1..3 are read.
double det_4x4_unit_row(const ublas::bounded_matrix<double, 4, 4>& M);
// Adjugate over determinant; a singular matrix is not detected.
ublas::bounded_matrix<double, 3, 3> compute_inverse_3x3(const ublas::bounded_matrix<double, 3, 3>& M);
// Gauss-Jordan inverse with partial pivoting; a zero pivot is not detected.
ublas::matrix<double> compute_inverse(const ublas::matrix<double>& A);
ublas::matrix<double> vector_to_matrix(const ublas::vector<double>& v, bool as_row);
double compute_cos_angle(const ublas::vector<double>& a, const ublas::vector<double>& b);
double compute_triangle_area(const ublas::bounded_vector<double, 3>& p0, const ublas::bounded_vector<double, 3>& p1,
                             const ublas::bounded_vector<double, 3>& p2);
// Rotation about the unit axis e by the angle with cosine c and non-negative sine.
ublas::bounded_matrix<double, 3, 3> compute_rotation_matrix(const ublas::bounded_vector<double, 3>& e, double c);

void apply_linearized_rotation_x(ublas::bounded_matrix<double, 3, 3>& out, const ublas::bounded_matrix<double, 3, 3>& M,
                                 double a);
void apply_linearized_rotation_y(ublas::bounded_matrix<double, 3, 3>& out, const ublas::bounded_matrix<double, 3, 3>& M,
                                 double a);
void apply_linearized_rotation_z(ublas::bounded_matrix<double, 3, 3>& out, const ublas::bounded_matrix<double, 3, 3>& M,
                                 double a);
void apply_rotation_x(ublas::bounded_matrix<double, 3, 3>& out, const ublas::bounded_matrix<double, 3, 3>& M,
                      double angle);
void apply_rotation_y(ublas::bounded_matrix<double, 3, 3>& out, const ublas::bounded_matrix<double, 3, 3>& M,
                      double angle);
void apply_rotation_z(ublas::bounded_matrix<double, 3, 3>& out, const ublas::bounded_matrix<double, 3, 3>& M,
                      double angle);

// Components in basis P of the tensor whose components in basis O are A.
void transform_tensor(ublas::bounded_matrix<double, 3, 3>& out, const ublas::bounded_matrix<double, 3, 3>& P,
                      const ublas::bounded_matrix<double, 3, 3>& A, const ublas::bounded_matrix<double, 3, 3>& O);
void transform_tensor_deriv(ublas::bounded_matrix<double, 3, 3>& out, const ublas::bounded_matrix<double, 3, 3>& P,
                            const ublas::bounded_matrix<double, 3, 3>& dP, const ublas::bounded_matrix<double, 3, 3>& A,
                            const ublas::bounded_matrix<double, 3, 3>& dA, const ublas::bounded_matrix<double, 3, 3>& O,
                            const ublas::bounded_matrix<double, 3, 3>& dO);
void transform_tensor_deriv_fixed_basis(ublas::bounded_matrix<double, 3, 3>& out,
                                        const ublas::bounded_matrix<double, 3, 3>& P,
                                        const ublas::bounded_matrix<double, 3, 3>& A,
                                        const ublas::bounded_matrix<double, 3, 3>& dA,
                                        const ublas::bounded_matrix<double, 3, 3>& O,
                                        const ublas::bounded_matrix<double, 3, 3>& dO);

// Closed-form eigenvalues of a 2x2 matrix; A becomes diagonal on success.
void compute_eigenvalues(ublas::bounded_matrix<double, 2, 2>& A, bool report);
void compute_eigenvalues_deriv(ublas::bounded_matrix<double, 2, 2>& A, ublas::bounded_matrix<double, 2, 2>& dA,
                               bool report);
// Unshifted QR iteration on a symmetric 3x3 matrix; the eigenvalues end on the diagonal.
void compute_eigenvalues(ublas::bounded_matrix<double, 3, 3>& A, int max_sweeps, double accuracy, bool report);

// Normalises n in place and gives t1, t2 with (t1, t2, n) right-handed orthonormal.
// A zero n ends the run; `context`, when given, adds the line that names
// whose normal it is.
void compute_Cartesian_Tangent_System(ublas::bounded_vector<double, 3>& n, ublas::bounded_vector<double, 3>& t1,
                                      ublas::bounded_vector<double, 3>& t2,
                                      const std::function<std::string()>& context = {});
// Classical Gram-Schmidt.
void orthogonalize_vectors(std::vector<ublas::vector<double>>& vectors, bool normalise);
// Area-weighted centroid, area and perimeter of the polygon of at least three
// points, as a fan of triangles from the points' mean.
void polygon_centre_of_gravity(const std::vector<ublas::bounded_vector<double, 3>>& points,
                               ublas::bounded_vector<double, 3>& centre, double& area, double& perimeter);
// Scales v so that its smallest ("MIN") or largest ("MAX") entry becomes target.
void scale_vector(std::vector<double>& v, const std::string& goal, double target);

void write_Vector_To_File(const ublas::vector<double>& v, const std::string& file_name);
void write_Vector_To_File(const std::vector<double>& v, const std::string& file_name);
void write_Matrix_To_File(const ublas::matrix<double>& m, const std::string& file_name);
void write_Matrix_To_File(const std::vector<std::vector<double>>& m, const std::string& file_name);

#endif
