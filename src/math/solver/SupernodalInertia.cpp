#include "math/solver/SupernodalInertia.h"

#include "math/solver/HugePageMemory.h"
#include "output/LogSinks.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using DgemmFn = void (*)(const char*, const char*, const int*, const int*, const int*, const double*,
                         const double*, const int*, const double*, const int*, const double*, double*, const int*);
using DtrsmFn = void (*)(const char*, const char*, const char*, const char*, const int*, const int*, const double*,
                         const double*, const int*, double*, const int*);

// The BLAS that came with the sparse Cholesky (loaded with K's factor).
struct Blas {
    DgemmFn dgemm = nullptr;
    DtrsmFn dtrsm = nullptr;
    Blas() {
        dgemm = reinterpret_cast<DgemmFn>(dlsym(RTLD_DEFAULT, "dgemm_"));
        dtrsm = reinterpret_cast<DtrsmFn>(dlsym(RTLD_DEFAULT, "dtrsm_"));
    }
    bool present() const { return dgemm != nullptr && dtrsm != nullptr; }
};

struct FreeBlock {
    void operator()(double* p) const { std::free(p); }
};

// The square top of a descendant's update is made in strips of this width:
// only its lower triangle is needed, and each strip wastes a triangle of
// its own width.
constexpr int kStrip = 64;

}  // namespace

