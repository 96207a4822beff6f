#include "math/solver/SolverEigenSubspaceIt.h"

#include "Timing.h"
#include "control/Domain.h"
#include "math/global_mat_vec/CscForm.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/RowBlockKernels.h"
#include "math/ublas/solver/SymmetricEigenBounds.h"
#include "output/LogSinks.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <utility>

using boost::numeric::ublas::matrix;
using boost::numeric::ublas::vector;

SolverEigenSubspaceIt::SolverEigenSubspaceIt(int id, int max_num_iter, double rel_tolerance,
                                             std::string bandwith_algorithm, double sloan_1_,
                                             double sloan_2_)
    : SolverEigenBasis(id, std::move(bandwith_algorithm), sloan_1_, sloan_2_, rel_tolerance,
                       max_num_iter),
      factor(id),
      max_Iterations(max_num_iter),
      tolerance(rel_tolerance) {
    // The factor solves the systems of this solver's numbering.
    factor.share_Equation_Records(*this);
}

GlobalSparseMatrixBasis* SolverEigenSubspaceIt::create_GlobalSparseMatrix(
    std::vector<Domain*> domains, std::vector<Contact*> contacts) {
    return new GlobalSparseMatrixCscSym(std::move(domains), std::move(contacts));
}

GlobalSparseMatrixBasis* SolverEigenSubspaceIt::create_GlobalSparseMatrix(Domain* domain) {
    return new GlobalSparseMatrixCscSym(domain->get_Elements());
}

int SolverEigenSubspaceIt::block_Size(int p, int n) { return std::min({p + 8, 2 * p, n}); }

namespace {

const char* const kHeading = "Error in SolverEigenSubspaceIt::solve_Eigen_System:";

// A block of q vectors of n entries, column after column (the form of the
// solves' right-hand sides).
struct Block {
    int n, q;
    std::vector<double> v;
    Block(int n_, int q_) : n(n_), q(q_), v(static_cast<std::size_t>(n_) * static_cast<std::size_t>(q_), 0.0) {}
    double* col(int c) { return v.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(n); }
    const double* col(int c) const { return v.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(n); }
};

double dot(const double* a, const double* b, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// The work blocks of the products below, kept from call to call so that
// the iterations between two factorizations fault their pages in once; each
// is as large as the iteration block.
struct ProductWork {
    RowBlock x, y;            // a block and its product, row-wise
    std::vector<double> out;  // X Q
};
thread_local ProductWork t_Product_Work;

// Frees the products' work blocks where memory is needed for a factorization
// or beside the factor in its last solve (they are made again by the next
// product).
void release_Product_Work() { t_Product_Work = ProductWork(); }

// Y := A X for the symmetric matrix A (upper triangle in compressed
// columns) and every column of X at once: the block is turned row-wise so
// that each stored entry acts on all q values of a row.
void multiply(const GlobalSparseMatrixCscSym& A, const Block& X, Block& Y) {
    RowBlock& x = t_Product_Work.x;
    RowBlock& y = t_Product_Work.y;
    x.assign(X.v.data(), X.n, X.q);
    multiply_Symmetric_Block(X.n, A.get_Ap(), A.get_Ai(), A.get_Ax(), x, y);
    y.copy_To(Y.v.data());
}

// The BLAS the sparse Cholesky brought with it (loaded with K's factor, so
// present whenever the iteration runs): dgemm for the dense block products,
// which then run at the speed of the block solves. Looked up until found;
// where it is absent the loops below stand in.
using DgemmFn = void (*)(const char*, const char*, const int*, const int*, const int*, const double*,
                         const double*, const int*, const double*, const int*, const double*, double*, const int*);

DgemmFn blas_Dgemm() {
    static DgemmFn f = nullptr;
    if (f == nullptr) f = reinterpret_cast<DgemmFn>(dlsym(RTLD_DEFAULT, "dgemm_"));
    return f;
}

// P(c, e) := P(e, c) := A_c . B_e for c <= e (A, B: blocks of q columns):
// the projection of a symmetric matrix onto a block, B = (matrix) A, or
// A = (matrix)^-1 B, taken from the upper triangle.
void project(const Block& A, const Block& B, matrix<double>& P) {
    const int n = A.n, q = A.q;
    if (DgemmFn dgemm = blas_Dgemm(); dgemm != nullptr && n > 0 && q > 0) {
        std::vector<double> C(static_cast<std::size_t>(q) * static_cast<std::size_t>(q));
        const double one = 1.0, zero = 0.0;
        dgemm("T", "N", &q, &q, &n, &one, A.v.data(), &n, B.v.data(), &n, &zero, C.data(), &q);
        for (int c = 0; c < q; ++c)
            for (int e = c; e < q; ++e) P(c, e) = P(e, c) = C[static_cast<std::size_t>(e) * q + c];
        return;
    }
    for (int c = 0; c < q; ++c)
        for (int e = c; e < q; ++e) P(c, e) = P(e, c) = dot(A.col(c), B.col(e), n);
}

// X := X * Q.
void multiply_Block(Block& X, const matrix<double>& Q) {
    const int n = X.n, q = X.q;
    if (DgemmFn dgemm = blas_Dgemm(); dgemm != nullptr && n > 0 && q > 0) {
        // Q is stored by rows: as columns it is Q', hence "T".
        std::vector<double>& out = t_Product_Work.out;
        out.resize(X.v.size());
        const double one = 1.0, zero = 0.0;
        dgemm("N", "T", &n, &q, &q, &one, X.v.data(), &n, &Q.data()[0], &q, &zero, out.data(), &n);
        std::swap(X.v, out);
        return;
    }
    std::vector<double> row(static_cast<std::size_t>(q)), out(static_cast<std::size_t>(q));
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < q; ++c) row[c] = X.col(c)[i];
        for (int e = 0; e < q; ++e) {
            double s = 0.0;
            for (int c = 0; c < q; ++c) s += row[c] * Q(c, e);
            out[e] = s;
        }
        for (int e = 0; e < q; ++e) X.col(e)[i] = out[e];
    }
}

// The first pivot of the Cholesky factorization of the symmetric A that is
// not positive, as (index from 0, value); index -1 when A is positive definite.
std::pair<int, double> first_Nonpositive_Pivot(matrix<double> A) {
    const int q = static_cast<int>(A.size1());
    for (int j = 0; j < q; ++j) {
        double d = A(j, j);
        for (int k = 0; k < j; ++k) d -= A(j, k) * A(j, k);
        if (!(d > 0.0)) return {j, d};
        const double l = std::sqrt(d);
        A(j, j) = l;
        for (int i = j + 1; i < q; ++i) {
            double sum = A(i, j);
            for (int k = 0; k < j; ++k) sum -= A(i, k) * A(j, k);
            A(i, j) = sum / l;
        }
    }
    return {-1, 0.0};
}

// What stopped a projection solved again: the cause, the iteration vector
// (from 1) that shows it and its value.
struct Unsolved {
    SolverEigenBasis::Cause cause = SolverEigenBasis::Cause::None;
    int vector = 0;
    double value = 0.0;
};

// Phi := the columns of Xbar made M-orthonormal by Gram-Schmidt, each with two
// passes (the second removes what rounding left of the earlier directions),
// and MPhi := M Phi. Every Phi_c is a combination of Xbar_1 ... Xbar_c, so Phi
// spans the subspace of Xbar and the Ritz pairs of the projection stay the
// same. MXbar holds M Xbar. Reports the first column on which M is not
// positive, or that nothing is left of after removing the columns before it.
Unsolved make_M_Orthonormal(const GlobalSparseMatrixCscSym& M, const Block& Xbar, const Block& MXbar, Block& Phi,
                            Block& MPhi) {
    using Cause = SolverEigenBasis::Cause;
    const int n = Xbar.n, q = Xbar.q;
    Block u(n, 1), y(n, 1);
    for (int c = 0; c < q; ++c) {
        // Xbar_c = K^-1 M x: x'Mx <= 0 here or below shows M, not the block.
        const double before = dot(Xbar.col(c), MXbar.col(c), n);
        if (!(before > 0.0)) return {Cause::Mass, c + 1, before};
        std::copy(Xbar.col(c), Xbar.col(c) + n, u.col(0));
        for (int pass = 0; pass < 2; ++pass)
            for (int e = 0; e < c; ++e) {
                const double a = dot(MPhi.col(e), u.col(0), n);
                const double* phi = Phi.col(e);
                for (int i = 0; i < n; ++i) u.col(0)[i] -= a * phi[i];
            }
        multiply(M, u, y);
        const double norm = dot(u.col(0), y.col(0), n);
        if (!(norm > 0.0)) {
            const bool nothing_Left = std::all_of(u.v.begin(), u.v.end(), [](double x) { return x == 0.0; });
            return {nothing_Left ? Cause::Dependent : Cause::Mass, c + 1, norm};
        }
        const double scale = 1.0 / std::sqrt(norm);
        for (int i = 0; i < n; ++i) {
            Phi.col(c)[i] = scale * u.col(0)[i];
            MPhi.col(c)[i] = scale * y.col(0)[i];
        }
    }
    return {};
}

