#include "math/MathTools.h"

#include "output/CheckedFile.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <iomanip>

namespace {

using Vec3 = ublas::bounded_vector<double, 3>;
using Mat3 = ublas::bounded_matrix<double, 3, 3>;
using Mat2 = ublas::bounded_matrix<double, 2, 2>;

Vec3 make_Vec3(double a, double b, double c) {
    Vec3 v;
    v(0) = a;
    v(1) = b;
    v(2) = c;
    return v;
}

double norm3(const Vec3& v) { return std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2)); }

// T_ij = P_i . O_j (columns are the base vectors).
Mat3 basis_Products(const Mat3& P, const Mat3& O) {
    Mat3 T;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) T(i, j) = P(0, i) * O(0, j) + P(1, i) * O(1, j) + P(2, i) * O(2, j);
    return T;
}

Mat3 rotation_Product(const Mat3& R, const Mat3& M) { return ublas::prod(R, M); }

}  // namespace

double det_3x3(const Mat3& M) {
    return M(0, 0) * M(1, 1) * M(2, 2) + M(0, 1) * M(1, 2) * M(2, 0) + M(0, 2) * M(1, 0) * M(2, 1) -
           M(0, 2) * M(1, 1) * M(2, 0) - M(0, 0) * M(1, 2) * M(2, 1) - M(0, 1) * M(1, 0) * M(2, 2);
}

double det_3x3_deriv(const Mat3& A, const Mat3& B) {
    double sum = 0.0;
    for (int r = 0; r < 3; ++r) {
        Mat3 C = A;
        for (int c = 0; c < 3; ++c) C(r, c) = B(r, c);
        sum += det_3x3(C);
    }
    return sum;
}

double det_4x4_unit_row(const ublas::bounded_matrix<double, 4, 4>& M) {
    // Expansion along the first row (1, 1, 1, 1): sum of the signed 3x3 minors of rows 1..3.
    double det = 0.0;
    for (int skip = 0; skip < 4; ++skip) {
        Mat3 minor;
        for (int r = 1; r < 4; ++r) {
            int cc = 0;
            for (int c = 0; c < 4; ++c) {
                if (c == skip) continue;
                minor(r - 1, cc++) = M(r, c);
            }
        }
        det += (skip % 2 == 0 ? 1.0 : -1.0) * det_3x3(minor);
    }
    return det;
}

Mat3 compute_inverse_3x3(const Mat3& M) {
    const double det = det_3x3(M);
    Mat3 inv;
    inv(0, 0) = (M(1, 1) * M(2, 2) - M(1, 2) * M(2, 1)) / det;
    inv(0, 1) = (M(0, 2) * M(2, 1) - M(0, 1) * M(2, 2)) / det;
    inv(0, 2) = (M(0, 1) * M(1, 2) - M(0, 2) * M(1, 1)) / det;
    inv(1, 0) = (M(1, 2) * M(2, 0) - M(1, 0) * M(2, 2)) / det;
    inv(1, 1) = (M(0, 0) * M(2, 2) - M(0, 2) * M(2, 0)) / det;
    inv(1, 2) = (M(0, 2) * M(1, 0) - M(0, 0) * M(1, 2)) / det;
    inv(2, 0) = (M(1, 0) * M(2, 1) - M(1, 1) * M(2, 0)) / det;
    inv(2, 1) = (M(0, 1) * M(2, 0) - M(0, 0) * M(2, 1)) / det;
    inv(2, 2) = (M(0, 0) * M(1, 1) - M(0, 1) * M(1, 0)) / det;
    return inv;
}

