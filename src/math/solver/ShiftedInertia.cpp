#include "math/solver/ShiftedInertia.h"

#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/solver/HugePageMemory.h"
#include "output/LogSinks.h"

#include <dmumps_c.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

const char* const kHeading = "Error in ShiftedInertia::negative_Eigenvalues:";

double wall_Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// MUMPS is loaded at the first count, as CHOLMOD is at the first
// factorization: with it come the BLAS and LAPACK, which runs that never
// count do not need.
using DmumpsFn = void (*)(DMUMPS_STRUC_C*);

DmumpsFn load_Mumps(std::string& error) {
    const std::string version = MUMPS_VERSION;
    const std::string soname = "libdmumps_seq-" + version.substr(0, version.rfind('.')) + ".so";
    void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = soname + ": " + (why != nullptr ? why : "not found");
        return nullptr;
    }
    auto f = reinterpret_cast<DmumpsFn>(dlsym(handle, "dmumps_c"));
    if (f == nullptr) error = soname + ": dmumps_c is missing";
    return f;
}

DmumpsFn mumps() {
    static std::string error;
    static const DmumpsFn f = load_Mumps(error);
    if (f == nullptr)
        OLVEX_FAIL_LINES(kHeading, olvex_log::format("The sparse LDL' library could not be loaded (%s).", error.c_str()));
    return f;
}

// One MUMPS instance for one factorization: symmetric indefinite (SYM = 2),
// sequential, silent; ended (its memory freed) when it goes out of scope.
// Its main workspace (the fronts, and the factor where it is kept) is one
// block given to MUMPS (WK_USER), allocated on huge pages: MUMPS allocates
// its own through Fortran, on 4 KB pages.
struct Instance {
    DMUMPS_STRUC_C id{};
    double* workspace = nullptr;
    std::size_t workspace_Entries = 0;
    std::size_t estimate = 0;  // the analysis' estimate of that workspace, in entries
    explicit Instance() {
        id.comm_fortran = -987654;  // the sequential library's stand-in for MPI_COMM_WORLD
        id.par = 1;
        id.sym = 2;
        id.job = -1;
        mumps()(&id);
        check("initialization");
        for (int k : {1, 2, 3}) id.icntl[k - 1] = -1;
        id.icntl[4 - 1] = 0;
    }
    ~Instance() {
        id.job = -2;
        mumps()(&id);
        std::free(workspace);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void check(const char* what) const {
        if (id.infog[0] >= 0) return;
        if (id.infog[0] == -13) olvex_Out_Of_Memory_Exit("ShiftedInertia: out of memory");
        OLVEX_FAIL_LINES(kHeading, olvex_log::format("The %s of the shifted matrix failed (MUMPS INFOG(1) = %d, "
                                                     "INFOG(2) = %d).",
                                                     what, id.infog[0], id.infog[1]));
    }

    // The analysis of the pattern; notes its estimate of the workspace
    // (INFO(8): entries, or millions of entries where negative).
    void analyze() {
        id.job = 1;
        mumps()(&id);
        check("analysis");
        const long long info8 = id.info[8 - 1];
        estimate = static_cast<std::size_t>(info8 >= 0 ? info8 : -info8 * 1000000);
    }

    // The workspace for the next factorization: the estimate and percent
    // more. LWK_USER counts entries, or millions of entries where negative
    // (beyond the range of its integer). A block of the size needed is kept.
    void provide_Workspace(int percent) {
        const long double wanted = static_cast<long double>(estimate) * (100.0L + percent) / 100.0L;
        std::size_t entries = std::max<std::size_t>(static_cast<std::size_t>(wanted), 1);
        int lwk = 0;
        if (entries <= static_cast<std::size_t>(INT_MAX)) {
            lwk = static_cast<int>(entries);
        } else {
            const std::size_t millions = (entries + 999999) / 1000000;
            lwk = -static_cast<int>(millions);
            entries = millions * 1000000;
        }
        if (entries != workspace_Entries) {
            std::free(workspace);
            workspace = static_cast<double*>(huge_Page_Malloc(entries * sizeof(double)));
            if (workspace == nullptr) olvex_Out_Of_Memory_Exit("ShiftedInertia: out of memory");
            workspace_Entries = entries;
        }
        id.wk_user = workspace;
        id.lwk_user = lwk;
    }
};

}  // namespace