int supernodal_Ldl_Negative_Pivots(const SupernodalFactorView& structure, const int* Ap, const int* Ai,
                                   const double* Ax, double pivot_Ratio, double* storage) {
    const int n = structure.n;
    const int nsuper = structure.nsuper;
    if (n <= 0) return 0;
    static const Blas blas;
    if (!blas.present()) return -2;
    const int* super = structure.super;
    const int* pi = structure.pi;
    const int* px = structure.px;
    const int* rows = structure.s;

    std::unique_ptr<double, FreeBlock> allocated;
    if (storage == nullptr) {
        const std::size_t values = static_cast<std::size_t>(px[nsuper]);
        allocated.reset(static_cast<double*>(huge_Page_Malloc(std::max<std::size_t>(values, 1) * sizeof(double))));
        if (!allocated) olvex_Out_Of_Memory_Exit("supernodal LDL': out of memory");
        storage = allocated.get();
    }
    double* Lx = storage;

    std::vector<int> super_Of(static_cast<std::size_t>(n));
    for (int s = 0; s < nsuper; ++s)
        for (int k = super[s]; k < super[s + 1]; ++k) super_Of[static_cast<std::size_t>(k)] = s;
    // The descendants whose next rows fall into a supernode's columns, as
    // linked lists (head per supernode, next per descendant), and the
    // position in each descendant's rows reached so far.
    std::vector<int> head(static_cast<std::size_t>(nsuper), -1), next(static_cast<std::size_t>(nsuper), -1);
    std::vector<int> position(static_cast<std::size_t>(nsuper), 0);
    std::vector<int> local(static_cast<std::size_t>(n), 0);  // row -> row of the current supernode's block
    std::vector<int> relative;
    std::vector<double> scaled, update, diagonal;
    int negative = 0;

    for (int s = 0; s < nsuper; ++s) {
        const int k1 = super[s], k2 = super[s + 1], ncol = k2 - k1;
        const int psi = pi[s], nrow = pi[s + 1] - psi;
        double* Ls = Lx + px[s];
        for (int k = 0; k < nrow; ++k) local[static_cast<std::size_t>(rows[psi + k])] = k;
        std::fill(Ls, Ls + static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol), 0.0);
        diagonal.assign(static_cast<std::size_t>(ncol), 0.0);
        for (int j = k1; j < k2; ++j) {
            double* column = Ls + static_cast<std::size_t>(j - k1) * static_cast<std::size_t>(nrow);
            for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
                const int i = Ai[p];
                if (i < j) continue;
                column[local[static_cast<std::size_t>(i)]] += Ax[p];
                if (i == j) diagonal[static_cast<std::size_t>(j - k1)] += Ax[p];
            }
        }

        // The updates of the descendants: columns k1 .. k2-1 of L_d D_d L_d'.
        for (int d = head[static_cast<std::size_t>(s)]; d >= 0;) {
            const int d_Next = next[static_cast<std::size_t>(d)];
            const int dcol = super[d + 1] - super[d];
            const int pdi = pi[d], drow = pi[d + 1] - pdi;
            const int first = pdi + position[static_cast<std::size_t>(d)];
            int last = first;
            while (last < pi[d + 1] && rows[last] < k2) ++last;
            const int nrow1 = last - first;        // rows in this supernode's columns
            const int nrow2 = pi[d + 1] - first;   // those and every row below
            const double* Ld = Lx + px[d] + (first - pdi);  // rows first.., leading dimension drow
            // scaled := the first nrow1 rows times D_d.
            scaled.resize(static_cast<std::size_t>(nrow1) * static_cast<std::size_t>(dcol));
            for (int c = 0; c < dcol; ++c) {
                const double dc = Lx[px[d] + static_cast<std::size_t>(c) * drow + c];
                const double* from = Ld + static_cast<std::size_t>(c) * drow;
                double* to = scaled.data() + static_cast<std::size_t>(c) * nrow1;
                for (int i = 0; i < nrow1; ++i) to[i] = from[i] * dc;
            }
            relative.resize(static_cast<std::size_t>(nrow2));
            for (int i = 0; i < nrow2; ++i)
                relative[static_cast<std::size_t>(i)] = local[static_cast<std::size_t>(rows[first + i])];
            // The update's columns 0 .. nrow1-1, rows from the diagonal
            // down: its square top by strips (of which only the lower
            // triangle is needed), the rows below in one product.
            update.resize(static_cast<std::size_t>(nrow2) * static_cast<std::size_t>(nrow1));
            const double one = 1.0, zero = 0.0;
            for (int j0 = 0; j0 < nrow1; j0 += kStrip) {
                const int width = std::min(kStrip, nrow1 - j0), height = nrow1 - j0;
                blas.dgemm("N", "T", &height, &width, &dcol, &one, Ld + j0, &drow, scaled.data() + j0, &nrow1, &zero,
                           update.data() + j0 + static_cast<std::size_t>(j0) * nrow2, &nrow2);
            }
            const int lower = nrow2 - nrow1;
            if (lower > 0 && nrow1 > 0)
                blas.dgemm("N", "T", &lower, &nrow1, &dcol, &one, Ld + nrow1, &drow, scaled.data(), &nrow1, &zero,
                           update.data() + nrow1, &nrow2);
            for (int j = 0; j < nrow1; ++j) {
                double* column = Ls + static_cast<std::size_t>(rows[first + j] - k1) * static_cast<std::size_t>(nrow);
                const double* from = update.data() + static_cast<std::size_t>(j) * nrow2;
                for (int i = j; i < nrow2; ++i) column[relative[static_cast<std::size_t>(i)]] -= from[i];
            }
            position[static_cast<std::size_t>(d)] = last - pdi;
            if (last < pi[d + 1]) {
                const int ancestor = super_Of[static_cast<std::size_t>(rows[last])];
                next[static_cast<std::size_t>(d)] = head[static_cast<std::size_t>(ancestor)];
                head[static_cast<std::size_t>(ancestor)] = d;
            }
            d = d_Next;
        }
        head[static_cast<std::size_t>(s)] = -1;

        // The diagonal block: L11 D L11' by columns (left-looking within the
        // block), the pivots stored on its diagonal.
        for (int c = 0; c < ncol; ++c) {
            double* column = Ls + static_cast<std::size_t>(c) * nrow;
            for (int k = 0; k < c; ++k) {
                const double* Lk = Ls + static_cast<std::size_t>(k) * nrow;
                const double factor = Lk[c] * Lk[k];  // L(c, k) d_k
                if (factor == 0.0) continue;
                for (int i = c; i < ncol; ++i) column[i] -= factor * Lk[i];
            }
            const double pivot = column[c];
            if (!std::isfinite(pivot) || pivot == 0.0 ||
                std::fabs(pivot) <= pivot_Ratio * std::fabs(diagonal[static_cast<std::size_t>(c)]))
                return -1;
            if (pivot < 0.0) ++negative;
            // L(c, k) d_k above used L(c, k) of the finished columns: the
            // column below the pivot becomes L's only now.
            for (int i = c + 1; i < ncol; ++i) column[i] /= pivot;
        }
        // The rows below: L21 = A21 L11^-T D^-1.
        const int below = nrow - ncol;
        if (below > 0 && ncol > 0) {
            const double one = 1.0;
            double* L21 = Ls + ncol;
            blas.dtrsm("R", "L", "T", "U", &below, &ncol, &one, Ls, &nrow, L21, &nrow);
            for (int c = 0; c < ncol; ++c) {
                const double inverse = 1.0 / Ls[static_cast<std::size_t>(c) * nrow + c];
                double* column = L21 + static_cast<std::size_t>(c) * nrow;
                for (int i = 0; i < below; ++i) column[i] *= inverse;
            }
            position[static_cast<std::size_t>(s)] = ncol;
            const int ancestor = super_Of[static_cast<std::size_t>(rows[psi + ncol])];
            next[static_cast<std::size_t>(s)] = head[static_cast<std::size_t>(ancestor)];
            head[static_cast<std::size_t>(ancestor)] = s;
        }
    }
    return negative;
}
