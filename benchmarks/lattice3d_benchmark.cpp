// Static solve of a three-dimensional braced truss lattice through the solver
// interface: bars from every node of an n x n x n cell grid to its 13 forward
// neighbours (the 27-point, 3-DOF-per-node sparsity of an 8-node hexahedron
// mesh), the face x = 0 held, a load on the face x = n. 3 n (n + 1)^2
// equations: 26,460 at n = 20, 86,490 at n = 30, 201,720 at n = 40.
//
//   bench_lattice3d                       the standard suite (n = 20, 30, 40)
//   bench_lattice3d n method [threads]
//       method:  LDL      the LDL solver (CHOLMOD, supernodal Cholesky)
//                LANDED   the landed LDL method on the same matrix: AMD
//                         ordering, ldl_symbolic, ldl_numeric, ldl solves
//       threads: BLAS threads for LDL (1 = one; 0 = all the library uses)
//
// Each case runs in a process of its own and reports: ordering + symbolic
// time, numeric factorization time, solve time, the time of a repeated solve
// with the unchanged matrix, entries in the factor, the peak resident memory
// of the process (model, matrix and factor), and the residual max|K u - f|
// relative to max|f|.
//
// For a whole-program run of the same lattice see gen_lattice3d.py.

#include "control/Domain.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverSandiaLDL.h"

