/*
 * Finds the knot span of a parameter and evaluates the B-spline basis functions and their
 * derivatives there. The span index from find_Knot_Span is what the two evaluators expect as i;
 * they do not search or check it themselves. Both rely on that span being non-empty, since they
 * divide by knot differences around it. Objects share one counter for generated IDs, and the
 * remaining functions are small integer and comparison helpers.
 */
#include "math/NURBS_Toolbox/NurbsBasis.h"

#include "output/LogSinks.h"

#include <climits>
#include <cmath>

int NurbsBasis::max_Id = 0;
const double NurbsBasis::tolerance = 2.220446049250313e-16;  // 2^-52

NurbsBasis::NurbsBasis(int id_) : id(id_), tol(tolerance) {
    // A given ID lifts the counter, so generated ones stay above it: after ID 10 the next
    // generated one is at least 11.
    if (id > max_Id) max_Id = id;
}

NurbsBasis::NurbsBasis() : id(0), tol(tolerance) {
    // At INT_MAX the counter stays put instead of overflowing, and later generated IDs repeat.
    if (max_Id < INT_MAX) ++max_Id;
    id = max_Id;
}

// Called with low = degree and n = highest control point index, so the valid range is U(low) to
// U(n + 1) and the result lies between low and n.
int NurbsBasis::find_Knot_Span(const NurbsVector& U, double u, int low, int n) {
    if (low < 0 || n < low || n + 1 >= static_cast<int>(U.size())) {
        OLVEX_FAIL_LINES(olvex_log::heading("NurbsBasis::find_Knot_Span"),
                         olvex_log::format("Span bounds %d and %d do not fit a knot vector of %d knots", low, n,
                                           static_cast<int>(U.size())),
                         " ");
    }
    const double first = U(low);
    const double end = U(n + 1);
    // The tolerance is relative to the end knot; an end knot of 0 takes the
    // scale of the first knot, and a range of zeros an absolute tolerance.
    double scale = std::fabs(end);
    if (scale == 0.0) scale = std::fabs(first);
    if (scale == 0.0) scale = 1.0;

    // NaN needs its own test because comparisons with it are false and would let it pass.
    if (std::isnan(u) || (u - end) / scale > tolerance || (first - u) / scale > tolerance) {
        OLVEX_FAIL_LINES(olvex_log::heading("NurbsBasis::find_Knot_Span"),
                         "Out of range: Knot of Interest is not an element of the knot vector",
                         olvex_log::format("The parameter %g lies outside the knot range [%g, %g].", u, first, end),
                         " ");
    }
    // The end of the range belongs to the last non-empty span.
    if (u - end == 0.0 || std::fabs(u - end) / scale <= tolerance) return n;
    // A value below the start by no more than the tolerance is moved onto it, so that the
    // bisection starts with U[lo] <= u.
    if (u < first) u = first;

    // Bisection keeping U[lo] <= u < U[hi]; ends on the non-empty span holding u.
    int lo = low;
    int hi = n + 1;
    // For U = {0,0,0,1,2,2,2}, low = 2 and n = 3, u = 1 gives mid = 3 and moves lo to 3, whereas u
    // = 0.5 moves hi to 3 and returns 2.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (u < U(mid))
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

// Raises the degree step by step in place; N(r) ends as the value of basis function i - p + r. For
// U = {0,0,0,1,1,1}, u = 0.5, i = 2 and p = 2, N goes from (1) to (0.5, 0.5) to (0.25, 0.5, 0.25).
void NurbsBasis::eval_Basis_Functions(NurbsVector& N, const NurbsVector& U, double u, int i, int p) {
    if (static_cast<int>(N.size()) != p + 1) N.resize(p + 1, false);
    std::vector<double> left(p + 1, 0.0), right(p + 1, 0.0);
    N(0) = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U(i + 1 - j);
        right[j] = U(i + j) - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // The divisor is a knot difference that spans [U(i), U(i + 1)], hence positive when
            // that span is not empty.
            const double temp = N(r) / (right[r + 1] + left[j - r]);
            N(r) = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N(j) = saved;
    }
}