// The projected problem solved again after it failed on Xbar (in Xbar, with
// M Xbar in X): on the same subspace with M-orthonormal vectors Phi, Kp :=
// Phi'K Phi and Mp := Phi'M Phi (the identity up to rounding). Xbar and X
// then hold Phi and M Phi, as the iteration expects of the vectors the
// projection was made on and of the block after it. ok tells
// whether the generalized Jacobi solver succeeded; when it did not, the
// result names the matrix that is not positive definite on the vectors.
Unsolved solve_Projection_Again(const GlobalSparseMatrixCscSym& K, const GlobalSparseMatrixCscSym& M,
                                Block& Xbar, Block& X, matrix<double>& Kp, matrix<double>& Mp,
                                matrix<double>& Q, vector<double>& lambda, UblasSolverEigenGenJacobi& jacobi,
                                bool& ok) {
    using Cause = SolverEigenBasis::Cause;
    const int n = X.n, q = X.q;
    Block Phi(n, q), MPhi(n, q);
    const Unsolved basis = make_M_Orthonormal(M, Xbar, X, Phi, MPhi);
    if (basis.cause != Cause::None) return basis;
    Block KPhi(n, q);
    multiply(K, Phi, KPhi);
    project(KPhi, Phi, Kp);
    project(MPhi, Phi, Mp);
    const matrix<double> Kp_Projected = Kp, Mp_Projected = Mp;
    jacobi.solve_Eigen_System(Kp, Mp, Q, lambda, ok);
    std::swap(X.v, MPhi.v);
    std::swap(Xbar.v, Phi.v);
    if (ok) return {};
    std::pair<int, double> pivot = first_Nonpositive_Pivot(Kp_Projected);
    if (pivot.first >= 0) return {Cause::Stiffness, pivot.first + 1, pivot.second};
    pivot = first_Nonpositive_Pivot(Mp_Projected);
    if (pivot.first >= 0) return {Cause::Mass, pivot.first + 1, pivot.second};
    return {};
}

// The number of eigenvalues of K phi = lambda M phi with |lambda| < sigma,
// by Sylvester's law of inertia, or -1 when a pivot of a shifted matrix is
// refused (sigma on an eigenvalue). For K positive definite and any
// symmetric M, K - sigma M has one negative eigenvalue for every lambda in
// (0, sigma) and K + sigma M one for every lambda in (-sigma, 0); for M
// positive semidefinite too there is no negative lambda, and K + sigma M is
// not factorized. For an indefinite K (with M positive semidefinite, as the
// identity of the tangent's eigenvalues) the negative eigenvalues of
// K - t M grow by one at every eigenvalue t passes, so that
// nu(K - sigma M) - nu(K + sigma M) counts those in (-sigma, sigma).
// negative receives how many of them are negative: nu(K + sigma M), or
// nu(K) - nu(K + sigma M) for an indefinite K. factorizations counts the
// shifted matrices factorized.
// The negative eigenvalues of K + a M for each a of shifts (-1 from the
// first shift whose factor meets a null pivot on): by the LDL' on the
// supernodal analysis of K's factor where M lies in K's pattern (the
// operations and the BLAS of K's Cholesky factor, no analysis of its own),
// else by the multifrontal LDL' of ShiftedInertia in the ordering of K's
// factor. The factor held gives way to the count: its storage holds the
// count's factor where it is supernodal, else it is freed first (the
// multifrontal factorization's memory takes its place). seconds receives
// the wall-clock time of the count.
std::vector<int> shifted_Counts(SolverSandiaLDL& factor, ShiftedInertia& counter, const GlobalSparseMatrixCscSym& K,
                                const std::vector<double>& shifts, const GlobalSparseMatrixCscSym& M, bool M_Within_K,
                                double& seconds) {
    if (M_Within_K) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<int> counts = factor.negative_Pivots_Of_Shifted(K, shifts, M, true);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!counts.empty()) return counts;
    }
    factor.release_Factor();
    std::vector<int> counts = counter.negative_Eigenvalues(K, shifts, M, factor.get_Ordering());
    seconds = counter.get_Seconds();
    return counts;
}

struct Inertia {
    const GlobalSparseMatrixCscSym& K;
    const GlobalSparseMatrixCscSym& M;
    int negative_Of_K;      // nu(K)
    bool M_Semidefinite;
    bool M_Within_K;        // M's entries lie in K's pattern
    SolverSandiaLDL& factor;  // its analysis of K's pattern, its ordering
    ShiftedInertia& counter;
    int factorizations = 0;
    double seconds = 0.0;

    int eigenvalues_Below(double sigma, int& negative) {
        // K + sigma M has no negative pivot where K is definite and M
        // semidefinite: only K - sigma M is factorized then.
        std::vector<double> shifts{-sigma};
        if (!(negative_Of_K == 0 && M_Semidefinite)) shifts.push_back(sigma);
        double count_Seconds = 0.0;
        const std::vector<int> counts = shifted_Counts(factor, counter, K, shifts, M, M_Within_K, count_Seconds);
        factorizations += counts[0] < 0 ? 1 : static_cast<int>(shifts.size());
        seconds += count_Seconds;
        const int below = counts[0];
        if (below < 0) return -1;
        const int above = shifts.size() == 1 ? 0 : counts[1];
        if (above < 0) return -1;
        negative = negative_Of_K == 0 ? above : negative_Of_K - above;
        return negative_Of_K == 0 ? below + above : below - above;
    }
};

// The relative accuracy the Ritz values of the block have reached, as
// margins m_j = 2 eps_j (at least kCountFloor): for the Ritz pair
// (theta, phi) and w = K^-1 M phi, the operator K^-1 M is self-adjoint in the
// inner product of N (K where K is positive definite, M otherwise), so some
// eigenvalue lambda has |1/lambda - 1/theta| <= ||w - phi/theta||_N /
// ||phi||_N, that is |theta - lambda| <= eps |lambda| with
// eps = ||theta w - phi||_N / ||phi||_N. Unlike the change between two
// iterations, this bounds how far theta is from an eigenvalue. Phi holds the
// Ritz vectors, W = K^-1 M Phi. Where the block iterates with the factor of
// K - s M (K here that matrix, positive definite), W = (K - s M)^-1 M Phi and
// the bound holds for mu = lambda - s: |theta - lambda| <= eps |mu|, which
// is eps |mu| / |lambda| relative to lambda.
constexpr double kCountFloor = 1e-8;  // below it the inertia of a shift so close is rounding

