// Direct solves of a 2-D Laplacian through the solver interface: the whole
// path an analysis takes (node ordering, equation numbering, dry run,
// assembly, solve) with the LDL and the skyline Crout solvers, with and
// without a bandwidth-reducing node order.
//
//   solve_direct_benchmark                      the standard suite
//   solve_direct_benchmark nx ny order solver ordering
//       order:    natural | shuffled   (node order of the domain)
//       solver:   LDL | CROUT
//       ordering: NONE | CUTHILL_MCKEE | SLOAN
//
// The mesh is nx x ny nodes with (nx-1)(ny-1) bilinear 4-node elements, one
// unknown per node, the bottom row held, unit load on the top row. A Crout
// solve is skipped (and its size reported) when the profile of the numbered
// system would need more than the memory or work limits below. The LDL solver
// orders the equations itself (CHOLMOD's choice of AMD or METIS), so its
// solves are not limited by the profile of the numbering; for LDL a second
// line gives the solver's factor (entries, ordering + symbolic and numeric
// times, both part of solve_s) and, for comparison, the size of an LDL factor
// in the equation numbering and in AMD order.

#include "control/Domain.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverLinDirectSkyCrout.h"
#include "math/solver/SolverSandiaLDL.h"
#include "output/LogSinks.h"

extern "C" {
#include <ldl.h>
}
#include <amd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const double max_Profile_Entries = 1.2e9;  // about 10 GB of factor values and indices
const double max_Factor_Work = 1.0e11;     // multiply-adds of the factorization

double wall_Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

class LaplaceQuad : public ElementBasis {
public:
    LaplaceQuad(int id, const std::vector<Node*>& nodes, const Matrix& K)
        : ElementBasis(id, nullptr, nodes, nullptr), Ke(K) {
        for (Node* node : nodes) node->add_Dofs({DISP_X});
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
    int get_Element_Type() override { return 3; }
    void get_Dof_Types(std::vector<int>& types) override { types.assign(1, DISP_X); }
    int get_Nmb_Dofs_Per_Node() override { return 1; }
    int get_Nmb_Element_Dofs() override { return 4; }

private:
    const Matrix& Ke;
};

ElementBasis::Matrix laplace_Stiffness() {
    ElementBasis::Matrix K(4, 4);
    const double row[4] = {2.0 / 3.0, -1.0 / 6.0, -1.0 / 3.0, -1.0 / 6.0};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) K(i, j) = row[(j - i + 4) % 4];
    return K;
}

int eqn_Of(Node* node) {
    std::vector<int> e;
    std::vector<double> w;
    node->get_Eqn_Nr_And_Weight(DISP_X, e, w);
    return e.size() == 1 ? e[0] : 0;
}

struct Result {
    long long n = 0;
    double nnz = 0, profile = 0, work = 0;
    double t_reorder = 0, t_number = 0, t_dry = 0, t_assemble = 0, t_solve = 0;
    double residual = -1;
    bool solved = false;
    // LDL only: factor entries in the equation numbering and in the AMD
    // order, and the time of the ordering (-1: not measured).
    double lnz_numbered = -1, lnz_ordered = -1, t_order = -1;
    // LDL only: the solver's own factor.
    double lnz_solver = -1, t_analysis = -1, t_numeric = -1;
    std::string method;
};

// Entries of L for the upper-triangle matrix (n, Ap, Ai), in its own order
// (P null) or in the order P.
double factor_Entries(int n, const int* Ap, const int* Ai, const int* P) {
    std::vector<int> Lp(static_cast<std::size_t>(n) + 1), Parent(n), Lnz(n), Flag(n), Pinv;
    std::vector<int> full_p, full_i;
    int* p = const_cast<int*>(Ap);
    int* i = const_cast<int*>(Ai);
    if (P != nullptr) {
        // With a permutation LDL reads both triangles: mirror the pattern.
        std::vector<int> count(static_cast<std::size_t>(n) + 1, 0);
        for (int j = 0; j < n; ++j)
            for (int q = Ap[j]; q < Ap[j + 1]; ++q) {
                ++count[j + 1];
                if (Ai[q] != j) ++count[Ai[q] + 1];
            }
        for (int j = 0; j < n; ++j) count[j + 1] += count[j];
        full_p = count;
        full_i.resize(static_cast<std::size_t>(count[n]));
        for (int j = 0; j < n; ++j)
            for (int q = Ap[j]; q < Ap[j + 1]; ++q) {
                full_i[count[j]++] = Ai[q];
                if (Ai[q] != j) full_i[count[Ai[q]]++] = j;
            }
        p = full_p.data();
        i = full_i.data();
        Pinv.resize(n);
        for (int k = 0; k < n; ++k) Pinv[P[k]] = k;
    }
    ldl_symbolic(n, p, i, Lp.data(), Parent.data(), Lnz.data(), Flag.data(),
                 const_cast<int*>(P), P != nullptr ? Pinv.data() : nullptr);
    return Lp[n];
}

