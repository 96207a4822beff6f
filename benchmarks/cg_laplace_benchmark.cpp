// Conjugate gradients on the 5-point 2-D Laplacian of m x m unknowns, with and
// without the Jacobi preconditioner, and the LDL direct solver on the same
// system for comparison.
//
//   bench_cg_laplace [m] [rel_tolerance] [ldl_max_m]
//
// m defaults to 1000 (10^6 unknowns), the tolerance to 1e-8. LDL is run only
// for m <= ldl_max_m (default 300).

#include "Timing.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixCsrSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverSandiaLDL.h"
#include "math/solver/mkl/SolverLinIterativeMklCG.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double wall_Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Upper triangle by rows, one-based: diagonal 4, right neighbour -1, lower
// neighbour -1.
GlobalSparseMatrixCsrSym* laplace_Csr(int m) {
    // m is widened before the multiplication, so the product is formed in long.
    const long n = static_cast<long>(m) * m;
    int* I_A = new int[n + 1];
    std::vector<int> cols;
    std::vector<double> vals;
    // A row has at most three entries, so 3 n avoids regrowth. The exact number is 3 m^2 - 2 m,
    // since the last column has no right and the last row no lower neighbour: 21 for m = 3.
    cols.reserve(3 * n);
    vals.reserve(3 * n);
    // One-based row pointers start at 1, and the same offset is added again whenever a row is
    // closed below.
    I_A[0] = 1;
    // Entries are pushed in ascending column order. For m = 3, row i = 0 gets columns 1, 2, 4 and
    // I_A[1] = 4; row i = 2 ends a grid line, has no right neighbour and gets columns 3 and 6.
    for (long i = 0; i < n; ++i) {
        const int c = static_cast<int>(i % m);
        const int r = static_cast<int>(i / m);
        cols.push_back(static_cast<int>(i + 1));
        vals.push_back(4.0);
        if (c + 1 < m) {
            cols.push_back(static_cast<int>(i + 2));
            vals.push_back(-1.0);
        }
        if (r + 1 < m) {
            cols.push_back(static_cast<int>(i + 1 + m));
            vals.push_back(-1.0);
        }
        I_A[i + 1] = static_cast<int>(cols.size()) + 1;
    }
    int* J_A = new int[cols.size()];
    double* A = new double[vals.size()];
    std::copy(cols.begin(), cols.end(), J_A);
    std::copy(vals.begin(), vals.end(), A);
    return new GlobalSparseMatrixCsrSym(static_cast<int>(n), static_cast<int>(n),
                                        static_cast<int>(cols.size()), I_A, J_A, A);
}

// The same matrix as upper triangle by columns, zero-based.
GlobalSparseMatrixCscSym* laplace_Csc(int m) {
    const long n = static_cast<long>(m) * m;
    int* Ap = new int[n + 1];
    std::vector<int> rows;
    std::vector<double> vals;
    Ap[0] = 0;
    // A column of the upper triangle holds the neighbours with smaller numbers, so this looks up
    // and left where laplace_Csr looks right and down. Rows ascend with the diagonal last: for m =
    // 3, column 4 gets rows 1, 3, 4.
    for (long j = 0; j < n; ++j) {
        const int c = static_cast<int>(j % m);
        const int r = static_cast<int>(j / m);
        if (r > 0) {
            rows.push_back(static_cast<int>(j - m));
            vals.push_back(-1.0);
        }
        if (c > 0) {
            rows.push_back(static_cast<int>(j - 1));
            vals.push_back(-1.0);
        }
        rows.push_back(static_cast<int>(j));
        vals.push_back(4.0);
        Ap[j + 1] = static_cast<int>(rows.size());
    }
    int* Ai = new int[rows.size()];
    double* Ax = new double[vals.size()];
    std::copy(rows.begin(), rows.end(), Ai);
    std::copy(vals.begin(), vals.end(), Ax);
    // The row indices come before the column pointers here, whereas the CSR constructor takes the
    // pointers first. Both are int*, so the compiler would not notice a swap.
    return new GlobalSparseMatrixCscSym(static_cast<int>(n), static_cast<int>(n),
                                        static_cast<int>(rows.size()), Ai, Ap, Ax);
}

}  // namespace

int main(int argc, char** argv) {
    const int m = argc > 1 ? std::atoi(argv[1]) : 1000;
    const double tol = argc > 2 ? std::atof(argv[2]) : 1e-8;
    const int ldl_max_m = argc > 3 ? std::atoi(argv[3]) : 300;
    // atoi and atof return 0 for text that is not a number, so such arguments end up here too.
    // Writing the test as !(tol > 0.0) also rejects NaN, which tol <= 0.0 would let through.
    if (m < 1 || !(tol > 0.0)) {
        std::fprintf(stderr, "usage: bench_cg_laplace [m >= 1] [rel_tolerance > 0] [ldl_max_m]\n");
        return 2;
    }
    const int n = m * m;
    std::printf("2-D Laplacian, %d x %d grid, %d unknowns, relative tolerance %g\n", m, m, n, tol);

    double t0 = wall_Seconds();
    GlobalSparseMatrixCsrSym* K = laplace_Csr(m);
    std::printf("CSR matrix built: nnz (upper) = %d, %.3f s\n", K->get_Nnz(), wall_Seconds() - t0);

    GlobalVectorC f(n), u(n);
    f.set_All_Values(1.0);

    // The order matters: u is overwritten by each run, and the comparison with LDL below uses the
    // result of the last one, "NONE".
    for (const char* precond : {"JACOBI", "NONE"}) {
        SolverLinIterativeMklCG cg(1, 100000, tol, precond, "NONE", 1.0, 2.0);
        // Both runs start from the zero vector; otherwise the second would begin at the solution
        // of the first and its iteration count would mean nothing.
        u.set_All_Values(0.0);
        const double wall = wall_Seconds();
        const double cpu = get_clock_seconds();
        cg.solve_EQ_System(&f, &u, K);
        const double cpu_s = get_elapsed_seconds(cpu);
        const double wall_s = wall_Seconds() - wall;
        const int it = cg.get_Last_Iterations();
        std::printf("CG (%s): %d iterations, %.3f s wall, %.3f s cpu, %.3f ms per iteration\n", precond,
                    it, wall_s, cpu_s, it > 0 ? 1000.0 * wall_s / it : 0.0);
    }
    // Released before the second matrix is built, so the two copies are not held in memory
    // together.
    delete K;

    if (m <= ldl_max_m) {
        GlobalSparseMatrixCscSym* C = laplace_Csc(m);
        SolverSandiaLDL ldl(2, "NONE", 1.0, 2.0);
        GlobalVectorC u_ldl(n);
        const double wall = wall_Seconds();
        ldl.solve_EQ_System(&f, &u_ldl, C);
        const double wall_s = wall_Seconds() - wall;
        // Euclidean norm of the difference divided by that of the LDL solution. The right-hand
        // side is all ones and the matrix is regular, so the solution is not zero and neither is
        // the divisor.
        double diff = 0.0, ref = 0.0;
        for (int i = 0; i < n; ++i) {
            diff += std::pow(u.get_Value_At(i) - u_ldl.get_Value_At(i), 2);
            ref += std::pow(u_ldl.get_Value_At(i), 2);
        }
        std::printf("LDL: %.3f s wall; relative difference CG(NONE) vs LDL %.2e\n",
                    wall_s, std::sqrt(diff / ref));
        delete C;
    } else {
        std::printf("LDL skipped (m > %d)\n", ldl_max_m);
    }
    return 0;
}