std::vector<double> ritz_Margins(const GlobalSparseMatrixCscSym& K, const GlobalSparseMatrixCscSym& M, bool K_Definite,
                                 const Block& Phi, const Block& W, const vector<double>& lambda, double s) {
    const int n = Phi.n, q = Phi.q;
    const GlobalSparseMatrixCscSym& N = K_Definite ? K : M;
    // The N-norms of the phi_j, then of the columns r_j = theta_j w_j - phi_j,
    // each block multiplied by N in one pass over its entries.
    Block X(n, q), NX(n, q);
    multiply(N, Phi, NX);
    std::vector<double> norms(static_cast<std::size_t>(q));
    for (int j = 0; j < q; ++j) norms[static_cast<std::size_t>(j)] = std::fabs(dot(Phi.col(j), NX.col(j), n));
    for (int j = 0; j < q; ++j)
        for (int i = 0; i < n; ++i) X.col(j)[i] = (lambda(j) - s) * W.col(j)[i] - Phi.col(j)[i];
    multiply(N, X, NX);
    std::vector<double> margins(static_cast<std::size_t>(q));
    for (int j = 0; j < q; ++j) {
        const double eps = std::sqrt(std::fabs(dot(X.col(j), NX.col(j), n)) / norms[static_cast<std::size_t>(j)]) *
                           (s == 0.0 ? 1.0 : std::fabs((lambda(j) - s) / lambda(j)));
        margins[static_cast<std::size_t>(j)] = std::isfinite(eps) ? std::max(2.0 * eps, kCountFloor) : 1.0;
    }
    return margins;
}

// The count of eigenvalues below a shift sigma that lies in a gap of the
// Ritz values, and the number of Ritz values below it. Each Ritz value
// theta_j stands for an eigenvalue in [|theta_j| (1 - m_j), |theta_j| (1 + m_j)]
// (its margin). The shift is placed above the whole interval of the p-th
// value and below the interval of the next value that does not overlap the
// ones before it, so the cut is extended past a cluster when there is no
// gap at it; it lies just above the highest interval below it (the first
// shift tried is higher by the relative kCountFloor), and where the
// intervals overlap up to the end of the block, just above the last of them. A Ritz value counts as found
// below the shift only when its whole interval lies below it: a value of
// the cluster at the cut never stands in for one that is missing below.
// Where the count equals the number found, every eigenvalue below the shift
// is matched by a reported value. A shift that meets an eigenvalue (a
// refused pivot) is moved within the gap; counted stays -1 when every shift
// tried was refused.
struct ShiftCount {
    int counted = -1;
    int negative = 0;  // of those counted
    int found = 0;
    int found_Negative = 0;  // of those found
    double shift = 0.0;
};

ShiftCount count_Below_Shift(Inertia& inertia, const vector<double>& lambda, const std::vector<double>& margins,
                             int p) {
    const int q = static_cast<int>(lambda.size());
    auto low = [&](int j) { return std::fabs(lambda(j)) * (1.0 - margins[static_cast<std::size_t>(j)]); };
    auto high = [&](int j) { return std::fabs(lambda(j)) * (1.0 + margins[static_cast<std::size_t>(j)]); };
    double top = 0.0;
    for (int j = 0; j < p; ++j) top = std::max(top, high(j));
    int k = p;  // the Ritz values below the shift
    while (k < q && !(low(k) > top)) top = std::max(top, high(k++));
    // Just above the cluster: an eigenvalue of the block's next Ritz value
    // may lie anywhere below that value, so a shift further up would count
    // it where the block has not resolved it yet.
    const double limit = k < q ? low(k) : std::numeric_limits<double>::infinity();
    std::vector<double> shifts;
    for (double step = kCountFloor; step < 0.5; step *= 10.0)
        if (top * (1.0 + step) < limit) shifts.push_back(top * (1.0 + step));
    if (k < q)
        for (const double f : {0.5, 0.25, 0.75}) shifts.push_back(top + f * (limit - top));
    ShiftCount count;
    for (const double sigma : shifts) {
        count.shift = sigma;
        count.counted = inertia.eigenvalues_Below(sigma, count.negative);
        if (count.counted < 0) continue;
        for (int j = 0; j < q; ++j) {
            if (!(high(j) < sigma)) continue;
            ++count.found;
            count.found_Negative += lambda(j) < 0.0 ? 1 : 0;
        }
        return count;
    }
    count.counted = -1;
    return count;
}

// Whether M's entries lie in K's places, so that K - s M has K's pattern
// (the mass and the geometric stiffness of the elements of K have it),
// which keeps the ordering and analysis of K's factor for the shifted one.
bool pattern_Within(const GlobalSparseMatrixCscSym& K, const GlobalSparseMatrixCscSym& M) {
    const int n = K.get_NCols();
    if (M.get_NCols() != n) return false;
    if (K.shares_Pattern_With(M)) return true;
    std::vector<int> column_Of(static_cast<std::size_t>(n), -1);  // the last column a row was seen in, in K
    for (int j = 0; j < n; ++j) {
        for (int k = K.get_Ap()[j]; k < K.get_Ap()[j + 1]; ++k) column_Of[static_cast<std::size_t>(K.get_Ai()[k])] = j;
        for (int k = M.get_Ap()[j]; k < M.get_Ap()[j + 1]; ++k)
            if (column_Of[static_cast<std::size_t>(M.get_Ai()[k])] != j) return false;
    }
    return true;
}

// The shift: the block iterates with the factor of K alone while its
// values converge fast, and with that of K - s M (s just below the wanted
// value) where they lie in a cluster. The wanted value j converges at the
// ratio (lambda_j - s) / (lambda_(q+1) - s) per iteration, its relative
// change as the square of it: with s = 0 that is lambda_p / lambda_(q+1),
// near 1 in a cluster (the silo's 35 lowest buckling factors within 2 %:
// 0.998), and with s below the cluster the gap beyond the block decides.
// Iterations after which a shift is first considered (the block's values
// have settled near the lowest ones), and the counts of the shifted matrix
// after which a solve starts no further placement (one that has started
// runs until it has proven a shift, see place_Shift).
constexpr int kShiftAfter = 3;
// The iterations over which a run stopped by MAX_NUM_ITER measures how its
// change still falls.
constexpr int kRateSpan = 10;
constexpr int kMaxShiftCounts = 6;

// A shift proven to lie below every eigenvalue, placed from the count of the
// shifted matrix itself: count_Below(s) gives the number of eigenvalues in
// (0, s) (-1 where s meets one). The first shift tried is s, choose_Shift's,
// just below the lowest Ritz value `first`; sigma, the shift in use (or 0),
// is proven clear. A Ritz value lies above its eigenvalue, and in a cluster
// that the block has not yet resolved a count may find many eigenvalues
// below s: the shift is moved down, its distance from `first` tripled each
// time (the steps of a shift that the error estimate placed a little too
// high), but never below the middle between the clear sigma and the lowest
// shift refused, so that the tries bisect that interval once the tripled
// step would pass its middle. Every refused try lowers the bound above the
// lowest eigenvalue, which lies above sigma: the placement ends with a
// proven shift, or with sigma only where the eigenvalue is within rounding
// of sigma itself. counts receives the shifted matrices counted.
double place_Shift(const std::function<int(double)>& count_Below, double first, double s, double sigma, int it,
                   int& counts) {
    double refused = std::numeric_limits<double>::infinity();  // the lowest shift refused
    while (s > sigma && (std::isinf(refused) || refused - sigma > kCountFloor * refused)) {
        ++counts;
        const int counted = count_Below(s);
        if (counted == 0) return s;
        rInfo("Subspace Iteration Eigenvalue Solver: the shift %e tried after iteration %d lies above %d "
              "eigenvalues (-1: on one): it is moved down.",
              s, it, counted);
        refused = s;
        const double middle = sigma + 0.5 * (refused - sigma);
        s = std::max(first - 3.0 * (first - s), middle);
    }
    return sigma;
}

