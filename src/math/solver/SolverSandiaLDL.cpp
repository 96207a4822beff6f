#include "math/solver/SolverSandiaLDL.h"

#include "Timing.h"
#include "control/Domain.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "output/LogSinks.h"

extern "C" {
#include <ldl.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

template <typename T>
T* ldl_alloc(std::size_t count) {
    T* p = new (std::nothrow) T[count];
    if (p == nullptr) {
        std::printf("ldl_main: out of memory\n");
        std::fflush(stdout);
        std::exit(1);
    }
    return p;
}

}  // namespace

SolverSandiaLDL::SolverSandiaLDL(int id, std::string bandwith_algorithm, double sloan_1_,
                                 double sloan_2_)
    : SolverLinDirectBasis(id, std::move(bandwith_algorithm), sloan_1_, sloan_2_) {}

GlobalSparseMatrixBasis* SolverSandiaLDL::create_GlobalSparseMatrix(Domain* domain) {
    return new GlobalSparseMatrixCscSym(domain->get_Elements());
}

GlobalSparseMatrixBasis* SolverSandiaLDL::create_GlobalSparseMatrix(std::vector<Domain*> domains,
                                                                    std::vector<Contact*> contacts) {
    return new GlobalSparseMatrixCscSym(std::move(domains), std::move(contacts));
}

int SolverSandiaLDL::ldl_main(double* Ax, double* b, int* Ai, int* Ap, int n) {
    const std::size_t n1 = static_cast<std::size_t>(n > 1 ? n : 1);
    int* Flag = ldl_alloc<int>(n1);
    double* Y = ldl_alloc<double>(n1);
    int* Pattern = ldl_alloc<int>(n1);
    int* Lnz = ldl_alloc<int>(n1);
    int* Lp = ldl_alloc<int>(static_cast<std::size_t>(n) + 1);
    int* Parent = ldl_alloc<int>(n1);
    double* D = ldl_alloc<double>(n1);

    ldl_symbolic(n, Ap, Ai, Lp, Parent, Lnz, Flag, nullptr, nullptr);
    const std::size_t lnz = static_cast<std::size_t>(Lp[n] > 1 ? Lp[n] : 1);
    int* Li = ldl_alloc<int>(lnz);
    double* Lx = ldl_alloc<double>(lnz);

    const int d = ldl_numeric(n, Ap, Ai, Ax, Lp, Parent, Lnz, Li, Lx, D, Y, Pattern, Flag, nullptr,
                              nullptr);
    int bad_column = -1;
    if (d != n) {
        bad_column = d;
    } else {
        for (int k = 0; k < n; ++k) {
            if (!std::isfinite(D[k])) {
                bad_column = k;
                break;
            }
        }
    }
    if (bad_column < 0) {
        ldl_lsolve(n, b, Lp, Li, Lx);
        ldl_dsolve(n, b, D);
        ldl_ltsolve(n, b, Lp, Li, Lx);
    }
    const double pivot = bad_column >= 0 ? D[bad_column] : 0.0;

    delete[] Flag;
    delete[] Y;
    delete[] Pattern;
    delete[] Lnz;
    delete[] Lp;
    delete[] Parent;
    delete[] D;
    delete[] Li;
    delete[] Lx;

    if (bad_column >= 0) {
        rError("Error in SolverSandiaLDL::ldl_main:");
        rError("zero or non-finite pivot %g in column %d: the matrix is singular, no solution.",
               pivot, bad_column + 1);
        olvex_Fatal_Exit();
    }
    return 0;
}

void SolverSandiaLDL::solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                                      GlobalMatrixBasis* matrix) {
    auto* K = dynamic_cast<GlobalSparseMatrixCscSym*>(matrix);
    if (K == nullptr || K->is_Pattern_Open()) {
        rError("Error in SolverSandiaLDL::solve_EQ_System:");
        rError("Unknown or not fitting matrix type!");
        olvex_Fatal_Exit();
    }
    auto* f = dynamic_cast<GlobalVectorC*>(rhs);
    auto* u = dynamic_cast<GlobalVectorC*>(solution);
    if (f == nullptr || u == nullptr) {
        rError("Error in SolverSandiaLDL::solve_EQ_System:");
        rError("Unknown or not fitting vector type!");
        olvex_Fatal_Exit();
    }
    const int n = K->get_NRows();
    if (K->get_NCols() != n || f->get_Size() != n || u->get_Size() != n) {
        rError("Error in SolverSandiaLDL::solve_EQ_System:");
        rError("Sizes of matrices and vectors do not match!");
        olvex_Fatal_Exit();
    }

    rInfo("Solver LDL: starting solution of equation system.");
    const double start = get_clock_seconds();

    double* b = ldl_alloc<double>(static_cast<std::size_t>(n > 1 ? n : 1));
    const double* f_values = f->get_Values();
    for (int i = 0; i < n; ++i) b[i] = f_values[i];
    ldl_main(K->get_Ax(), b, const_cast<int*>(K->get_Ai()), const_cast<int*>(K->get_Ap()), n);
    double* u_values = u->get_Values();
    for (int i = 0; i < n; ++i) u_values[i] = b[i];
    delete[] b;

    rInfo("Solver LDL: The system has been solved in %f seconds.", get_elapsed_seconds(start));
    rInfo(" ");
}

void SolverSandiaLDL::solve_EQ_System(std::vector<GlobalVectorBasis*> rhs,
                                      std::vector<GlobalVectorBasis*> solutions,
                                      GlobalMatrixBasis* matrix) {
    if (rhs.size() != solutions.size()) {
        rError("Error in SolverSandiaLDL::solve_EQ_System:");
        rError("Number of right hand sides and solution vectors does not match!");
        olvex_Fatal_Exit();
    }
    for (std::size_t i = 0; i < rhs.size(); ++i) solve_EQ_System(rhs[i], solutions[i], matrix);
}
