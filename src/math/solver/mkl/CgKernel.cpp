#include "math/solver/mkl/CgKernel.h"

#include <cmath>
#include <cstddef>

namespace olvex_cg {

namespace {

// States of the reverse communication, kept in ipar[1].
enum State {
    STATE_NONE = 0,       // not initialised or iteration ended
    STATE_START = 1,      // dcg_init done, first dcg call next
    STATE_WAIT_AX0 = 2,   // waiting for A*x_0 (start vector not zero)
    STATE_WAIT_Z = 3,     // waiting for the preconditioned residual
    STATE_WAIT_AP = 4,    // waiting for A*p
};

const int I_N = 0, I_STATE = 1, I_ITER = 3, I_MAXIT = 4, I_RES_TEST = 8, I_USER_TEST = 9,
          I_PRECOND = 10;
const int D_RTOL = 0, D_ATOL = 1, D_R0 = 2, D_BOUND = 3, D_RNORM = 4, D_RZ = 5;

double dot(int n, const double* a, const double* b) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

int check_Parameters(int n, const int* ipar, const double* dpar) {
    if (ipar[I_N] != n) return -1100;
    if (ipar[I_MAXIT] < 1) return -1101;
    if (!(dpar[D_RTOL] >= 0.0) || !std::isfinite(dpar[D_RTOL])) return -1102;
    if (!(dpar[D_ATOL] >= 0.0) || !std::isfinite(dpar[D_ATOL])) return -1103;
    if (ipar[I_RES_TEST] != 1 || ipar[I_USER_TEST] != 0) return -1104;
    if (ipar[I_PRECOND] != 0 && ipar[I_PRECOND] != 1) return -1105;
    return 0;
}

// The iteration ends with the given request code.
void finish(int* request, int* ipar, int code) {
    ipar[I_STATE] = STATE_NONE;
    *request = code;
}

// Forms the new direction p (block 0) from z and asks for A*p. rz = r.z of
// the current residual.
void new_Direction(int n, const double* z, double rz, int* request, int* ipar, double* dpar,
                   double* tmp) {
    double* p = tmp;
    if (!(rz > 0.0) || !std::isfinite(rz)) {
        finish(request, ipar, -3);
        return;
    }
    if (ipar[I_ITER] == 0) {
        for (int i = 0; i < n; ++i) p[i] = z[i];
    } else {
        const double beta = rz / dpar[D_RZ];
        for (int i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];
    }
    dpar[D_RZ] = rz;
    ipar[I_STATE] = STATE_WAIT_AP;
    *request = 1;
}

// The residual r (block 2) is current and rr = r.r: test it, else hand r to
// the preconditioner, or (none) go on with z = r.
void after_Residual(int n, double rr, int* request, int* ipar, double* dpar, double* tmp) {
    const double* r = tmp + 2 * static_cast<std::ptrdiff_t>(n);
    const double rnorm = std::sqrt(rr);
    dpar[D_RNORM] = rnorm;
    if (ipar[I_ITER] == 0) {
        dpar[D_R0] = rnorm;
        dpar[D_BOUND] = dpar[D_RTOL] * rnorm + dpar[D_ATOL];
    }
    if (rnorm <= dpar[D_BOUND]) {
        finish(request, ipar, 0);
        return;
    }
    if (!std::isfinite(rnorm)) {
        finish(request, ipar, -2);
        return;
    }
    if (ipar[I_ITER] >= ipar[I_MAXIT]) {
        finish(request, ipar, -1);
        return;
    }
    if (ipar[I_PRECOND] == 1) {
        ipar[I_STATE] = STATE_WAIT_Z;
        *request = 3;
        return;
    }
    new_Direction(n, r, rr, request, ipar, dpar, tmp);
}

}  // namespace

void dcg_init(int n, const double* /*x*/, const double* /*b*/, int* request, int* ipar,
              double* dpar, double* /*tmp*/) {
    for (int i = 0; i < 128; ++i) {
        ipar[i] = 0;
        dpar[i] = 0.0;
    }
    if (n < 0) {
        *request = -10;
        return;
    }
    ipar[I_N] = n;
    ipar[I_STATE] = STATE_START;
    ipar[I_MAXIT] = 150;
    ipar[I_RES_TEST] = 1;
    dpar[D_RTOL] = 1e-6;
    *request = 0;
}

void dcg_check(int n, const double* /*x*/, const double* /*b*/, int* request, int* ipar,
               double* dpar, double* /*tmp*/) {
    *request = check_Parameters(n, ipar, dpar);
}

void dcg(int n, double* x, const double* b, int* request, int* ipar, double* dpar, double* tmp) {
    const std::ptrdiff_t nn = n;
    double* p = tmp;
    const double* q = tmp + nn;
    double* r = tmp + 2 * nn;
    switch (ipar[I_STATE]) {
        case STATE_START: {
            const int code = check_Parameters(n, ipar, dpar);
            if (code != 0) {
                finish(request, ipar, code);
                return;
            }
            ipar[I_ITER] = 0;
            bool x_Zero = true;
            for (int i = 0; i < n && x_Zero; ++i) x_Zero = (x[i] == 0.0);
            if (!x_Zero) {
                for (int i = 0; i < n; ++i) p[i] = x[i];
                ipar[I_STATE] = STATE_WAIT_AX0;
                *request = 1;
                return;
            }
            double rr = 0.0;
            for (int i = 0; i < n; ++i) {
                r[i] = b[i];
                rr += r[i] * r[i];
            }
            after_Residual(n, rr, request, ipar, dpar, tmp);
            return;
        }
        case STATE_WAIT_AX0: {
            double rr = 0.0;
            for (int i = 0; i < n; ++i) {
                r[i] = b[i] - q[i];
                rr += r[i] * r[i];
            }
            after_Residual(n, rr, request, ipar, dpar, tmp);
            return;
        }
        case STATE_WAIT_Z: {
            const double* z = tmp + 3 * nn;
            new_Direction(n, z, dot(n, r, z), request, ipar, dpar, tmp);
            return;
        }
        case STATE_WAIT_AP: {
            const double pq = dot(n, p, q);
            if (!(pq > 0.0) || !std::isfinite(pq)) {
                finish(request, ipar, -2);
                return;
            }
            const double alpha = dpar[D_RZ] / pq;
            double rr = 0.0;
            for (int i = 0; i < n; ++i) {
                x[i] += alpha * p[i];
                r[i] -= alpha * q[i];
                rr += r[i] * r[i];
            }
            ++ipar[I_ITER];
            after_Residual(n, rr, request, ipar, dpar, tmp);
            return;
        }
        default:
            *request = -20;
            return;
    }
}

void dcg_get(int /*n*/, const double* /*x*/, const double* /*b*/, const int* /*request*/,
             const int* ipar, const double* /*dpar*/, const double* /*tmp*/, int* iterations) {
    *iterations = ipar[I_ITER];
}

void csr_Sym_Upper_Mv(int n, const double* A, const int* I_A, const int* J_A, const double* x,
                      double* y) {
    for (int i = 0; i < n; ++i) y[i] = 0.0;
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        double yi = 0.0;
        for (int k = I_A[i] - 1; k < I_A[i + 1] - 1; ++k) {
            const int j = J_A[k] - 1;
            const double a = A[k];
            yi += a * x[j];
            if (j != i) y[j] += a * xi;
        }
        y[i] += yi;
    }
}

