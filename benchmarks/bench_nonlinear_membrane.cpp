// Newton iterations of the nonlinear static analysis on a prestressed square
// membrane under pressure (n x n four-node membrane elements, the edges
// held, about 3 n^2 equations), load controlled in 5 steps, LDL solver.
//
//   bench_nonlinear_membrane [n] [scratch folder]        (n = 180 by default)
//
// Reports per Newton iteration the assembly of tangent and residual and the
// equation solve (as the analysis logs them), the orderings the solver
// computed in the run, and, on the final tangent, the split of one solve into
// ordering, symbolic analysis, numeric factorization and triangular solves.

#include "Timing.h"
#include "control/GlobalObjectManager.h"
#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "input/InputControl.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverSandiaLDL.h"
#include "output/LogSinks.h"

#include <rlog/RLogChannel.h>

extern "C" {
#include <ldl.h>
}
#include <amd.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Collects the analysis's debug timing lines and counts the solver's info lines.
class TimingSink : public rlog::RLogNode {
public:
    // The two vectors are paired by position: the table in main prints assembly[i] beside solve[i]
    // as one iteration, so both must be filled in the order the log lines arrive. If solve is the
    // shorter one, its missing entries print as 0.0.
    std::vector<double> assembly, solve;
    int solves_logged = 0;
    // Subscribes to the global debug and info channels. Messages logged before construction are
    // not recorded, so main creates the sink before it reads the model and starts the analysis.
    TimingSink() {
        for (const char* channel : {"debug", "info"}) {
            rlog::RLogNode* node = rlog::GetGlobalChannel(channel);
            addPublisher(node);
            node->isInterested(this, true);
        }
    }
protected:
    // Sorts a message by its literal text, so these strings must match the analysis and solver log
    // lines word for word. A changed wording raises no error; the affected vector or counter just
    // stays empty. Messages that match nothing are ignored.
    void publish(const rlog::RLogData& data) override {
        const std::string m = data.msg;
        double v = 0.0;
        // sscanf returns 1 only when the whole literal text matched and a number followed. For
        // "AnalysisStaGeoNonLin: equation solving in 0.25" the first pattern stops at "equation"
        // and yields 0, the second yields 1 with v = 0.25.
        if (std::sscanf(m.c_str(), "AnalysisStaGeoNonLin: assembly of tangent and residual in %lf", &v) == 1)
            assembly.push_back(v);
        else if (std::sscanf(m.c_str(), "AnalysisStaGeoNonLin: equation solving in %lf", &v) == 1)
            solve.push_back(v);
        else if (m.rfind("Solver LDL: starting solution", 0) == 0)
            ++solves_logged;
    }
};

// Writes the complete input deck and returns its path. The blocks refer to each other by number
// (the analysis to solver, load combination, domain and curve 1), so renumbering one block means
// changing its references too. n must be at least 1, as the coordinates are divided by it.
std::string write_Model(const std::string& folder, int n) {
    const std::string path = folder + "/olvex_bench_membrane.dat";
    std::ofstream out(path);
    out << "PC-OUT 1 : GID\n  GEOM = 0  DISP = 0\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n\n"
           "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n"
           "  SIG11 = 10.0  SIG22 = 10.0  SIG12 = 0.0\n  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n"
           "  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n\nEL-PART 1 NAME = membrane\n\nND-COOR\n";
    // One-based node number, row by row with n + 1 nodes per row. For n = 2: id(0, 0) = 1, id(2,
    // 0) = 3, id(0, 1) = 4 and id(2, 2) = 9, the last of the (n + 1)^2 nodes.
    auto id = [n](int i, int j) { return 1 + i + (n + 1) * j; };
    char line[160];
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            std::snprintf(line, sizeof line, "  NODE %d X %.10g Y %.10g Z 0.0\n", id(i, j), double(i) / n, double(j) / n);
            out << line;
        }
    out << "\nEL-TOP 1\n";
    int e = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The corners run around the element, counter-clockwise seen from +z, not row by row.
            // For n = 2 the first element gets nodes 1 2 5 4; listing 1 2 4 5 would give a crossed
            // quadrilateral.
            std::snprintf(line, sizeof line, "  NEL %d 1 1 %d %d %d %d\n", ++e, id(i, j), id(i + 1, j), id(i + 1, j + 1),
                          id(i, j + 1));
            out << line;
        }
    out << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            if (i == 0 || j == 0 || i == n || j == n) out << "  NODE " << id(i, j) << " DISP_X DISP_Y DISP_Z\n";
    // The curve rises from 0 to 1 over TIME 0 to 5, matching NUM_STEP = 5, so unit time steps add
    // 0.2 of the pressure each. The traced node uses integer division: n = 180 gives id(90, 90) =
    // 16381 at the exact centre, while an odd n gives a node slightly off it.
    out << "\nLD-ELEM 1 PART = 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.5\n\n"
           "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 5.0 VAL = 1.0\n\n"
           "LD-COM 1\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
           "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE  OUTPUT = PC-OUT 1\n"
           "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
           "  NUM_STEP = 5  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-8\n"
           "  TRACED_NODE = " << id(n / 2, n / 2) << "  TRACED_NODAL_DOF = DISP_Z\n\n"
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return path;
}