extern "C" {
#include <ldl.h>
}
#include <amd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double wall_Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double peak_Memory_MB() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// A bar of axial stiffness EA between two nodes with DISP_X/Y/Z each.
class Bar : public ElementBasis {
public:
    Bar(int id, Node* a, Node* b, double EA) : ElementBasis(id, nullptr, {a, b}, nullptr) {
        for (Node* node : get_Nodes()) node->add_Dofs({DISP_X, DISP_Y, DISP_Z});
        const double d[3] = {b->get_X() - a->get_X(), b->get_Y() - a->get_Y(), b->get_Z() - a->get_Z()};
        const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        Ke.resize(6, 6, false);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const double k = EA / L * d[i] / L * d[j] / L;
                Ke(i, j) = Ke(i + 3, j + 3) = k;
                Ke(i, j + 3) = Ke(i + 3, j) = -k;
            }
    }
    const Matrix& stiffness() const { return Ke; }
    void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix&, Vector&, int) override { K = Ke; }
    void calc_Geo_Lin_Stiff(Matrix& K) override { K = Ke; }
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix&, int) override { K = Ke; }
    void calc_Geo_Nln_Stiff(Matrix& K, Vector&) override { K = Ke; }
    void calc_And_Ass_Complete_Load(GlobalVectorBasis&) override {}
    void calc_Load_Pres(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Snow(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Dead(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Temperature(ElementLoadBasis*, Vector&) override {}
    int get_Element_Type() override { return 1; }
    void get_Dof_Types(std::vector<int>& types) override { types = {DISP_X, DISP_Y, DISP_Z}; }
    int get_Nmb_Dofs_Per_Node() override { return 3; }
    int get_Nmb_Element_Dofs() override { return 6; }

private:
    Matrix Ke;
};

int eqn_Of(Node* node, int type) {
    std::vector<int> e;
    std::vector<double> w;
    node->get_Eqn_Nr_And_Weight(type, e, w);
    return e.size() == 1 ? e[0] : 0;
}

struct Result {
    long long n = 0;
    double nnz = 0, t_build = 0, t_analysis = 0, t_numeric = 0, t_solve = 0, t_resolve = 0;
    double factor_entries = 0, peak_mb = 0, residual = -1;
    int threads = 0;
    std::string method;
};

// The landed LDL solver's calls on the assembled matrix, timed by phase.
void run_Landed(GlobalSparseMatrixCscSym& K, const double* f, double* u, Result& r) {
    const int n = K.get_NRows();
    const int* Ap = K.get_Ap();
    const int* Ai = K.get_Ai();
    const double* Ax = K.get_Ax();
    double t = wall_Seconds();
    std::vector<int> P(n), Pinv(n);
    amd_order(n, Ap, Ai, P.data(), nullptr, nullptr);
    for (int k = 0; k < n; ++k) Pinv[P[k]] = k;
    // The permuted upper triangle (as the landed solver built it).
    std::vector<int> Cp(n + 1, 0);
    for (int j = 0; j < n; ++j)
        for (int p = Ap[j]; p < Ap[j + 1]; ++p)
            if (Ai[p] <= j) ++Cp[std::max(Pinv[Ai[p]], Pinv[j]) + 1];
    for (int k = 0; k < n; ++k) Cp[k + 1] += Cp[k];
    std::vector<int> next(Cp.begin(), Cp.end() - 1), Ci(Cp[n]);
    std::vector<double> Cx(Cp[n]);
    for (int j = 0; j < n; ++j)
        for (int p = Ap[j]; p < Ap[j + 1]; ++p)
            if (Ai[p] <= j) {
                const int a = Pinv[Ai[p]], b = Pinv[j];
                const int q = next[std::max(a, b)]++;
                Ci[q] = std::min(a, b);
                Cx[q] = Ax[p];
            }
    std::vector<int> Lp(n + 1), Parent(n), Lnz(n), Flag(n), Pattern(n);
    std::vector<double> D(n), Y(n);
    ldl_symbolic(n, Cp.data(), Ci.data(), Lp.data(), Parent.data(), Lnz.data(), Flag.data(), nullptr, nullptr);
    r.t_analysis = wall_Seconds() - t;
    std::vector<int> Li(std::max(Lp[n], 1));
    std::vector<double> Lx(std::max(Lp[n], 1));
    t = wall_Seconds();
    const int d = ldl_numeric(n, Cp.data(), Ci.data(), Cx.data(), Lp.data(), Parent.data(), Lnz.data(), Li.data(),
                              Lx.data(), D.data(), Y.data(), Pattern.data(), Flag.data(), nullptr, nullptr);
    r.t_numeric = wall_Seconds() - t;
    if (d != n) std::printf("landed LDL: zero pivot at %d\n", d);
    r.factor_entries = Lp[n] + n;  // strictly lower part plus the diagonal D
    for (int pass = 0; pass < 2; ++pass) {
        t = wall_Seconds();
        std::vector<double> b(n);
        for (int k = 0; k < n; ++k) b[k] = f[P[k]];
        ldl_lsolve(n, b.data(), Lp.data(), Li.data(), Lx.data());
        ldl_dsolve(n, b.data(), D.data());
        ldl_ltsolve(n, b.data(), Lp.data(), Li.data(), Lx.data());
        for (int k = 0; k < n; ++k) u[P[k]] = b[k];
        (pass == 0 ? r.t_solve : r.t_resolve) = wall_Seconds() - t;
    }
}

Result run_Case(int n, const std::string& method, int threads) {
    Result r;
    r.method = method;
    const double t0 = wall_Seconds();
    const int m = n + 1;
    std::vector<Node*> nodes;
    nodes.reserve(static_cast<std::size_t>(m) * m * m);
    auto id = [m](int i, int j, int k) { return i + m * (j + m * k); };
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) nodes.push_back(new Node(1 + id(i, j, k), i, j, k));
    std::vector<ElementBasis*> bars;
    int eid = 1;
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i)
                for (int dk = -1; dk <= 1; ++dk)
                    for (int dj = -1; dj <= 1; ++dj)
                        for (int di = -1; di <= 1; ++di) {
                            // The 13 forward neighbours: the first non-zero offset positive.
                            const int first = dk != 0 ? dk : (dj != 0 ? dj : di);
                            if (first <= 0) continue;
                            const int a = i + di, b = j + dj, c = k + dk;
                            if (a < 0 || b < 0 || c < 0 || a >= m || b >= m || c >= m) continue;
                            bars.push_back(new Bar(eid++, nodes[id(i, j, k)], nodes[id(a, b, c)], 1000.0));
                        }
    std::vector<BcDirichletSpcZero*> held;
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j) {
            held.push_back(new BcDirichletSpcZero(nodes[id(0, j, k)], {DISP_X, DISP_Y, DISP_Z}));
            held.back()->activate_Yourself();
        }
    Domain domain(1, bars);
    SolverSandiaLDL solver(1, "NONE", 1.0, 2.0);
    if (method == "LDL") SolverSandiaLDL::set_Blas_Threads(threads);
    r.threads = method == "LDL" ? SolverSandiaLDL::get_Blas_Threads() : 0;
    solver.reorder_Bandwith(domain.get_Nodes(), domain.get_Elements());
    solver.count_Equations(&domain);
    r.n = solver.get_Num_Equations();
    auto* K = static_cast<GlobalSparseMatrixCscSym*>(solver.create_GlobalSparseMatrix(&domain));
    for (ElementBasis* e : bars) e->assemble_Mtx(static_cast<Bar*>(e)->stiffness(), *K);
    r.nnz = K->get_Nnz();
    GlobalVectorC F(static_cast<int>(r.n)), u(static_cast<int>(r.n));
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j) {
            Node* node = nodes[id(n, j, k)];
            F.add_Value_At(eqn_Of(node, DISP_Z) - 1, -1.0);
            F.add_Value_At(eqn_Of(node, DISP_Y) - 1, 0.5);
        }
    r.t_build = wall_Seconds() - t0;

    if (method == "LANDED") {
        run_Landed(*K, F.get_Values(), u.get_Values(), r);
    } else {
        double t = wall_Seconds();
        solver.solve_EQ_System(&F, &u, K);
        const double first = wall_Seconds() - t;
        r.t_analysis = solver.get_Analysis_Seconds();
        r.t_numeric = solver.get_Factorization_Seconds();
        r.t_solve = first - r.t_analysis - r.t_numeric;
        r.factor_entries = solver.get_Factor_Entries();
        t = wall_Seconds();
        solver.solve_EQ_System(&F, &u, K);  // unchanged matrix: the factor is reused
        r.t_resolve = wall_Seconds() - t;
        if (solver.get_Nmb_Factorizations() != 1) std::printf("unexpected refactorization\n");
    }
    r.peak_mb = peak_Memory_MB();

    // Residual, K applied bar by bar.
    std::vector<double> Ku(static_cast<std::size_t>(r.n), 0.0);
    for (ElementBasis* e : bars) {
        const auto& Ke = static_cast<Bar*>(e)->stiffness();
        int eq[6];
        double ue[6];
        for (int a = 0; a < 2; ++a)
            for (int t = 0; t < 3; ++t) {
                eq[3 * a + t] = eqn_Of(e->get_Nodes()[a], t);
                ue[3 * a + t] = eq[3 * a + t] > 0 ? u.get_Value_At(eq[3 * a + t] - 1) : 0.0;
            }
        for (int a = 0; a < 6; ++a)
            if (eq[a] > 0)
                for (int b = 0; b < 6; ++b) Ku[eq[a] - 1] += Ke(a, b) * ue[b];
    }
    double res = 0.0, fmax = 0.0;
    for (long long i = 0; i < r.n; ++i) {
        res = std::max(res, std::fabs(Ku[i] - F.get_Value_At(static_cast<int>(i))));
        fmax = std::max(fmax, std::fabs(F.get_Value_At(static_cast<int>(i))));
    }
    r.residual = res / fmax;
    return r;  // the model is left to the end of the process
}

