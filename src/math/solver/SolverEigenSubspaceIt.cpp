#include "math/solver/SolverEigenSubspaceIt.h"

#include "Timing.h"
#include "control/Domain.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

using boost::numeric::ublas::matrix;
using boost::numeric::ublas::vector;

SolverEigenSubspaceIt::SolverEigenSubspaceIt(int id, int max_num_iter, double rel_tolerance,
                                             std::string bandwith_algorithm, double sloan_1_,
                                             double sloan_2_)
    : SolverEigenBasis(id, std::move(bandwith_algorithm), sloan_1_, sloan_2_, rel_tolerance,
                       max_num_iter),
      max_Iterations(max_num_iter),
      tolerance(rel_tolerance) {}

GlobalSparseMatrixBasis* SolverEigenSubspaceIt::create_GlobalSparseMatrix(
    std::vector<Domain*> domains, std::vector<Contact*> contacts) {
    return new GlobalSparseMatrixSkylineSym(std::move(domains), std::move(contacts));
}

GlobalSparseMatrixBasis* SolverEigenSubspaceIt::create_GlobalSparseMatrix(Domain* domain) {
    return new GlobalSparseMatrixSkylineSym(domain->get_Elements());
}

int SolverEigenSubspaceIt::block_Size(int p, int n) { return std::min({p + 8, 2 * p, n}); }

namespace {

[[noreturn]] void fail_Check(const char* second_line) {
    rError("Error in SolverEigenSubspaceIt::solve_Eigen_System:");
    rError("%s", second_line);
    olvex_Fatal_Exit();
}

using Block = std::vector<std::unique_ptr<GlobalVectorC>>;

void copy_Into(const GlobalVectorC& from, GlobalVectorC& to) {
    std::copy(from.get_Values(), from.get_Values() + from.get_Size(), to.get_Values());
}

// X := X * Q, row by row (X is n x q, held as q column vectors).
void multiply_Block(Block& X, const matrix<double>& Q, int n, int q) {
    std::vector<double> row(static_cast<std::size_t>(q)), out(static_cast<std::size_t>(q));
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < q; ++c) row[c] = X[c]->get_Value_At(i);
        for (int e = 0; e < q; ++e) {
            double s = 0.0;
            for (int c = 0; c < q; ++c) s += row[c] * Q(c, e);
            out[e] = s;
        }
        for (int e = 0; e < q; ++e) X[e]->set_Value_At(i, out[e]);
    }
}

}  // namespace