// Ordering, symbolic analysis, numeric factorization and triangular solves
// of one LDL solve of K (upper triangle), timed one by one.
void split_One_Solve(const GlobalSparseMatrixCscSym& K) {
    const int n = K.get_NRows();
    const int* Ap = K.get_Ap();
    const int* Ai = K.get_Ai();
    const double* Ax = K.get_Ax();
    // Both triangles, rows ascending, as LDL needs them with a permutation.
    std::vector<int> Bp(n + 1, 0), count(n, 0);
    // Counting pass for the full matrix: an off-diagonal entry (i, j) will appear in column j and,
    // mirrored, in column i, whereas a diagonal entry appears once.
    for (int j = 0; j < n; ++j)
        for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
            ++count[j];
            if (Ai[p] != j) ++count[Ai[p]];
        }
    // Running sums turn the counts into column starts: counts 2, 3, 2 give Bp = 0, 2, 5, 7, and
    // Bp[n] is the number of entries to allocate.
    for (int j = 0; j < n; ++j) Bp[j + 1] = Bp[j] + count[j];
    // next[j] is the write position of column j. It starts at Bp[j] and moves on with each entry,
    // while Bp itself stays intact for the LDL calls.
    std::vector<int> Bi(Bp[n]), next(Bp.begin(), Bp.end() - 1);
    std::vector<double> Bx(Bp[n]);
    for (int j = 0; j < n; ++j)
        for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
            const int i = Ai[p];
            // The comma operator finishes the index write before the increment, so index and value
            // land in the same slot. No sort is needed: column j first receives its own rows i <=
            // j, and later columns then append their larger indices, which keeps rows ascending as
            // long as those of K are.
            Bi[next[j]] = i, Bx[next[j]++] = Ax[p];
            if (i != j) Bi[next[i]] = j, Bx[next[i]++] = Ax[p];
        }
    std::vector<int> P(n), Pinv(n), Lp(n + 1), Parent(n), Lnz(n), Flag(n), Pattern(n);
    std::vector<double> D(n), Y(n), b(n, 1.0), x(n);

    double t = get_clock_seconds();
    amd_order(n, Bp.data(), Bi.data(), P.data(), nullptr, nullptr);
    const double t_order = get_elapsed_seconds(t);
    t = get_clock_seconds();
    // Must precede the allocation of Li and Lx: it fills the column pointers Lp, whose last entry
    // is the size of L, and derives Pinv from the ordering P.
    ldl_symbolic(n, Bp.data(), Bi.data(), Lp.data(), Parent.data(), Lnz.data(), Flag.data(), P.data(), Pinv.data());
    const double t_symbolic = get_elapsed_seconds(t);
    // A diagonal matrix gives Lp[n] = 0; one element is allocated even then, so the arrays passed
    // on are never empty.
    std::vector<int> Li(Lp[n] > 0 ? Lp[n] : 1);
    std::vector<double> Lx(Li.size());
    t = get_clock_seconds();
    // Returns n on success, otherwise the index of the column where the pivot became zero.
    const int d = ldl_numeric(n, Bp.data(), Bi.data(), Bx.data(), Lp.data(), Parent.data(), Lnz.data(), Li.data(),
                              Lx.data(), D.data(), Y.data(), Pattern.data(), Flag.data(), P.data(), Pinv.data());
    const double t_numeric = get_elapsed_seconds(t);
    t = get_clock_seconds();
    // With a zero pivot the factors are incomplete and the division by D is not possible, so the
    // solves are skipped and the output line is marked instead.
    if (d == n) {
        // The factors belong to the permuted matrix P K P' = L D L'. The right-hand side is
        // therefore permuted first, solved in place in Y with L, D and L' in that order, and
        // permuted back into x.
        ldl_perm(n, Y.data(), b.data(), P.data());
        ldl_lsolve(n, Y.data(), Lp.data(), Li.data(), Lx.data());
        ldl_dsolve(n, Y.data(), D.data());
        ldl_ltsolve(n, Y.data(), Lp.data(), Li.data(), Lx.data());
        ldl_permt(n, x.data(), Y.data(), P.data());
    }
    const double t_solve = get_elapsed_seconds(t);
    // The two counts are not alike: Ap[n] includes the diagonal of K, while Lp[n] leaves out the
    // unit diagonal of L, which LDL does not store.
    std::printf("one solve of the final tangent by AMD and the LDL package, for comparison (n = %d, nnz(upper K) = %d, nnz(L) = %d):\n", n, Ap[n], Lp[n]);
    std::printf("  ordering (AMD)        %8.3f s\n  symbolic analysis     %8.3f s\n", t_order, t_symbolic);
    std::printf("  numeric factorization %8.3f s\n  triangular solves     %8.3f s%s\n", t_numeric, t_solve,
                d == n ? "" : "  (zero pivot)");
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 180;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string path = write_Model(folder, n);
    // The analysis's curve file is removed at the end by its bare name, so the working directory
    // has to be the scratch folder before the analysis runs.
    if (chdir(folder.c_str()) != 0) return 1;

    TimingSink timings;
    GlobalObjectManager* registry = new GlobalObjectManager();
    double t = get_clock_seconds();
    InputControl* input = new InputControl(path, "out", "", registry);
    input->load_Problem();
    std::printf("reading %d x %d membrane elements: %.2f s\n", n, n, get_elapsed_seconds(t));

    auto* analysis = dynamic_cast<AnalysisStaGeoNonLin*>(registry->get_Masterjobs().at(0));
    auto* solver = dynamic_cast<SolverSandiaLDL*>(registry->get_SolverLin_Of_Id(1, true));
    t = get_clock_seconds();
    analysis->solve_Yourself();
    const double total = get_elapsed_seconds(t);

    // The number of Newton iterations is the number of assembly lines the sink caught, not a
    // counter of the analysis.
    std::printf("equations: %d, steps: %d, Newton iterations: %zu, total %.2f s\n",
                analysis->get_System_Matrix()->get_NRows(), analysis->get_Step_Counter(), timings.assembly.size(),
                total);
    std::printf("iteration  assembly [s]  solve [s]\n");
    for (size_t i = 0; i < timings.assembly.size(); ++i)
        std::printf("%9zu  %12.3f  %9.3f\n", i + 1, timings.assembly[i], i < timings.solve.size() ? timings.solve[i] : 0.0);
    std::printf("orderings and symbolic analyses in the run: %d; numeric factorizations: %d; solve calls: %d\n",
                solver->get_Nmb_Orderings_Computed(), solver->get_Nmb_Factorizations(), timings.solves_logged);
    // The traced equation is numbered from 1 and the vector is indexed from 0, hence the
    // subtraction.
    std::printf("final load factor %.4f, traced DISP_Z at the centre %.6f\n", analysis->get_Load_Factor(),
                analysis->get_Displacements()->get_Value_At(analysis->get_Traced_Eqn() - 1));
    split_One_Solve(*dynamic_cast<GlobalSparseMatrixCscSym*>(analysis->get_System_Matrix()));
    std::remove(path.c_str());
    std::remove("sta_geo_nonlin_load_disp_curve.dat");
    return 0;
}