void print_Header() {
    std::printf("%4s %-7s %7s %9s %10s %9s %9s %8s %9s %12s %9s %9s\n", "n", "method", "threads", "equations",
                "nnz(K)", "order_s", "factor_s", "solve_s", "resolve_s", "nnz(L)", "peak_MB", "residual");
}

void print_Row(int n, const Result& r) {
    std::printf("%4d %-7s %7d %9lld %10.0f %9.3f %9.3f %8.3f %9.4f %12.0f %9.0f %9.1e\n", n, r.method.c_str(),
                r.threads, r.n, r.nnz, r.t_analysis, r.t_numeric, r.t_solve, r.t_resolve, r.factor_entries,
                r.peak_mb, r.residual);
    std::fflush(stdout);
}

void run_In_Child(int n, const std::string& method, int threads) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        print_Row(n, run_Case(n, method, threads));
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("%4d %-7s: case failed\n", n, method.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 || argc == 4) {
        print_Header();
        run_In_Child(std::atoi(argv[1]), argv[2], argc == 4 ? std::atoi(argv[3]) : 1);
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [n LDL|LANDED [threads]]\n", argv[0]);
        return 2;
    }
    print_Header();
    // The landed method needs about 40 s at n = 20 and 10 min at n = 30; it
    // is left out of the suite at n = 40 (hours).
    for (int n : {20, 30, 40}) {
        run_In_Child(n, "LDL", 1);
        run_In_Child(n, "LDL", 0);
        if (n <= 20) run_In_Child(n, "LANDED", 0);
    }
    return 0;
}