ShiftedInertia::ShiftedInertia() = default;
ShiftedInertia::~ShiftedInertia() { release_Held(); }

void ShiftedInertia::release() {
    std::vector<int>().swap(rows);
    std::vector<int>().swap(cols);
    std::vector<double>().swap(values);
}

void ShiftedInertia::build_Sum(const GlobalSparseMatrixCscSym& K, double a, const GlobalSparseMatrixCscSym& M) {
    const int n = K.get_NCols();
    rows.clear();
    cols.clear();
    values.clear();
    rows.reserve(static_cast<std::size_t>(K.get_Ap()[n]));
    cols.reserve(static_cast<std::size_t>(K.get_Ap()[n]));
    values.reserve(static_cast<std::size_t>(K.get_Ap()[n]));
    // Column by column: the position of row r in the sum, -1 where absent.
    std::vector<int> at(static_cast<std::size_t>(n), -1);
    for (int j = 0; j < n; ++j) {
        const std::size_t first = rows.size();
        auto add = [&](const GlobalSparseMatrixCscSym& A, double factor) {
            const int* Ap = A.get_Ap();
            const int* Ai = A.get_Ai();
            const double* Ax = A.get_Ax();
            for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
                const int r = Ai[p];
                if (r > j) continue;  // not part of the upper triangle
                int& slot = at[static_cast<std::size_t>(r)];
                if (slot < 0) {
                    slot = static_cast<int>(rows.size());
                    rows.push_back(r + 1);
                    cols.push_back(j + 1);
                    values.push_back(0.0);
                }
                values[static_cast<std::size_t>(slot)] += factor * Ax[p];
            }
        };
        add(K, 1.0);
        add(M, a);
        for (std::size_t k = first; k < rows.size(); ++k) at[static_cast<std::size_t>(rows[k] - 1)] = -1;
    }
}