namespace {
// Zero-based position of A(i,i) in row i (zero-based), or -1.
inline int diagonal_Position(int i, const int* J_A, const int* row_begin, const int* row_end) {
    const int s = row_begin[i] - 1, e = row_end[i] - 1;
    if (s < e && J_A[s] == i + 1) return s;  // ascending rows: the diagonal comes first
    for (int k = s; k < e; ++k)
        if (J_A[k] == i + 1) return k;
    return -1;
}
}  // namespace

int csr_Diagonal_Solve(int n, const double* A, const int* J_A, const int* row_begin,
                       const int* row_end, const double* x, double* y) {
    for (int i = 0; i < n; ++i) {
        const int k = diagonal_Position(i, J_A, row_begin, row_end);
        if (k < 0 || A[k] == 0.0) return -4;
        y[i] = x[i] / A[k];
    }
    return 0;
}

int csr_Extract_Diagonal(int n, const double* A, const int* J_A, const int* row_begin,
                         const int* row_end, double* diag) {
    for (int i = 0; i < n; ++i) {
        const int k = diagonal_Position(i, J_A, row_begin, row_end);
        if (k < 0 || A[k] == 0.0) return -4;
        diag[i] = A[k];
    }
    return 0;
}

void diagonal_Solve(int n, const double* diag, const double* x, double* y) {
    for (int i = 0; i < n; ++i) y[i] = x[i] / diag[i];
}

void free_Buffers() {}

}  // namespace olvex_cg