void NurbsBasis::eval_Basis_Function_Derivatives(NurbsMatrix& D, const NurbsVector& U, double u, int i, int p,
                                                 int k) {
    if (k < 0) k = 0;
    D.resize(k + 1, p + 1, false);
    D.clear();

    // ndu: basis functions in the upper triangle, knot differences in the lower.
    NurbsMatrix ndu(p + 1, p + 1);
    std::vector<double> left(p + 1, 0.0), right(p + 1, 0.0);
    ndu(0, 0) = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U(i + 1 - j);
        right[j] = U(i + j) - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu(j, r) = right[r + 1] + left[j - r];
            const double temp = ndu(r, j - 1) / ndu(j, r);
            ndu(r, j) = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu(j, j) = saved;
    }
    for (int j = 0; j <= p; ++j) D(0, j) = ndu(j, p);

    const int kmax = k < p ? k : p;  // higher rows stay zero
    NurbsMatrix a(2, p + 1);
    for (int r = 0; r <= p; ++r) {
        // Only the previous row of coefficients is needed, so s1 (previous) and s2 (current) swap
        // between the two rows of a.
        int s1 = 0, s2 = 1;
        a.clear();
        a(0, 0) = 1.0;
        for (int kk = 1; kk <= kmax; ++kk) {
            double d = 0.0;
            const int rk = r - kk;
            const int pk = p - kk;
            if (r >= kk) {
                a(s2, 0) = a(s1, 0) / ndu(pk + 1, rk);
                d = a(s2, 0) * ndu(rk, pk);
            }
            // The bounds keep rk + j within 0 to pk. For r = 1 and kk = 3, rk is -2 and j starts
            // at 2.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? kk - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a(s2, j) = (a(s1, j) - a(s1, j - 1)) / ndu(pk + 1, rk + j);
                d += a(s2, j) * ndu(rk + j, pk);
            }
            if (r <= pk) {
                a(s2, kk) = -a(s1, kk - 1) / ndu(pk + 1, r);
                d += a(s2, kk) * ndu(r, pk);
            }
            D(kk, r) = d;
            std::swap(s1, s2);
        }
    }
    // Scale row a by p! / (p - a)!.
    double factor = p;
    // For p = 3 the factors of rows 1, 2 and 3 are 3, 6 and 6.
    for (int kk = 1; kk <= kmax; ++kk) {
        for (int j = 0; j <= p; ++j) D(kk, j) *= factor;
        factor *= (p - kk);
    }
}

std::vector<std::vector<double>> NurbsBasis::comp_Binomial_Coefficients(int k) {
    std::vector<std::vector<double>> bin;
    if (k < 0) return bin;
    bin.push_back(std::vector<double>(1, 1.0));
    for (int a = 1; a <= k; ++a) {
        std::vector<double> row(a + 1, 0.0);
        row[0] = 1.0;
        // Each entry follows from its left neighbour; row 4 becomes 1, 4, 6, 4, 1.
        for (int b = 0; b < a; ++b) row[b + 1] = row[b] * (a - b) / (b + 1);
        row[a] = 1.0;
        bin.push_back(row);
    }
    return bin;
}

bool NurbsBasis::check_Knot_Vector(const std::vector<double>& U) {
    // Equal neighbours pass, since repeated knots are allowed.
    for (std::size_t j = 1; j < U.size(); ++j)
        if (U[j] - U[j - 1] < 0.0) return false;
    return true;
}

int compute_binomial(int n, int k) {
    if (k < 0 || n < 0 || k > n) return 0;
    // By symmetry the shorter product is used: C(6, 4) is computed as C(6, 2) = 5 * 6 / 2 = 15.
    if (k > n - k) k = n - k;
    long long result = 1;
    for (int j = 1; j <= k; ++j) result = result * (n - k + j) / j;  // exact at every step
    return static_cast<int>(result);
}

double max_value(double a, double b) { return a > b ? a : b; }
double min_value(double a, double b) { return a < b ? a : b; }

// Meant for a >= 0 and b > 0: 7 / 2 gives 3 plus 1 for the remainder, and 6 / 2 stays 3.
int ceil_division(int a, int b) { return a / b + (a % b != 0 ? 1 : 0); }