namespace {

// Points the instance at the sum (1-based coordinates of the upper triangle)
// and the elimination order of K's factor (position: perm_in, filled here),
// with the controls of a shifted factorization; keep: the factors are held
// for solves, else discarded as they are made (only the inertia is read).
void configure(DMUMPS_STRUC_C& id, int n, std::vector<int>& rows, std::vector<int>& cols, std::vector<double>& values,
               const std::vector<int>& order, std::vector<int>& position, bool keep) {
    id.n = n;
    id.nnz = static_cast<MUMPS_INT8>(rows.size());
    id.irn = rows.data();
    id.jcn = cols.data();
    id.a = values.data();
    // perm_in(i) is the pivot position of equation i.
    if (static_cast<int>(order.size()) == n) {
        position.assign(static_cast<std::size_t>(n), 0);
        for (int k = 0; k < n; ++k) position[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k + 1;
        id.perm_in = position.data();
        id.icntl[7 - 1] = 1;
    }
    id.icntl[24 - 1] = 1;  // detect null pivots: a shift on an eigenvalue
    id.icntl[8 - 1] = 0;   // no scaling: the inertia needs none
    id.icntl[31 - 1] = keep ? 0 : 1;
}

// Factorizes the analysed matrix in a workspace percent larger than the
// analysis' estimate; a workspace that proves too small is raised (percent
// holds the one used at the end) and the factorization tried again.
// Returns false when the matrix is singular or has a null pivot (the shift
// meets an eigenvalue).
bool factorize(Instance& instance, int& percent) {
    DMUMPS_STRUC_C& id = instance.id;
    for (int attempt = 0;; ++attempt) {
        id.icntl[14 - 1] = std::max(percent, 0);  // for MUMPS's other workspaces
        instance.provide_Workspace(percent);
        id.job = 2;
        mumps()(&id);
        const bool workspace = id.infog[0] == -8 || id.infog[0] == -9 || id.infog[0] == -14 || id.infog[0] == -15 ||
                               id.infog[0] == -17 || id.infog[0] == -20;
        if (!workspace || attempt == 4) break;
        percent = std::max(percent, 20) * 2;
    }
    if (id.infog[0] == -10) return false;  // numerically singular
    instance.check("factorization");
    rDebug("ShiftedInertia: %d equations, %.0f entries in the factor, %d MB at most.", id.n,
           static_cast<double>(id.infog[29 - 1]), id.infog[22 - 1]);
    return id.infog[28 - 1] == 0;
}

}  // namespace

struct ShiftedInertia::Held {
    Instance instance;
    std::vector<int> rows, cols, position;
    std::vector<double> values;
};

std::vector<int> ShiftedInertia::negative_Eigenvalues(const GlobalSparseMatrixCscSym& K,
                                                      const std::vector<double>& shifts,
                                                      const GlobalSparseMatrixCscSym& M, const std::vector<int>& order) {
    std::vector<int> counts(shifts.size(), -1);
    const int n = K.get_NCols();
    if (n == 0) {
        std::fill(counts.begin(), counts.end(), 0);
        return counts;
    }
    if (shifts.empty()) return counts;
    const double start = wall_Seconds();
    build_Sum(K, shifts.front(), M);

    Instance mumps_Instance;
    DMUMPS_STRUC_C& id = mumps_Instance.id;
    std::vector<int> position;
    configure(id, n, rows, cols, values, order, position, false);
    // One analysis of the common pattern, then a factorization per shift
    // (in the workspace of the one before).
    mumps_Instance.analyze();
    used_Percent = workspace_Percent;
    for (std::size_t k = 0; k < shifts.size(); ++k) {
        if (k > 0) {
            build_Sum(K, shifts[k], M);  // the same entries in the same places
            id.a = values.data();
        }
        if (!factorize(mumps_Instance, used_Percent)) break;  // this count and the rest are -1
        counts[k] = id.infog[12 - 1];
    }
    release();
    seconds = wall_Seconds() - start;
    return counts;
}

int ShiftedInertia::factorize_Held(const GlobalSparseMatrixCscSym& K, double a, const GlobalSparseMatrixCscSym& M,
                                   const std::vector<int>& order) {
    release_Held();
    const int n = K.get_NCols();
    if (n == 0) return 0;
    const double start = wall_Seconds();
    build_Sum(K, a, M);
    held = new Held;
    held->rows.swap(rows);
    held->cols.swap(cols);
    held->values.swap(values);
    release();
    DMUMPS_STRUC_C& id = held->instance.id;
    configure(id, n, held->rows, held->cols, held->values, order, held->position, true);
    held->instance.analyze();
    used_Percent = workspace_Percent;
    const bool factorized = factorize(held->instance, used_Percent);
    seconds = wall_Seconds() - start;
    if (!factorized) {
        release_Held();
        return -1;
    }
    return id.infog[12 - 1];
}

void ShiftedInertia::solve_Held(std::vector<double>& B, int n, int nrhs) {
    if (held == nullptr || nrhs == 0) return;
    DMUMPS_STRUC_C& id = held->instance.id;
    id.job = 3;
    id.nrhs = nrhs;
    id.lrhs = n;
    id.rhs = B.data();
    id.icntl[20 - 1] = 0;  // dense right-hand sides
    id.icntl[21 - 1] = 0;  // the solution overwrites them
    mumps()(&id);
    held->instance.check("solve");
}

void ShiftedInertia::release_Held() {
    delete held;
    held = nullptr;
}