ublas::matrix<double> compute_inverse(const ublas::matrix<double>& A) {
    const int n = static_cast<int>(A.size1());
    if (n == 1) {
        ublas::matrix<double> r(1, 1);
        r(0, 0) = 1.0 / A(0, 0);
        return r;
    }
    ublas::matrix<double> W(n, 2 * n, 0.0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) W(i, j) = A(i, j);
        W(i, n + i) = 1.0;
    }
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int i = k + 1; i < n; ++i)
            if (std::fabs(W(i, k)) > std::fabs(W(pivot, k))) pivot = i;
        if (pivot != k)
            for (int c = k; c < 2 * n; ++c) std::swap(W(k, c), W(pivot, c));
        const double diag = W(k, k);
        for (int c = k; c < 2 * n; ++c) W(k, c) /= diag;
        for (int j = 0; j < n; ++j) {
            if (j == k) continue;
            const double f = W(j, k);
            if (f == 0.0) continue;
            for (int c = k; c < 2 * n; ++c) W(j, c) -= f * W(k, c);
        }
    }
    ublas::matrix<double> inv(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) inv(i, j) = W(i, n + j);
    return inv;
}

ublas::matrix<double> vector_to_matrix(const ublas::vector<double>& v, bool as_row) {
    const size_t n = v.size();
    ublas::matrix<double> m(as_row ? 1 : n, as_row ? n : 1);
    for (size_t i = 0; i < n; ++i) {
        if (as_row)
            m(0, i) = v(i);
        else
            m(i, 0) = v(i);
    }
    return m;
}

double compute_cos_angle(const ublas::vector<double>& a, const ublas::vector<double>& b) {
    return ublas::inner_prod(a, b) / (ublas::norm_2(a) * ublas::norm_2(b));
}

double compute_triangle_area(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    const double a = norm3(p1 - p0);
    const double b = norm3(p2 - p0);
    const double c = norm3(p2 - p1);
    const double s = 0.5 * (a + b + c);
    return std::sqrt(s * (s - a) * (s - b) * (s - c));
}

Mat3 compute_rotation_matrix(const Vec3& e, double c) {
    const double s = std::fabs(c) < 0.99999999 ? std::sqrt(1.0 - c * c) : 0.0;
    Mat3 R;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) R(i, j) = (i == j ? c : 0.0) + (1.0 - c) * e(i) * e(j);
    R(0, 1) -= s * e(2);
    R(0, 2) += s * e(1);
    R(1, 0) += s * e(2);
    R(1, 2) -= s * e(0);
    R(2, 0) -= s * e(1);
    R(2, 1) += s * e(0);
    return R;
}

namespace {
Mat3 matrix_Of(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
               double a22) {
    Mat3 R;
    R(0, 0) = a00; R(0, 1) = a01; R(0, 2) = a02;
    R(1, 0) = a10; R(1, 1) = a11; R(1, 2) = a12;
    R(2, 0) = a20; R(2, 1) = a21; R(2, 2) = a22;
    return R;
}
}  // namespace

void apply_linearized_rotation_x(Mat3& out, const Mat3& M, double a) {
    out = rotation_Product(matrix_Of(1, 0, 0, 0, 1, -a, 0, a, 1), M);
}
void apply_linearized_rotation_y(Mat3& out, const Mat3& M, double a) {
    out = rotation_Product(matrix_Of(1, 0, a, 0, 1, 0, -a, 0, 1), M);
}
void apply_linearized_rotation_z(Mat3& out, const Mat3& M, double a) {
    out = rotation_Product(matrix_Of(1, -a, 0, a, 1, 0, 0, 0, 1), M);
}
void apply_rotation_x(Mat3& out, const Mat3& M, double phi) {
    const double c = std::cos(phi), s = std::sin(phi);
    out = rotation_Product(matrix_Of(1, 0, 0, 0, c, -s, 0, s, c), M);
}
void apply_rotation_y(Mat3& out, const Mat3& M, double phi) {
    const double c = std::cos(phi), s = std::sin(phi);
    out = rotation_Product(matrix_Of(c, 0, s, 0, 1, 0, -s, 0, c), M);
}
void apply_rotation_z(Mat3& out, const Mat3& M, double phi) {
    const double c = std::cos(phi), s = std::sin(phi);
    out = rotation_Product(matrix_Of(c, -s, 0, s, c, 0, 0, 0, 1), M);
}

void transform_tensor(Mat3& out, const Mat3& P, const Mat3& A, const Mat3& O) {
    const Mat3 T = basis_Products(P, O);
    const Mat3 TA = ublas::prod(T, A);
    out = ublas::prod(TA, ublas::trans(T));
}