Result run_Case(int nx, int ny, const std::string& order, const std::string& kind,
                const std::string& ordering) {
    Result r;
    static const ElementBasis::Matrix K = laplace_Stiffness();
    std::vector<Node*> nodes;
    nodes.reserve(static_cast<std::size_t>(nx) * ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) nodes.push_back(new Node(1 + i + nx * j, i, j, 0.0));
    auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * j]; };
    std::vector<ElementBasis*> elements;
    elements.reserve(static_cast<std::size_t>(nx - 1) * (ny - 1));
    int id = 1;
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i)
            elements.push_back(new LaplaceQuad(id++, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, K));
    std::vector<BcDirichletSpcZero*> held;
    for (int i = 0; i < nx; ++i) {
        held.push_back(new BcDirichletSpcZero(at(i, 0), {DISP_X}));
        held.back()->activate_Yourself();
    }
    Domain domain(1, elements);
    if (order == "shuffled") {
        std::mt19937 gen(1u);
        std::shuffle(domain.get_Nodes().begin(), domain.get_Nodes().end(), gen);
    }

    std::unique_ptr<SolverLinBasis> solver;
    if (kind == "LDL")
        solver = std::make_unique<SolverSandiaLDL>(1, ordering, 1.0, 2.0);
    else
        solver = std::make_unique<SolverLinDirectSkyCrout>(1, ordering, 1.0, 2.0);

    double t = wall_Seconds();
    solver->reorder_Bandwith(domain.get_Nodes(), domain.get_Elements());
    r.t_reorder = wall_Seconds() - t;
    t = wall_Seconds();
    solver->count_Equations(&domain);
    r.t_number = wall_Seconds() - t;
    r.n = solver->get_Num_Equations();

    // Profile of the numbered system (column heights from the smallest
    // equation number an element couples to each column): the size of the
    // skyline and a bound for the LDL factor.
    {
        std::vector<int> top(static_cast<std::size_t>(r.n) + 1);
        for (long long c = 0; c <= r.n; ++c) top[c] = static_cast<int>(c);
        for (ElementBasis* e : elements) {
            int lo = 1 << 30;
            int eq[4];
            for (int k = 0; k < 4; ++k) {
                eq[k] = eqn_Of(e->get_Nodes()[k]);
                if (eq[k] > 0) lo = std::min(lo, eq[k]);
            }
            for (int k = 0; k < 4; ++k)
                if (eq[k] > 0) top[eq[k]] = std::min(top[eq[k]], lo);
        }
        for (long long c = 1; c <= r.n; ++c) {
            const double h = static_cast<double>(c - top[c] + 1);
            r.profile += h;
            r.work += h * h / 2.0;
        }
    }
    const bool too_big =
        kind != "LDL" && (r.profile > max_Profile_Entries || r.work > max_Factor_Work);
    if (too_big) return r;

    t = wall_Seconds();
    GlobalSparseMatrixBasis* A = solver->create_GlobalSparseMatrix(&domain);
    r.t_dry = wall_Seconds() - t;
    r.nnz = A->get_Nnz();
    t = wall_Seconds();
    for (ElementBasis* e : elements) e->assemble_Mtx(K, *A);
    r.t_assemble = wall_Seconds() - t;

    if (kind == "LDL") {
        auto* csc = static_cast<GlobalSparseMatrixCscSym*>(A);
        const int n = static_cast<int>(r.n);
        std::vector<int> P(static_cast<std::size_t>(n));
        t = wall_Seconds();
        amd_order(n, csc->get_Ap(), csc->get_Ai(), P.data(), nullptr, nullptr);
        r.t_order = wall_Seconds() - t;
        r.lnz_numbered = factor_Entries(n, csc->get_Ap(), csc->get_Ai(), nullptr);
        r.lnz_ordered = factor_Entries(n, csc->get_Ap(), csc->get_Ai(), P.data());
    }

    GlobalVectorBasis* F = solver->create_Vector();
    GlobalVectorBasis* u = solver->create_Vector();
    for (int i = 0; i < nx; ++i) F->add_Value_At(eqn_Of(at(i, ny - 1)) - 1, 1.0);

    // Residual check needs the matrix values, which the skyline solve
    // replaces by its factors: form K*u element by element instead.
    t = wall_Seconds();
    solver->solve_EQ_System(F, u, A);
    r.t_solve = wall_Seconds() - t;
    r.solved = true;
    if (auto* ldl = dynamic_cast<SolverSandiaLDL*>(solver.get())) {
        r.lnz_solver = ldl->get_Factor_Entries();
        r.t_analysis = ldl->get_Analysis_Seconds();
        r.t_numeric = ldl->get_Factorization_Seconds();
        r.method = ldl->get_Factor_Method();
    }
    std::vector<double> Ku(static_cast<std::size_t>(r.n), 0.0);
    for (ElementBasis* e : elements) {
        int eq[4];
        double ue[4];
        for (int k = 0; k < 4; ++k) {
            eq[k] = eqn_Of(e->get_Nodes()[k]);
            ue[k] = eq[k] > 0 ? u->at(eq[k]) : 0.0;
        }
        for (int a = 0; a < 4; ++a)
            if (eq[a] > 0)
                for (int b = 0; b < 4; ++b) Ku[eq[a] - 1] += K(a, b) * ue[b];
    }
    r.residual = 0.0;
    for (long long i = 0; i < r.n; ++i)
        r.residual = std::max(r.residual, std::fabs(Ku[i] - F->get_Value_At(static_cast<int>(i))));
    return r;  // the model is left to the end of the process
}