// A shift s > sigma (the one in use) where it saves more iterations than
// its factorizations cost (factor_Cost: one factorization in iterations, by
// their operations: about 7 on the silo, the plate and the brick of the
// benchmarks, where 10 were measured),
// else sigma. The wanted values must lie above sigma; the shift lies below
// the first Ritz value by the error still in it (its change times the
// changes to come at the ratio measured between the last two iterations),
// by at least 1e-4 of it, and the count of the shifted matrix proves that it
// lies below the first eigenvalue (the caller). Close to that eigenvalue is
// best: the ratio of the last wanted value is then that of the cluster's
// width to the gap beyond the block (measured on the silo, 30 values: 95
// iterations, against 165 with the shift below by half the wanted values'
// spread). The rates are estimated with the block's last Ritz value for
// lambda_(q+1).
double choose_Shift(const vector<double>& lambda, const vector<double>& r, const std::vector<double>& r_Before,
                    int wanted, double sigma, double tolerance, double factor_Cost) {
    const int q = static_cast<int>(lambda.size());
    if (wanted < 1 || wanted >= q) return sigma;
    double r_Max = 0.0;
    for (int j = 0; j < wanted; ++j) {
        if (!(lambda(j) > sigma)) return sigma;
        r_Max = std::max(r_Max, r(j));
    }
    const double first = lambda(0), last = lambda(wanted - 1), beyond = lambda(q - 1);
    if (!(r_Max > tolerance) || !(beyond > last)) return sigma;
    const double ratio = r_Before[0] > 0.0 ? std::min(r(0) / r_Before[0], 0.999) : 0.999;
    const double error = first * r(0) * ratio / (1.0 - ratio);
    const double s = first - std::min(std::max(error, 1e-4 * first), 0.5 * first);
    if (!(s > sigma)) return sigma;
    auto iterations = [&](double shift) {
        return std::log(tolerance / r_Max) / (2.0 * std::log((last - shift) / (beyond - shift)));
    };
    // One count and one factorization at least; ten iterations of margin.
    return iterations(sigma) - iterations(s) > 3.0 * factor_Cost + 10.0 ? s : sigma;
}

// The projected buckling problem with K as the metric: Mp q = nu Kp q with
// Kp positive definite and Mp indefinite (the symmetric-definite form), by
// the Cholesky factor Kp = L L' (of Kp scaled to a unit diagonal) and the
// symmetric eigenproblem of L^-1 Mp L^-T. lambda_j = 1/nu_j (the largest
// |nu| give the smallest |lambda|); column j of Q is K-orthogonal to the
// others and scaled so that |q' Mp q| = 1, as the M-normalized vectors of the
// other form. Returns the first pivot of Kp that is not positive (index from
// 0, value), index -1 when solved.
std::pair<int, double> solve_With_K_Metric(const matrix<double>& Kp, const matrix<double>& Mp, matrix<double>& Q,
                                           vector<double>& lambda) {
    const int q = static_cast<int>(Kp.size1());
    vector<double> scale(q);
    for (int i = 0; i < q; ++i) {
        if (!(Kp(i, i) > 0.0)) return {i, Kp(i, i)};
        scale(i) = 1.0 / std::sqrt(Kp(i, i));
    }
    matrix<double> L(q, q, 0.0);
    for (int j = 0; j < q; ++j) {
        double d = Kp(j, j) * scale(j) * scale(j);
        for (int k = 0; k < j; ++k) d -= L(j, k) * L(j, k);
        if (!(d > 0.0)) return {j, d};
        L(j, j) = std::sqrt(d);
        for (int i = j + 1; i < q; ++i) {
            double sum = Kp(i, j) * scale(i) * scale(j);
            for (int k = 0; k < j; ++k) sum -= L(i, k) * L(j, k);
            L(i, j) = sum / L(j, j);
        }
    }
    // C = L^-1 (S Mp S) L^-T, S = diag(scale).
    matrix<double> B(q, q);
    for (int i = 0; i < q; ++i)
        for (int j = 0; j < q; ++j) B(i, j) = Mp(i, j) * scale(i) * scale(j);
    for (int c = 0; c < q; ++c)  // B := L^-1 B, column by column
        for (int i = 0; i < q; ++i) {
            double sum = B(i, c);
            for (int k = 0; k < i; ++k) sum -= L(i, k) * B(k, c);
            B(i, c) = sum / L(i, i);
        }
    matrix<double> C(q, q);
    for (int r = 0; r < q; ++r)  // C := B L^-T: row r solves L y = B(r, :)'
        for (int i = 0; i < q; ++i) {
            double sum = B(r, i);
            for (int k = 0; k < i; ++k) sum -= L(i, k) * C(r, k);
            C(r, i) = sum / L(i, i);
        }
    for (int i = 0; i < q; ++i)
        for (int j = i + 1; j < q; ++j) C(i, j) = C(j, i) = 0.5 * (C(i, j) + C(j, i));
    vector<double> nu;
    matrix<double> V;
    symmetric_Eigen_Jacobi(C, nu, V);
    // Q = S L^-T V.
    Q.resize(q, q, false);
    for (int c = 0; c < q; ++c) {
        for (int i = q - 1; i >= 0; --i) {
            double sum = V(i, c);
            for (int k = i + 1; k < q; ++k) sum -= L(k, i) * Q(k, c);
            Q(i, c) = sum / L(i, i);
        }
        const double m = nu(c) != 0.0 ? 1.0 / std::sqrt(std::fabs(nu(c))) : 1.0;
        for (int i = 0; i < q; ++i) Q(i, c) *= scale(i) * m;
        lambda(c) = nu(c) != 0.0 ? 1.0 / nu(c) : std::numeric_limits<double>::max();
    }
    return {-1, 0.0};
}

// The columns of Y made N-orthonormal (N symmetric, positive definite on
// them) and N-orthogonal to the N-orthonormal columns of F (NF = N F), by
// Gram-Schmidt with two passes; NY receives N Y. A column of which nothing
// is left is replaced by a seeded pseudo-random vector and made orthogonal
// in its place.
void make_N_Orthonormal(const GlobalSparseMatrixCscSym& N, const Block& F, const Block& NF, Block& Y, Block& NY,
                        std::mt19937& seeded) {
    const int n = Y.n;
    Block u(n, 1), Nu(n, 1);
    for (int c = 0; c < Y.q; ++c) {
        for (int attempt = 0;; ++attempt) {
            std::copy(Y.col(c), Y.col(c) + n, u.col(0));
            multiply(N, u, Nu);
            const double before = dot(u.col(0), Nu.col(0), n);
            for (int pass = 0; pass < 2; ++pass) {
                for (int e = 0; e < F.q; ++e) {
                    const double a = dot(NF.col(e), u.col(0), n);
                    for (int i = 0; i < n; ++i) u.col(0)[i] -= a * F.col(e)[i];
                }
                for (int e = 0; e < c; ++e) {
                    const double a = dot(NY.col(e), u.col(0), n);
                    for (int i = 0; i < n; ++i) u.col(0)[i] -= a * Y.col(e)[i];
                }
            }
            multiply(N, u, Nu);
            const double norm = dot(u.col(0), Nu.col(0), n);
            if ((norm > 1e-20 * before && norm > 0.0) || attempt == 3) {
                const double scale = norm > 0.0 ? 1.0 / std::sqrt(norm) : 0.0;
                for (int i = 0; i < n; ++i) {
                    Y.col(c)[i] = scale * u.col(0)[i];
                    NY.col(c)[i] = scale * Nu.col(0)[i];
                }
                break;
            }
            for (int i = 0; i < n; ++i) Y.col(c)[i] = static_cast<double>(seeded()) / 4294967296.0 - 0.5;
        }
    }
}

// The Ritz pairs nearest the shift s of K phi = lambda M phi outside the span
// of the block's Ritz vectors F (N-orthonormal, NF = N F; N = K where K is positive
// definite, M otherwise): a block shift-invert iteration with the held
// factor of K - s M. The operator (K - s M)^-1 M is self-adjoint in the inner
// product of K and of M, its eigenvalues 1/(lambda - s), so the block,
// N-orthogonal to F after every step, turns towards the eigenvectors whose
// eigenvalues lie nearest s. Each step projects the pencil onto the
// N-orthonormal block and solves the small symmetric problem. The block holds
// wanted + 4 vectors; the iteration stops when the wanted + 2 values nearest
// s change by at most the tolerance, or after max_Iterations steps.
struct Search {
    Block vectors{0, 0};         // N-orthonormal Ritz vectors, nearest s first
    std::vector<double> values;  // their Ritz values
    int iterations = 0;
    bool converged = false;
};

// The search brings the missing directions into the block, whose iteration
// then converges them to the solver's tolerance: a looser one serves it.
constexpr double kSearchTolerance = 1e-8;
// A Ritz vector whose margin is wider than this is no eigenvector yet.
constexpr double kSearchSpanMargin = 1e-4;