void transform_tensor_deriv(Mat3& out, const Mat3& P, const Mat3& dP, const Mat3& A, const Mat3& dA, const Mat3& O,
                            const Mat3& dO) {
    const Mat3 T1 = basis_Products(P, O);
    const Mat3 T23 = basis_Products(dP, O) + basis_Products(P, dO);
    const Mat3 T1t = ublas::trans(T1);
    const Mat3 a = ublas::prod(Mat3(ublas::prod(T1, dA)), T1t);
    const Mat3 b = ublas::prod(Mat3(ublas::prod(T23, A)), T1t);
    const Mat3 c = ublas::prod(Mat3(ublas::prod(T1, A)), Mat3(ublas::trans(T23)));
    out = a + b + c;
}

void transform_tensor_deriv_fixed_basis(Mat3& out, const Mat3& P, const Mat3& A, const Mat3& dA, const Mat3& O,
                                        const Mat3& dO) {
    const Mat3 zero = ublas::zero_matrix<double>(3, 3);
    transform_tensor_deriv(out, P, zero, A, dA, O, dO);
}

void compute_eigenvalues(Mat2& A, bool report) {
    const double t = -(A(0, 0) + A(1, 1));
    const double D = t * t / 4.0 - (A(0, 0) * A(1, 1) - A(0, 1) * A(1, 0));
    if (D > MATH_TOOLS_EPS) {
        const double F = std::sqrt(D);
        A(0, 0) = F - t / 2.0;
        A(1, 1) = -t / 2.0 - F;
        A(0, 1) = A(1, 0) = 0.0;
    } else if (D < MATH_TOOLS_EPS) {
        if (report) {
            rWarning("Tools::compute_eigenvalue, Discriminant negative! ");
            rWarning("Eigenvalues not computed!");
        }
    } else {
        A(0, 0) = A(1, 1) = -t / 2.0;
        A(0, 1) = A(1, 0) = 0.0;
    }
}

void compute_eigenvalues_deriv(Mat2& A, Mat2& dA, bool report) {
    const double t = -(A(0, 0) + A(1, 1));
    const double D = t * t / 4.0 - (A(0, 0) * A(1, 1) - A(0, 1) * A(1, 0));
    const double e = -(dA(0, 0) + dA(1, 1));
    if (D > MATH_TOOLS_EPS) {
        const double F = std::sqrt(D);
        const double dF =
            (e * t / 2.0 - (A(0, 0) * dA(1, 1) + A(1, 1) * dA(0, 0) - (A(0, 1) * dA(1, 0) + A(1, 0) * dA(0, 1)))) /
            (2.0 * F);
        A(0, 0) = F - t / 2.0;
        A(1, 1) = -t / 2.0 - F;
        A(0, 1) = A(1, 0) = 0.0;
        dA(0, 0) = dF - e / 2.0;
        dA(1, 1) = -e / 2.0 - dF;
        dA(0, 1) = dA(1, 0) = 0.0;
    } else if (D < MATH_TOOLS_EPS) {
        if (report) {
            rWarning("Tools::compute_eigenvalue_deriv, Discriminant negative! ");
            rWarning("Eigenvalues not computed!");
        }
    } else {
        A(0, 0) = A(1, 1) = -t / 2.0;
        A(0, 1) = A(1, 0) = 0.0;
        dA(0, 0) = dA(1, 1) = -e / 2.0;
        dA(0, 1) = dA(1, 0) = 0.0;
    }
}

namespace {

// Column k of the Q factor of a Gram-Schmidt QR: the part of a orthogonal to
// the unit vectors q[0..k-1], orthogonalised twice so that it stays
// orthogonal also when it is small against a. A column that has no such part
// (a zero column, or one dependent on the earlier ones: a singular matrix,
// e.g. a stress state with a zero principal stress) takes a unit vector that
// completes the orthonormal basis; the factorisation A = QR then still holds,
// with a zero on the diagonal of R.
Vec3 qr_Column(Vec3 a, const Vec3 q[], int k, double scale) {
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < k; ++i) a -= ublas::inner_prod(a, q[i]) * q[i];
    const double length = norm3(a);
    if (length > MATH_TOOLS_EPS * scale) return a / length;
    if (k == 0) return make_Vec3(1.0, 0.0, 0.0);
    if (k == 2) return cross_product(q[0], q[1]);
    // Perpendicular to q[0]: its cross product with the axis of its smallest component.
    const double c0 = std::fabs(q[0](0)), c1 = std::fabs(q[0](1)), c2 = std::fabs(q[0](2));
    const Vec3 axis = c0 <= c1 && c0 <= c2 ? make_Vec3(1, 0, 0) : (c1 <= c2 ? make_Vec3(0, 1, 0) : make_Vec3(0, 0, 1));
    const Vec3 p = cross_product(q[0], axis);
    return p / norm3(p);
}

}  // namespace