void print_Header() {
    std::printf("%-10s %-9s %-6s %-14s %9s %10s %10s %8s %8s %8s %8s %9s %9s\n", "grid", "order",
                "solver", "ordering", "unknowns", "nnz(K)", "profile", "reord_s", "dry_s",
                "assem_s", "solve_s", "total_s", "residual");
}

void print_Row(int nx, int ny, const std::string& order, const std::string& kind,
               const std::string& ordering, const Result& r) {
    char grid[32];
    std::snprintf(grid, sizeof grid, "%dx%d", nx, ny);
    if (!r.solved) {
        if (r.nnz > 0)
            std::printf("%-10s %-9s %-6s %-14s %9lld %10.0f %10.3g %8.2f %8.2f %8.2f  solve skipped: "
                        "about %.3g multiply-adds\n",
                        grid, order.c_str(), kind.c_str(), ordering.c_str(), r.n, r.nnz, r.profile,
                        r.t_reorder, r.t_dry, r.t_assemble, r.work);
        else
            std::printf("%-10s %-9s %-6s %-14s %9lld %10s %10.3g %8.2f  skipped: factorization needs "
                        "about %.3g multiply-adds\n",
                        grid, order.c_str(), kind.c_str(), ordering.c_str(), r.n, "-", r.profile,
                        r.t_reorder, r.work);
        return;
    }
    const double total = r.t_reorder + r.t_number + r.t_dry + r.t_assemble + r.t_solve;
    std::printf("%-10s %-9s %-6s %-14s %9lld %10.0f %10.3g %8.2f %8.2f %8.2f %8.2f %9.2f %9.1e\n",
                grid, order.c_str(), kind.c_str(), ordering.c_str(), r.n, r.nnz, r.profile,
                r.t_reorder, r.t_dry, r.t_assemble, r.t_solve, total, r.residual);
    if (r.t_order >= 0.0)
        std::printf("%-10s   LDL solver: %s, nnz(L) %.4g, ordering + symbolic %.3f s, numeric %.3f s; an LDL "
                    "factor would have nnz(L) %.4g in the numbering, %.4g in AMD order\n",
                    "", r.method.c_str(), r.lnz_solver, r.t_analysis, r.t_numeric, r.lnz_numbered,
                    r.lnz_ordered);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6) {
        const int nx = std::atoi(argv[1]), ny = std::atoi(argv[2]);
        print_Header();
        print_Row(nx, ny, argv[3], argv[4], argv[5], run_Case(nx, ny, argv[3], argv[4], argv[5]));
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [nx ny natural|shuffled LDL|CROUT NONE|CUTHILL_MCKEE|SLOAN]\n",
                     argv[0]);
        return 2;
    }
    struct Case {
        int nx, ny;
        const char* order;
    };
    // 10^5 and 10^6 unknowns (the bottom row is held): a square grid in its
    // natural row order, the same grid with a scattered node order, and for
    // 10^6 also a strip, whose short side keeps the profile small.
    const Case cases[] = {{317, 317, "natural"}, {317, 317, "shuffled"}, {1001, 1000, "natural"},
                          {101, 10000, "natural"}, {101, 10000, "shuffled"}};
    print_Header();
    for (const Case& c : cases)
        for (const char* kind : {"LDL", "CROUT"})
            for (const char* ordering : {"NONE", "CUTHILL_MCKEE", "SLOAN"})
            {
                // Each case in a process of its own, so that the models of
                // earlier cases do not add up in memory.
                std::fflush(stdout);
                const pid_t pid = fork();
                if (pid == 0) {
                    print_Row(c.nx, c.ny, c.order, kind, ordering,
                              run_Case(c.nx, c.ny, c.order, kind, ordering));
                    std::fflush(stdout);
                    _exit(0);
                }
                int status = 0;
                if (pid > 0) waitpid(pid, &status, 0);
                if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    std::printf("%dx%d %s %s %s: case failed\n", c.nx, c.ny, c.order, kind, ordering);
            }
    return 0;
}