Search shift_Invert_Search(ShiftedInertia& shifted, const GlobalSparseMatrixCscSym& K,
                           const GlobalSparseMatrixCscSym& M, bool K_Definite, const Block& F, const Block& NF,
                           int wanted, double s, double tolerance, int max_Iterations, std::mt19937& seeded) {
    const int n = F.n;
    const int b = std::min(wanted + 4, n - F.q);
    Search search;
    if (b <= 0) return search;
    const GlobalSparseMatrixCscSym& N = K_Definite ? K : M;
    const GlobalSparseMatrixCscSym& O = K_Definite ? M : K;  // the other matrix
    const int watched = std::min(b, wanted + 2);
    Block Z(n, b), Y(n, b), NY(n, b), OY(n, b);
    for (double& x : Z.v) x = static_cast<double>(seeded()) / 4294967296.0 - 0.5;
    make_N_Orthonormal(N, F, NF, Z, NY, seeded);
    std::vector<double> theta(static_cast<std::size_t>(b)), previous(static_cast<std::size_t>(b), 0.0);
    matrix<double> A(b, b), V;
    vector<double> w;
    for (int it = 1; it <= max_Iterations; ++it) {
        search.iterations = it;
        multiply(M, Z, Y);
        shifted.solve_Held(Y.v, n, b);
        make_N_Orthonormal(N, F, NF, Y, NY, seeded);
        multiply(O, Y, OY);
        project(OY, Y, A);
        symmetric_Eigen_Jacobi(A, w, V);
        // N = K: Y'MY v = (1/lambda) v; N = M: Y'KY v = lambda v.
        for (int c = 0; c < b; ++c)
            theta[static_cast<std::size_t>(c)] = K_Definite ? (w(c) != 0.0 ? 1.0 / w(c)
                                                                            : std::numeric_limits<double>::max())
                                                            : w(c);
        std::vector<int> by_Distance(static_cast<std::size_t>(b));
        for (int c = 0; c < b; ++c) by_Distance[static_cast<std::size_t>(c)] = c;
        std::stable_sort(by_Distance.begin(), by_Distance.end(), [&](int x, int y) {
            return std::fabs(theta[static_cast<std::size_t>(x)] - s) < std::fabs(theta[static_cast<std::size_t>(y)] - s);
        });
        matrix<double> Q(b, b);
        std::vector<double> sorted(static_cast<std::size_t>(b));
        for (int c = 0; c < b; ++c) {
            const int from = by_Distance[static_cast<std::size_t>(c)];
            sorted[static_cast<std::size_t>(c)] = theta[static_cast<std::size_t>(from)];
            for (int i = 0; i < b; ++i) Q(i, c) = V(i, from);
        }
        Z = Y;
        multiply_Block(Z, Q);
        bool met = true;
        for (int c = 0; c < watched; ++c)
            met = met && std::fabs(sorted[static_cast<std::size_t>(c)] - previous[static_cast<std::size_t>(c)]) <=
                             tolerance * std::fabs(sorted[static_cast<std::size_t>(c)]);
        previous = sorted;
        if (met) {
            search.converged = true;
            break;
        }
    }
    search.vectors = Z;
    search.values = previous;
    return search;
}

}  // namespace

void SolverEigenSubspaceIt::solve_Eigen_System(GlobalMatrixBasis* stiffness, GlobalMatrixBasis* mass, int p,
                                               std::vector<GlobalVectorBasis*> eigenvectors,
                                               GlobalVectorBasis* eigenvalues, bool& converged) {
    solve_Eigen_System(stiffness, mass, p, std::move(eigenvectors), eigenvalues, converged, SecondMatrix::Symmetric);
}