// The sweeps stop when the diagonal has settled: the summed change of the
// diagonal entries relative to s = |A00| + |A11| + |A22|. (The change of s
// alone is no measure: for a matrix with a positive diagonal s is the trace,
// which every sweep keeps, so it would stop after two sweeps far from the
// eigenvalues.)
void compute_eigenvalues(Mat3& A, int max_sweeps, double accuracy, bool report) {
    double previous[3] = {0.0, 0.0, 0.0};
    double change = 0.0;
    bool converged = false;
    for (int sweep = 0; sweep < max_sweeps; ++sweep) {
        // Gram-Schmidt QR of the columns a1, a2, a3.
        const Vec3 a[3] = {make_Vec3(A(0, 0), A(1, 0), A(2, 0)), make_Vec3(A(0, 1), A(1, 1), A(2, 1)),
                           make_Vec3(A(0, 2), A(1, 2), A(2, 2))};
        const double scale = std::max(norm3(a[0]), std::max(norm3(a[1]), norm3(a[2])));
        Vec3 q[3];
        for (int k = 0; k < 3; ++k) q[k] = qr_Column(a[k], q, k, scale);
        Mat3 Q;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) Q(i, k) = q[k](i);
        const Mat3 R = ublas::prod(ublas::trans(Q), A);
        A = ublas::prod(R, Q);
        const double s = std::fabs(A(0, 0)) + std::fabs(A(1, 1)) + std::fabs(A(2, 2));
        if (sweep > 0) {
            const double diagonal_change = std::fabs(A(0, 0) - previous[0]) + std::fabs(A(1, 1) - previous[1]) +
                                           std::fabs(A(2, 2) - previous[2]);
            change = diagonal_change == 0.0 ? 0.0 : diagonal_change / s;  // a zero matrix has settled
            if (change < accuracy) {
                converged = true;
                break;
            }
        }
        for (int i = 0; i < 3; ++i) previous[i] = A(i, i);
    }
    if (!converged && report) {
        rWarning("Demanded accuarcy in 'compute_eigenvalues' not reached!");
        rWarning("Requested accuracy: %f reached accuracy: %f !", accuracy, change);
    }
}

void compute_Cartesian_Tangent_System(Vec3& n, Vec3& t1, Vec3& t2, const std::function<std::string()>& context) {
    const double length = norm3(n);
    if (length < MATH_TOOLS_EPS) {
        olvex_log::Lines lines = {"Error in compute_Cartesian_Tangent_System:",
                                  "compute_Cartesian_Tangent_System: normal vector not valid! Exit!"};
        if (context) lines.push_back(context());
        OLVEX_FAIL_LINES(lines);
    }
    n /= length;
    const double a0 = std::fabs(n(0)), a1 = std::fabs(n(1)), a2 = std::fabs(n(2));
    Vec3 h = make_Vec3(0.0, 0.0, 1.0);
    if (a0 < a1 + MATH_TOOLS_EPS && a0 < a2 + MATH_TOOLS_EPS)
        h = make_Vec3(1.0, 0.0, 0.0);
    else if (a1 < a0 + MATH_TOOLS_EPS && a1 < a2 + MATH_TOOLS_EPS)
        h = make_Vec3(0.0, 1.0, 0.0);
    const Vec3 nh = cross_product(n, h);
    t2 = nh / norm3(nh);
    t1 = cross_product(t2, n);
}