void SolverEigenSubspaceIt::solve_Eigen_System(GlobalMatrixBasis* stiffness,
                                               GlobalMatrixBasis* mass, int p,
                                               std::vector<GlobalVectorBasis*> eigenvectors,
                                               GlobalVectorBasis* eigenvalues, bool& converged) {
    rInfo("Skyline eigenvalue solver 'Subspace Iteration' started!");
    const double start = get_clock_seconds();

    auto* K = dynamic_cast<GlobalSparseMatrixSkylineSym*>(stiffness);
    auto* M = dynamic_cast<GlobalSparseMatrixSkylineSym*>(mass);
    if (K == nullptr || M == nullptr) fail_Check("Unknown or not fitting matrix type!");
    const int n = K->get_NCols();
    if (p < 0 || static_cast<int>(eigenvectors.size()) != p)
        fail_Check("A wrong number of Eigenvectors for storing the result has been given.");
    for (GlobalVectorBasis* v : eigenvectors) {
        if (dynamic_cast<GlobalVectorC*>(v) == nullptr)
            fail_Check("A given Eigenvector for storing the result is not of correct type.");
        if (v->get_Size() != n)
            fail_Check("A given Eigenvector for storing the result is not of correct size.");
    }
    if (eigenvalues == nullptr || eigenvalues->get_Size() != p)
        fail_Check("The given Eigenvalue vector is not of correct size.");
    if (M->get_NCols() != n || M->get_NRows() != K->get_NRows())
        fail_Check("matrices size mismatch.");
    if (p > n) fail_Check("More eigenpairs are wanted than the system has equations.");

    const int q = block_Size(p, n);

    // The block X, one GlobalVectorC per column, and the vectors of the
    // solves and products.
    Block X;
    for (int c = 0; c < q; ++c) X.emplace_back(new GlobalVectorC(n));
    GlobalVectorC xbar(n), y(n), unit(n);
    matrix<double> Kp(q, q), Mp(q, q), Q(q, q);
    vector<double> lambda(q), d(q), r(q);
    std::fill(d.begin(), d.end(), 0.0);
    std::fill(r.begin(), r.end(), 0.0);
    bool ok = false;

    // Start block: M*(1,...,1), then M*e_j for the equations j of largest
    // |M(j,j)/K(j,j)| (a later j wins on equal values).
    std::vector<double> ratio(static_cast<std::size_t>(n));
    for (int j = 1; j <= n; ++j) ratio[j - 1] = M->at(j, j) / K->at(j, j);
    if (q >= 1) {
        unit.set_All_Values(1.0);
        X[0]->be_Product_Of(*M, unit);
    }
    for (int c = 2; c <= q; ++c) {
        int best = 0;
        for (int j = 1; j < n; ++j)
            if (std::fabs(ratio[j]) >= std::fabs(ratio[best])) best = j;
        ratio[best] = 0.0;
        unit.set_All_Values(0.0);
        unit.set_Value_At(best, 1.0);
        X[c - 1]->be_Product_Of(*M, unit);
    }

    // The pivot test of the direct solvers: a model that is not supported
    // or is a mechanism is refused, naming the node and DOF.
    {
        GlobalSparseMatrixSkylineSym::PivotFault fault;
        if (!K->factorize_Checked(pivot_Ratio_Limit, fault))
            report_Refused_Pivot("Error in GlobalSparseMatrixSkylineSym::factorize:", fault.code,
                                 fault.pivot, fault.diagonal, fault.column, n, "the matrix is singular.");
    }

    bool have_Results = true;
    last_Report = Report();
    for (int it = 1;; ++it) {
        last_Report.iterations = it;
        rDebug("Subspace Iteration Eigenvalue Solver: Iteration no. %d.", it);

        // Inverse iteration and projection of K: Kp = Xbar^T K Xbar = Xbar^T X.
        for (int c = 0; c < q; ++c) {
            K->backSubstitutionWith(X[c].get(), &xbar);
            for (int e = c; e < q; ++e) Kp(c, e) = Kp(e, c) = xbar.dot_Product_With(X[e].get());
            copy_Into(xbar, *X[c]);
        }
        // Projection of M: Mp = Xbar^T M Xbar; the block becomes M Xbar.
        for (int c = 0; c < q; ++c) {
            y.be_Product_Of(*M, *X[c]);
            for (int e = c; e < q; ++e) Mp(c, e) = Mp(e, c) = y.dot_Product_With(X[e].get());
            copy_Into(y, *X[c]);
        }

        gen_Jacobi.solve_Eigen_System(Kp, Mp, Q, lambda, ok);
        if (!ok) {
            converged = false;
            last_Report.outcome = Outcome::NotPositiveDefinite;
            have_Results = false;
            break;
        }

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

        multiply_Block(X, Q, n, q);

        for (int j = 0; j < q; ++j) r(j) = std::fabs((lambda(j) - d(j)) / lambda(j));

        bool all_Met = true;
        for (int j = 0; j < p && all_Met; ++j) all_Met = (r(j) <= tolerance);
        last_Report.pairs_Converged = 0;
        for (int j = 0; j < p; ++j) last_Report.pairs_Converged += r(j) <= tolerance ? 1 : 0;
        if (all_Met) {
            rInfo("Convergence reached after %i iterations for Rel_Tolerance=%e,", it, tolerance);
            converged = true;
            break;
        }
        if (it >= max_Iterations) {
            rInfo("Convergence not reached in %d iterations - using current values", max_Iterations);
            last_Report.outcome = Outcome::IterationLimit;
            break;
        }
        d = lambda;
    }

    if (have_Results) {
        // The block holds M*Phi; K^-1 of it is Phi * Lambda^-1 for converged pairs.
        for (int c = 0; c < q; ++c) {
            K->backSubstitutionWith(X[c].get(), &xbar);
            copy_Into(xbar, *X[c]);
        }
        for (int j = 1; j <= p; ++j) {
            eigenvalues->set_Value_At(j - 1, lambda(j - 1));
            for (int k = 1; k <= n; ++k) eigenvectors[j - 1]->at(k) = X[j - 1]->at(k);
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