void SolverEigenSubspaceIt::solve_Eigen_System(GlobalMatrixBasis* stiffness, GlobalMatrixBasis* mass, int p,
                                               std::vector<GlobalVectorBasis*> eigenvectors,
                                               GlobalVectorBasis* eigenvalues, bool& converged,
                                               SecondMatrix second) {
    rInfo("Skyline eigenvalue solver 'Subspace Iteration' started!");
    const double start = get_clock_seconds();

    std::unique_ptr<GlobalSparseMatrixCscSym> K_held, M_held;
    const GlobalSparseMatrixCscSym* K = as_Csc(stiffness, K_held);
    const GlobalSparseMatrixCscSym* M = K != nullptr ? as_Csc(mass, M_held) : nullptr;
    if (K == nullptr || M == nullptr) OLVEX_FAIL_LINES(kHeading, "Unknown or not fitting matrix type!");
    const int n = K->get_NCols();
    if (p < 0 || static_cast<int>(eigenvectors.size()) != p)
        OLVEX_FAIL_LINES(kHeading, "A wrong number of Eigenvectors for storing the result has been given.");
    for (GlobalVectorBasis* v : eigenvectors) {
        if (dynamic_cast<GlobalVectorC*>(v) == nullptr)
            OLVEX_FAIL_LINES(kHeading, "A given Eigenvector for storing the result is not of correct type.");
        if (v->get_Size() != n)
            OLVEX_FAIL_LINES(kHeading, "A given Eigenvector for storing the result is not of correct size.");
    }
    if (eigenvalues == nullptr || eigenvalues->get_Size() != p)
        OLVEX_FAIL_LINES(kHeading, "The given Eigenvalue vector is not of correct size.");
    if (M->get_NCols() != n || M->get_NRows() != K->get_NRows()) OLVEX_FAIL_LINES(kHeading, "matrices size mismatch.");
    if (p > n) OLVEX_FAIL_LINES(kHeading, "More eigenpairs are wanted than the system has equations.");

    int q = block_Size(p, n);

    Block X(n, q), work(n, q);
    matrix<double> Kp(q, q), Mp(q, q), Q(q, q);
    vector<double> lambda(q), d(q), r(q);
    std::fill(d.begin(), d.end(), 0.0);
    std::fill(r.begin(), r.end(), 0.0);
    bool ok = false;

    // Start block: M*(1,...,1), then M*e_j for the equations j of largest
    // |M(j,j)/K(j,j)| (a later j wins on equal values).
    auto start_Block = [&] {
        std::fill(work.v.begin(), work.v.end(), 0.0);
        std::vector<double> ratio(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) ratio[j] = diagonal_Entry(*M, j) / diagonal_Entry(*K, j);
        if (q >= 1) std::fill(work.col(0), work.col(0) + n, 1.0);
        for (int c = 2; c <= q; ++c) {
            int best = 0;
            for (int j = 1; j < n; ++j)
                if (std::fabs(ratio[j]) >= std::fabs(ratio[best])) best = j;
            ratio[best] = 0.0;
            work.col(c - 1)[best] = 1.0;
        }
        multiply(*M, work, X);
    };
    start_Block();

    // K factorized once by the sparse Cholesky of the direct solver, with
    // its ordering and its pivot test: a model that is not supported or is
    // a mechanism is refused, naming the node and DOF. An unchanged K keeps
    // the factor of the previous solve.
    const int factorizations = factor.get_Nmb_Factorizations();
    const int orderings = factor.get_Nmb_Orderings_Computed();
    const double factor_Start = get_clock_seconds();
    release_Product_Work();
    factor.factorize_For(*K, kHeading);
    const double factor_Seconds = get_elapsed_seconds(factor_Start);
    const double ordering_Seconds = factor.get_Nmb_Orderings_Computed() != orderings ? factor.get_Analysis_Seconds() : 0.0;
    if (factor.get_Nmb_Factorizations() == factorizations)
        rInfo("Subspace Iteration Eigenvalue Solver: the stiffness is unchanged, its factor is reused.");
    else
        rInfo("Subspace Iteration Eigenvalue Solver: %s factorization of %d equations in %f seconds (ordering %f "
              "seconds of them, %.0f entries in the factor, %d negative pivots, BLAS threads: %d).",
              factor.get_Factor_Method().c_str(), n, factor_Seconds, ordering_Seconds,
              factor.get_Factor_Entries(), factor.get_Nmb_Negative_Pivots(), SolverSandiaLDL::get_Blas_Threads());

    // nu(K), which the counts read; K's factor may give way to that of
    // K - sigma M below.
    const int negative_Of_K = factor.get_Nmb_Negative_Pivots();
    // The block iterates with the factor of K, or of K - sigma M once a shift
    // just below the wanted values pays (see choose_Shift): the iteration
    // matrix, and the projections give mu = lambda - sigma.
    double sigma = 0.0;
    const bool M_Within_K = pattern_Within(*K, *M);
    const bool shiftable = negative_Of_K == 0 && q < n && M_Within_K;
    int shift_Counts = 0;  // shifted matrices counted for the shift
    // K - s M in values of its own on K's pattern. The iterations solve with
    // its factor only: it is formed where its entries are read (its
    // factorization, the margins, a projection made again; the same numbers
    // each time) and dropped right after, so that it does not stand beside
    // the factor.
    auto shifted_Matrix = [&](double s) {
        std::unique_ptr<GlobalSparseMatrixCscSym> shifted(static_cast<GlobalSparseMatrixCscSym*>(
            const_cast<GlobalSparseMatrixCscSym*>(K)->give_Copy_Sharing_Pattern(true)));
        shifted->add(-s, const_cast<GlobalSparseMatrixCscSym*>(M));
        return shifted;
    };
    std::unique_ptr<GlobalSparseMatrixCscSym> K_Shifted;  // K - sigma M while its entries are read
    auto iteration_Matrix = [&]() -> const GlobalSparseMatrixCscSym& {
        if (sigma == 0.0) return *K;
        if (!K_Shifted) K_Shifted = shifted_Matrix(sigma);
        return *K_Shifted;
    };
    auto refactorize = [&] {
        release_Product_Work();
        if (sigma != 0.0) {
            const bool definite = factor.factorize_Counting_Negative_Pivots(iteration_Matrix()) == 0;
            K_Shifted.reset();
            if (definite) return;
        }
        sigma = 0.0;
        factor.factorize_For(*K, kHeading);
    };
    std::vector<double> r_Before(static_cast<std::size_t>(q), 0.0);  // r of the iteration before

    bool have_Results = true;
    last_Report = Report();
    // After convergence the eigenvalues below a shift in a gap of the Ritz
    // values at or above the cut are counted; where the block holds fewer,
    // they are searched for next to the shift with the factor of the shifted
    // matrix, the block grows by the vectors found and the iteration goes on,
    // now until every eigenvalue counted below the shift has converged too.
    int must_Converge = p;  // the leading Ritz values the tolerance applies to
    std::vector<double> changes;  // the largest change of those values, per iteration of the round
    int round_Start = 0;    // the last iteration before the block grew
    int rounds = 0;
    std::mt19937 seeded(20240611u);  // the start blocks of the searches
    Block final_Vectors(0, 0);  // K^-1 M Phi of the last count
    bool have_Final = false;
    bool k_Metric = false;  // K as the metric, where M is not positive definite (buckling)
    Report refused;         // how the iteration with M as its metric failed
    for (int it = 1;; ++it) {
        last_Report.iterations = it;
        rDebug("Subspace Iteration Eigenvalue Solver: Iteration no. %d.", it);

        // Inverse iteration of the whole block in one solve, and the
        // projection of K: Kp = Xbar^T K Xbar = Xbar^T X.
        work = X;
        factor.solve_Block(work.v, n, q);
        project(work, X, Kp);
        std::swap(X.v, work.v);
        // Projection of M: Mp = Xbar^T M Xbar; the block becomes M Xbar.
        multiply(*M, X, work);
        project(work, X, Mp);
        std::swap(X.v, work.v);

        if (k_Metric) {
            const std::pair<int, double> pivot = solve_With_K_Metric(Kp, Mp, Q, lambda);
            if (pivot.first >= 0) {
                // The projected K is singular on the block (vectors that M
                // maps to nothing): the solve ends as the first one did.
                rInfo("Subspace Iteration Eigenvalue Solver: with K as its metric the projected K of iteration %d has "
                      "the pivot %g at %d.",
                      it, pivot.second, pivot.first + 1);
                last_Report = refused;
                converged = false;
                have_Results = false;
                break;
            }
        } else {
            gen_Jacobi.solve_Eigen_System(Kp, Mp, Q, lambda, ok);
        }
        if (!k_Metric && !ok) {
            // Inverse iteration turns every vector towards the lowest modes:
            // where these lie far below the rest, the vectors become nearly
            // dependent and their projected M loses its definiteness in
            // rounding. The same subspace with M-orthonormal vectors gives
            // the same Ritz pairs without that loss.
            rWarning("Subspace Iteration Eigenvalue Solver: the projected problem of iteration %d is solved again "
                     "with the iteration vectors made M-orthonormal (the same subspace).",
                     it);
            const Unsolved unsolved =
                solve_Projection_Again(iteration_Matrix(), *M, work, X, Kp, Mp, Q, lambda, gen_Jacobi, ok);
            K_Shifted.reset();
            if (!ok && second == SecondMatrix::Geometric && unsolved.cause == Cause::Mass && rounds == 0 &&
                factor.get_Nmb_Negative_Pivots() == 0) {
                // The geometric stiffness of a load that puts part of the
                // structure in tension is indefinite: the iteration starts
                // again with the positive definite K as its metric,
                // M phi = (1/lambda) K phi, whose largest |1/lambda| are the
                // smallest |lambda| of either sign.
                refused = last_Report;
                refused.outcome = Outcome::NotPositiveDefinite;
                refused.cause = unsolved.cause;
                refused.vector = unsolved.vector;
                refused.value = unsolved.value;
                rInfo("Subspace Iteration Eigenvalue Solver: M is not positive definite on the iteration vectors: the "
                      "iteration starts again with K as its metric (M phi = (1/lambda) K phi).");
                // The lines above in out.err read as a failure; the run goes on.
                rWarning("Subspace Iteration Eigenvalue Solver: the solve goes on: the geometric stiffness is "
                         "indefinite (tension in part of the model), and the buckling factors are found with the "
                         "stiffness as the metric, so the lines above report no failure of the run.");
                k_Metric = true;
                // Its values nearest the shift are not the lowest in
                // magnitude where some are negative: K's factor again.
                if (sigma != 0.0) {
                    sigma = 0.0;
                    refactorize();
                }
                start_Block();
                std::fill(d.begin(), d.end(), 0.0);
                round_Start = it;
                continue;
            }
            if (!ok) {
                converged = false;
                // After the block grew, the vectors of the search brought in
                // the missing directions: where the projection then fails, the
                // eigenvalues counted below the shift are what was missed.
                last_Report.outcome = rounds > 0 ? Outcome::ModesMissed : Outcome::NotPositiveDefinite;
                last_Report.cause = unsolved.cause;
                last_Report.vector = unsolved.vector;
                last_Report.value = unsolved.value;
                have_Results = false;
                break;
            }
            rWarning("Subspace Iteration Eigenvalue Solver: the projected problem of iteration %d is solved.", it);
            // The Jacobi solver's "Error in ..." lines above in out.err read
            // as a failure; the run goes on with the Ritz pairs of the
            // same subspace.
            rWarning("Subspace Iteration Eigenvalue Solver: the solve goes on: the projection on M-orthonormal "
                     "vectors of the same subspace gives its Ritz pairs, so the lines above report no failure of "
                     "the run.");
        }

        // The projections with K - sigma M give lambda - sigma.
        if (sigma != 0.0)
            for (int j = 0; j < q; ++j) lambda(j) += sigma;

        // Ascending absolute value; columns of Q move with their eigenvalues.
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (int j = 1; j < q; ++j) {
                if (std::fabs(lambda(j - 1)) > std::fabs(lambda(j))) {
                    std::swap(lambda(j - 1), lambda(j));
                    for (int i = 0; i < q; ++i) std::swap(Q(i, j - 1), Q(i, j));
                    swapped = true;
                }
            }
        }

        multiply_Block(X, Q);

        for (int j = 0; j < q; ++j) r(j) = std::fabs((lambda(j) - d(j)) / lambda(j));

        bool all_Met = true;
        for (int j = 0; j < must_Converge && all_Met; ++j) all_Met = (r(j) <= tolerance);
        if (it == round_Start + 1) changes.clear();
        changes.push_back(0.0);
        for (int j = 0; j < std::min(must_Converge, q); ++j) changes.back() = std::max(changes.back(), r(j));
        last_Report.pairs_Converged = 0;
        for (int j = 0; j < p; ++j) last_Report.pairs_Converged += r(j) <= tolerance ? 1 : 0;
        if (all_Met && k_Metric && std::none_of(lambda.begin(), lambda.end(), [](double l) { return l > 0.0; })) {
            // No positive factor in the whole block: a load that puts no
            // part of the structure in compression, refused as M was.
            rInfo("Convergence reached after %i iterations for Rel_Tolerance=%e,", it, tolerance);
            last_Report = refused;
            converged = false;
            have_Results = false;
            break;
        }
        // A mode the start block lacks (a partner of a pair whose start
        // vectors all miss it) enters the iteration only through rounding,
        // and the block meanwhile converges slowly towards the next value:
        // where half of MAX_NUM_ITER has passed in a round without
        // convergence, the eigenvalues below the shift are counted once
        // (the margins bound the error of unconverged Ritz values too), and
        // what is missing is searched for as after convergence. A count
        // that finds nothing missing lets the iteration go on unchanged.
        const bool halfway = !all_Met && q < n && p > 0 && max_Iterations >= 2 &&
                             it - round_Start == max_Iterations / 2;
        if (all_Met || halfway) {
            if (all_Met)
                rInfo("Convergence reached after %i iterations for Rel_Tolerance=%e,", it, tolerance);
            else
                rInfo("Subspace Iteration Eigenvalue Solver: no convergence after %d iterations (half of "
                      "MAX_NUM_ITER): the eigenvalues below the shift are counted for modes the block lacks.",
                      it);
            if (q == n || p == 0) {  // the block spans the whole space (or nothing is wanted)
                converged = true;
                break;
            }
            // Halfway: nothing to add, the iteration goes on with K's factor.
            auto go_On = [&] {
                refactorize();
                have_Final = false;
                d = lambda;
            };
            // The final vectors K^-1 M Phi, the last solve with the factor,
            // which gives way to the count below (its storage holds the
            // count's factor, or it is freed): the Ritz vectors (the block
            // the projection was made on, in work, times Q) and the margins
            // below are products with the matrices only.
            release_Product_Work();
            final_Vectors = X;
            factor.solve_Block(final_Vectors.v, n, q);
            have_Final = true;
            // The block the projection was made on is not read again before
            // the next iteration fills it anew: it becomes the Ritz vectors.
            Block Phi = std::move(work);
            work = Block(0, 0);
            multiply_Block(Phi, Q);
            release_Product_Work();  // the margins' products make their blocks anew
            const bool K_Definite = negative_Of_K == 0;
            const std::vector<double> margins =
                ritz_Margins(iteration_Matrix(), *M, K_Definite, Phi, final_Vectors, lambda, sigma);
            K_Shifted.reset();
            // The count's factor stands where K's stood: the products' work
            // blocks need not stand beside it.
            release_Product_Work();
            Inertia inertia{*K, *M, negative_Of_K, second == SecondMatrix::Semidefinite, M_Within_K, factor,
                            this->inertia};
            const ShiftCount count = count_Below_Shift(inertia, lambda, margins, p);
            factor.release_Factor();  // where no count was made (none given)
            last_Report.eigenvalues_Counted = count.counted;
            last_Report.eigenvalues_Found = count.found;
            last_Report.eigenvalues_Negative = count.negative;
            last_Report.shift = count.shift;
            if (count.counted < 0 && halfway) {
                go_On();
                continue;
            }
            if (count.counted < 0) {
                rWarning("Subspace Iteration Eigenvalue Solver: the eigenvalues below %g could not be counted "
                         "(every shift tried up to %g meets an eigenvalue).",
                         std::fabs(lambda(p - 1)), count.shift);
                converged = true;
                break;
            }
            rInfo("Subspace Iteration Eigenvalue Solver: %d eigenvalues lie below the shift %e (the negative pivots "
                  "of the shifted matrices), %d Ritz values of the block whose margins lie below it.",
                  count.counted, count.shift, count.found);
            rInfo("Subspace Iteration Eigenvalue Solver: %d shifted matrices factorized in %f seconds to count the "
                  "eigenvalues below the shift.",
                  inertia.factorizations, inertia.seconds);
            if (count.counted <= count.found && halfway) {
                go_On();
                continue;
            }
            if (count.counted <= count.found) {
                if (count.counted < count.found)
                    rWarning("Subspace Iteration Eigenvalue Solver: %d Ritz values lie below the shift %e and %d "
                             "eigenvalues (rounding in the count).",
                             count.found, count.shift, count.counted);
                converged = true;
                break;
            }
            const int missing = count.counted - count.found;
            // Halfway, more missing values than the block holds say that its
            // margins are still wide (values far from converged), not that
            // it lacks a mode: the iteration goes on unchanged.
            if ((rounds == kMaxRounds || q == n || missing > q) && halfway) {
                rInfo("Subspace Iteration Eigenvalue Solver: %d eigenvalues below the shift are not in the block "
                      "yet: the iteration goes on.",
                      missing);
                go_On();
                continue;
            }
            rInfo("Subspace Iteration Eigenvalue Solver: %d eigenvalues below the shift are missing: they are "
                  "searched for next to the shift with the factor of the shifted matrix.",
                  missing);
            if (rounds == kMaxRounds || q == n) {
                converged = false;
                last_Report.outcome = Outcome::ModesMissed;
                break;
            }
            // The Ritz vectors of the block, N-orthonormal, that the search
            // stays orthogonal to: those found below the shift, and those
            // above it, which would otherwise draw the search to their
            // eigenvalues where these lie nearer the shift than a missing one.
            // After convergence, not the vectors beyond the converged ones
            // whose margins are still wide: they are no eigenvectors yet and
            // may hold much of a missing one (the partner of a pair at the
            // cut), which the search would then never reach; the values it
            // keeps lie below the shift, where every Ritz value is converged.
            const GlobalSparseMatrixCscSym& N = K_Definite ? *K : *M;
            std::vector<int> span;
            for (int c = 0; c < q; ++c)
                if (halfway || !(margins[static_cast<std::size_t>(c)] > kSearchSpanMargin)) span.push_back(c);
            Block F(n, static_cast<int>(span.size())), NF(n, static_cast<int>(span.size()));
            for (std::size_t c = 0; c < span.size(); ++c)
                std::copy(Phi.col(span[c]), Phi.col(span[c]) + n, F.col(static_cast<int>(c)));
            multiply(N, F, NF);
            for (int c = 0; c < F.q; ++c) {
                const double norm = dot(F.col(c), NF.col(c), n);
                const double scale = norm > 0.0 ? 1.0 / std::sqrt(norm) : 0.0;
                for (int i = 0; i < n; ++i) {
                    F.col(c)[i] *= scale;
                    NF.col(c)[i] *= scale;
                }
            }
            // Positive eigenvalues are searched next to +sigma (K - sigma M),
            // negative ones next to -sigma (K + sigma M).
            const int missing_Negative = std::max(0, count.negative - count.found_Negative);
            const int missing_Positive = std::max(0, missing - missing_Negative);
            Block added_Vectors(n, 0);
            std::vector<double> added_Values;
            for (const int side : {1, -1}) {
                const int wanted = side > 0 ? missing_Positive : missing_Negative;
                if (wanted == 0) continue;
                const double s = side * count.shift;
                const double search_Start = get_clock_seconds();
                if (this->inertia.factorize_Held(*K, -s, *M, factor.get_Ordering()) < 0) continue;
                const Search search = shift_Invert_Search(this->inertia, *K, *M, K_Definite, F, NF, wanted, s,
                                                          std::max(tolerance, kSearchTolerance), max_Iterations,
                                                          seeded);
                this->inertia.release_Held();
                std::vector<int> below, beyond;
                for (int c = 0; c < search.vectors.q; ++c) {
                    const double theta = search.values[static_cast<std::size_t>(c)];
                    if ((theta < 0.0) != (side < 0)) continue;
                    (std::fabs(theta) < count.shift ? below : beyond).push_back(c);
                }
                const int kept = static_cast<int>(below.size());
                // A search that found fewer than are missing (the values
                // nearest the shift lie on both sides of it) leaves the
                // block to converge the rest, and a block that ends inside a
                // cluster of close or paired values converges its last
                // value at the ratio of that value to its neighbour beyond
                // the block, near 1 (a pair split by rounding: never). The
                // search's vectors beyond the shift join as well: the block
                // then reaches past the values counted below the shift,
                // which lies in a gap of the spectrum.
                if (kept < wanted) below.insert(below.end(), beyond.begin(), beyond.end());
                for (const int c : below) {
                    Block grown(n, added_Vectors.q + 1);
                    std::copy(added_Vectors.v.begin(), added_Vectors.v.end(), grown.v.begin());
                    std::copy(search.vectors.col(c), search.vectors.col(c) + n, grown.col(added_Vectors.q));
                    added_Vectors = std::move(grown);
                    added_Values.push_back(search.values[static_cast<std::size_t>(c)]);
                }
                rInfo("Subspace Iteration Eigenvalue Solver: the search next to %e (%d vectors, %d iterations, %s) "
                      "found %d eigenvalues below the shift in %f seconds.",
                      s, search.vectors.q, search.iterations, search.converged ? "converged" : "not converged", kept,
                      get_elapsed_seconds(search_Start));
            }
            const int added = std::min(added_Vectors.q, n - q);
            if (added == 0 && halfway) {
                go_On();
                continue;
            }
            if (added == 0) {
                converged = false;
                last_Report.outcome = Outcome::ModesMissed;
                break;
            }
            for (int c = 0; c < added; ++c) {
                const double value = added_Values[static_cast<std::size_t>(c)];
                if (std::fabs(value) < count.shift)
                    rInfo("Subspace Iteration Eigenvalue Solver: eigenvalue %e found by the search.", value);
                else
                    rInfo("Subspace Iteration Eigenvalue Solver: the search's vector of %e, beyond the shift, joins "
                          "the block.",
                          value);
            }
            rInfo("Subspace Iteration Eigenvalue Solver: the iteration goes on with the %d vectors found (block of "
                  "%d).",
                  added, q + added);
            // The block goes on with K's factor (freed for the count); the
            // vectors found join it as M z, the form of its columns.
            refactorize();
            have_Final = false;
            Block grown(n, q + added), M_Added(n, added);
            Block Z(n, added);
            std::copy(added_Vectors.v.begin(), added_Vectors.v.begin() + static_cast<std::ptrdiff_t>(Z.v.size()),
                      Z.v.begin());
            multiply(*M, Z, M_Added);
            std::copy(X.v.begin(), X.v.end(), grown.v.begin());
            std::copy(M_Added.v.begin(), M_Added.v.end(), grown.v.begin() + static_cast<std::ptrdiff_t>(X.v.size()));
            X = std::move(grown);
            q += added;
            work = Block(n, q);
            Kp.resize(q, q, false);
            Mp.resize(q, q, false);
            Q.resize(q, q, false);
            lambda.resize(q, true);
            r.resize(q, true);
            r_Before.assign(static_cast<std::size_t>(q), 0.0);
            d.resize(q, false);
            for (int j = 0; j < q; ++j) d(j) = j < q - added ? lambda(j) : 0.0;
            // After convergence every value counted below the shift must
            // converge before the next count; halfway only the wanted ones
            // (the count after convergence checks the rest).
            if (!halfway) must_Converge = std::min(q, std::max(p, count.counted));
            round_Start = it;
            ++rounds;
            continue;
        }
        if (shiftable && !k_Metric && it - round_Start >= kShiftAfter && it - round_Start < max_Iterations &&
            shift_Counts < kMaxShiftCounts) {
            // The cost of a factorization in iterations, from their
            // operations (the solves of the block with the factor, the
            // products with M, the projections and X Q), so that the path
            // does not depend on the load of the machine.
            const double iteration_Flops =
                q * (4.0 * factor.get_Factor_Entries() + 4.0 * M->get_Ap()[n]) + 3.0 * n * static_cast<double>(q) * q;
            double s = choose_Shift(lambda, r, r_Before, must_Converge, sigma, tolerance,
                                    factor.get_Factor_Flops() / iteration_Flops);
            const double count_Start = get_clock_seconds();
            if (s > sigma) {
                // One factor at a time: the one the block iterates with
                // gives way to the counts (its ordering and analysis stay),
                // and is made again only where no shift is placed.
                factor.release_Factor();
                release_Product_Work();
                s = place_Shift(
                    [&](double shift) {
                        double count_Seconds = 0.0;
                        return shifted_Counts(factor, inertia, *K, {-shift}, *M, M_Within_K, count_Seconds)[0];
                    },
                    lambda(0), s, sigma, it, shift_Counts);
                if (!(s > sigma)) refactorize();
            }
            if (s > sigma) {
                release_Product_Work();
                std::unique_ptr<GlobalSparseMatrixCscSym> shifted = shifted_Matrix(s);
                const bool definite = factor.factorize_Counting_Negative_Pivots(*shifted) == 0;
                shifted.reset();
                if (definite) {
                    sigma = s;
                    have_Final = false;
                    rInfo(
                        "Subspace Iteration Eigenvalue Solver: after iteration %d the block iterates with the "
                        "factor of K - %e M (no eigenvalue lies below the shift by the negative pivots of the "
                        "shifted matrix; %f seconds).",
                        it, sigma, get_elapsed_seconds(count_Start));
                } else {
                    refactorize();
                }
            }
        }
        if (it - round_Start >= max_Iterations) {
            rInfo("Convergence not reached in %d iterations - using current values", max_Iterations);
            last_Report.outcome = Outcome::IterationLimit;
            last_Report.largest_Change = 0.0;
            last_Report.values_Reached.clear();
            for (int j = 0; j < must_Converge; ++j) {
                last_Report.largest_Change = std::max(last_Report.largest_Change, r(j));
                if (j < p) last_Report.values_Reached.push_back(lambda(j));
            }
            // How the change fell over the last kRateSpan iterations of the
            // round (its first iteration's change, from d = 0 or from the
            // vectors just added, is left out), and how well the block
            // separates the last value that must converge from the values
            // beyond it.
            const int span = std::min<int>(kRateSpan, static_cast<int>(changes.size()) - 2);
            if (span >= 2 && changes[changes.size() - 1 - static_cast<std::size_t>(span)] > 0.0)
                last_Report.change_Rate =
                    std::pow(changes.back() / changes[changes.size() - 1 - static_cast<std::size_t>(span)],
                             1.0 / span);
            if (must_Converge >= 1 && must_Converge <= q) {
                const double beyond = std::fabs(lambda(q - 1) - sigma);
                last_Report.block_Ratio = beyond > 0.0 ? std::fabs(lambda(must_Converge - 1) - sigma) / beyond : 1.0;
            }
            break;
        }
        std::copy(r.begin(), r.end(), r_Before.begin());
        d = lambda;
    }

    if (have_Results) {
        // The block holds M*Phi; K^-1 of it is Phi * Lambda^-1 for converged pairs.
        if (have_Final)
            std::swap(X.v, final_Vectors.v);
        else
            factor.solve_Block(X.v, n, q);
        // With the factor of K - sigma M the block holds Phi * (Lambda -
        // sigma)^-1: scaled to Phi * Lambda^-1, as without the shift.
        if (sigma != 0.0)
            for (int j = 0; j < p; ++j) {
                const double scale = (lambda(j) - sigma) / lambda(j);
                for (int i = 0; i < n; ++i) X.col(j)[i] *= scale;
            }
        for (int j = 1; j <= p; ++j) {
            eigenvalues->set_Value_At(j - 1, lambda(j - 1));
            double* v = static_cast<GlobalVectorC*>(eigenvectors[j - 1])->get_Values();
            std::copy(X.col(j - 1), X.col(j - 1) + n, v);
        }
        rInfo("Final result for eigenvalues:");
        rInfo("Nr.:     Eigenvalue:   Rel. Tolerance");
        for (int j = 1; j <= std::min(p, 10); ++j)
            rInfo("%2d:    %12lf    %e", j, lambda(j - 1), r(j - 1));
        rInfo(" ");
    }

    rInfo("Skyline eigenvalue solver 'Subspace Iteration' finished after %f seconds!",
          get_elapsed_seconds(start));
}