void orthogonalize_vectors(std::vector<ublas::vector<double>>& v, bool normalise) {
    if (v.empty()) return;
    if (normalise) v[0] /= ublas::norm_2(v[0]);
    for (size_t k = 1; k < v.size(); ++k) {
        const ublas::vector<double> u = v[k];
        for (size_t i = 0; i < k; ++i) v[k] -= (ublas::inner_prod(u, v[i]) / ublas::inner_prod(v[i], v[i])) * v[i];
        if (normalise) v[k] /= ublas::norm_2(v[k]);
    }
}

void polygon_centre_of_gravity(const std::vector<Vec3>& points, Vec3& centre, double& area, double& perimeter) {
    centre = ublas::zero_vector<double>(3);
    area = 0.0;
    perimeter = 0.0;
    const size_t n = points.size();
    std::vector<Vec3> p(points);
    Vec3 mean = ublas::zero_vector<double>(3);
    for (size_t i = 0; i < n; ++i) mean += p[i];
    mean /= static_cast<double>(n);
    p.push_back(p[0]);
    for (size_t i = 0; i < n; ++i) {
        const double a = norm3(p[i] - mean);
        const double b = norm3(p[i + 1] - mean);
        const double c = norm3(p[i + 1] - p[i]);
        // Heron's product is never negative for a triangle; rounding can push
        // it below zero for a flat one (the centre on an edge), which counts 0.
        const double heron = (a + b + c) * (a + b - c) * (b + c - a) * (a + c - b);
        const double Ai = heron > 0.0 ? std::sqrt(heron) / 4.0 : 0.0;
        area += Ai;
        centre += Ai * (mean + p[i] + p[i + 1]);
        perimeter += c;
    }
    centre = centre / area / 3.0;
}

void scale_vector(std::vector<double>& v, const std::string& goal, double target) {
    double r;
    if (goal == "MIN") {
        r = 4503599627370496.0;
        for (double x : v)
            if (x < r) r = x;
    } else if (goal == "MAX") {
        r = -4503599627370496.0;
        for (double x : v)
            if (x > r) r = x;
    } else {
        rError("scale_vector:");
        rError("invalid goal selected.");
        return;  // the vector stays as it was
    }
    if (r == 0.0) {
        // A zero reference entry gives no finite scale: keep the vector.
        rError("scale_vector:");
        rError("reference entry is zero, vector is not scaled.");
        return;
    }
    for (double& x : v) x *= target / r;
}

namespace {
template <class Vector>
void write_Vector(const Vector& v, size_t n, const std::string& file_name) {
    std::ostringstream file;
    file << std::scientific << std::setprecision(8);
    file << "Vector " << "\n";
    for (size_t i = 0; i < n; ++i) file << "  Row: " << i << "  Value: " << v[i] << "\n";
    checked_file::write_Text(file_name, file.str(), "write_Vector_To_File");
}
// Rows of columns(i) values each, value(i, j) at row i and column j.
template <class Columns, class Value>
void write_Matrix(size_t rows, Columns columns, Value value, const std::string& file_name) {
    std::ostringstream file;
    file << std::scientific << std::setprecision(8);
    file << "Matrix " << "\n";
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < columns(i); ++j)
            file << "  Row: " << i << "  Column: " << j << "  Value: " << value(i, j) << "\n";
    checked_file::write_Text(file_name, file.str(), "write_Matrix_To_File");
}
}  // namespace

void write_Vector_To_File(const ublas::vector<double>& v, const std::string& file_name) {
    write_Vector(v, v.size(), file_name);
}
void write_Vector_To_File(const std::vector<double>& v, const std::string& file_name) {
    write_Vector(v, v.size(), file_name);
}

void write_Matrix_To_File(const ublas::matrix<double>& m, const std::string& file_name) {
    write_Matrix(
        m.size1(), [&](size_t) { return m.size2(); }, [&](size_t i, size_t j) { return m(i, j); }, file_name);
}
void write_Matrix_To_File(const std::vector<std::vector<double>>& m, const std::string& file_name) {
    write_Matrix(
        m.size(), [&](size_t i) { return m[i].size(); }, [&](size_t i, size_t j) { return m[i][j]; }, file_name);
}
