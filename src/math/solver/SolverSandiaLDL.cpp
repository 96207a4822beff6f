#include "math/solver/SolverSandiaLDL.h"

#include "Timing.h"
#include "control/Domain.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/EquationGroups.h"
#include "math/solver/HugePageMemory.h"
#include "math/solver/RowBlockKernels.h"
#include "math/solver/SupernodeSplit.h"
#include "math/solver/SupernodalInertia.h"
#include "output/LogSinks.h"

extern "C" {
#include <ldl.h>
}
#include <suitesparse/cholmod.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace {

// The widest supernode of a factor of the solvers made from now on: wider
// ones are cut into pieces (split_Wide_Supernodes). Cube of 32 x 32 x 32
// hexahedra (104,544 equations, 94.4 million entries of L): 114.6 million
// values stored as analysed, 101.8 million in pieces of at most 384
// columns, and the largest update block 10.0 million values before, 1.7
// million after; peak memory of its statics 1,201 MB before, 1,042 MB
// after (tetrahedra: 1,201 and 1,018 MB). Narrower pieces store less but
// cost the factorization more updates (256 columns: 1,029 MB, about 1 s
// more of its 6 s), wider ones the other way (512: 1,044 MB; tetrahedra
// 1,047 MB).
int g_Max_Supernode_Columns = 384;

// Whether the solvers made from now on let METIS order the graph of the
// equation groups (EquationGroups) rather than the equations' graph.
bool g_Group_Ordering = true;

// What the package writes when memory runs out.
const char* const kOutOfMemory = "ldl_main: out of memory";

bool memory_Ran_Out(const cholmod_common& c) {
    return c.status == CHOLMOD_OUT_OF_MEMORY || c.status == CHOLMOD_TOO_LARGE;
}

template <typename T>
T* ldl_alloc(std::size_t count) {
    T* p = new (std::nothrow) T[count];
    if (p == nullptr) olvex_Out_Of_Memory_Exit(kOutOfMemory);
    return p;
}

// Arrays of one call, freed at the end of their scope.
template <typename T>
using WorkArray = std::unique_ptr<T[]>;

template <typename T>
WorkArray<T> work_Array(std::size_t count) {
    return WorkArray<T>(ldl_alloc<T>(count));
}

double wall_Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ------------------------------------------------------------ the LDL package

// Factorizes the n x n matrix (upper triangle in Ap/Ai/Ax) in its own
// order, without permutation, and on success overwrites b with the solution.
// Returns -1 on success, else the zero-based column of the first zero or
// non-finite pivot (b is then left unchanged) with its value in pivot.
int factorize_And_Solve(int n, int* Ap, int* Ai, double* Ax, double* b, double& pivot) {
    const std::size_t n1 = static_cast<std::size_t>(n > 1 ? n : 1);
    WorkArray<int> Flag = work_Array<int>(n1);
    WorkArray<double> Y = work_Array<double>(n1);
    WorkArray<int> Pattern = work_Array<int>(n1);
    WorkArray<int> Lnz = work_Array<int>(n1);
    WorkArray<int> Lp = work_Array<int>(static_cast<std::size_t>(n) + 1);
    WorkArray<int> Parent = work_Array<int>(n1);
    WorkArray<double> D = work_Array<double>(n1);

    ldl_symbolic(n, Ap, Ai, Lp.get(), Parent.get(), Lnz.get(), Flag.get(), nullptr, nullptr);
    const std::size_t lnz = static_cast<std::size_t>(Lp[n] > 1 ? Lp[n] : 1);
    WorkArray<int> Li = work_Array<int>(lnz);
    WorkArray<double> Lx = work_Array<double>(lnz);

    const int d = ldl_numeric(n, Ap, Ai, Ax, Lp.get(), Parent.get(), Lnz.get(), Li.get(), Lx.get(),
                              D.get(), Y.get(), Pattern.get(), Flag.get(), nullptr, nullptr);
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
        ldl_lsolve(n, b, Lp.get(), Li.get(), Lx.get());
        ldl_dsolve(n, b, D.get());
        ldl_ltsolve(n, b, Lp.get(), Li.get(), Lx.get());
        pivot = 0.0;
    } else {
        pivot = D[bad_column];
    }
    return bad_column;
}

// FNV-1a over the 32-bit words of the pattern arrays.
std::uint64_t pattern_Fingerprint(const int* Ap, const int* Ai, int n, int nnz) {
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](int v) {
        h ^= static_cast<std::uint32_t>(v);
        h *= 1099511628211ull;
    };
    for (int j = 0; j <= n; ++j) mix(Ap[j]);
    for (int p = 0; p < nnz; ++p) mix(Ai[p]);
    return h;
}

// ------------------------------------------------------------ CHOLMOD library

// CHOLMOD is loaded at the first factorization, not at program start: with
// it come the BLAS and LAPACK (OpenBLAS, whose thread pool starts as the
// library loads) and OpenMP, which runs that never factorize (input errors,
// eigenvalue analyses, the Crout solver) do not need. The calls are typed
// from cholmod.h.
struct CholmodApi {
    void* handle = nullptr;
    std::string error;
    decltype(&::cholmod_start) start = nullptr;
    decltype(&::cholmod_finish) finish = nullptr;
    decltype(&::cholmod_analyze) analyze = nullptr;
    decltype(&::cholmod_analyze_p) analyze_p = nullptr;
    decltype(&::cholmod_amd) amd = nullptr;
    // METIS's nested dissection, loaded with CHOLMOD (null where the library
    // was built without it): METIS_NodeND(n, xadj, adjncy, vertex weights,
    // options, perm, iperm) with METIS's 32-bit indices; 1 on success.
    using MetisNodeNd = int (*)(int*, int*, int*, int*, int*, int*, int*);
    MetisNodeNd metis_Node_Nd = nullptr;
    decltype(&::cholmod_factorize) factorize = nullptr;
    decltype(&::cholmod_solve) solve = nullptr;
    decltype(&::cholmod_free_factor) free_factor = nullptr;
    decltype(&::cholmod_free_dense) free_dense = nullptr;
    decltype(&::cholmod_free_work) free_work = nullptr;
    decltype(&::cholmod_change_factor) change_factor = nullptr;
    decltype(&::cholmod_malloc) malloc = nullptr;
    decltype(&::cholmod_free) free = nullptr;

    // A symbol of the library or of what it loaded (BLAS, OpenMP), or null.
    void* symbol(const char* name) const { return handle != nullptr ? dlsym(handle, name) : nullptr; }
};

template <typename F>
bool bind_Symbol(const CholmodApi& api, F& f, const char* name) {
    f = reinterpret_cast<F>(api.symbol(name));
    return f != nullptr;
}

CholmodApi load_Cholmod() {
    CholmodApi api;
    const std::string soname = "libcholmod.so." + std::to_string(CHOLMOD_MAIN_VERSION);
    api.handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (api.handle == nullptr) {
        const char* why = dlerror();
        api.error = soname + ": " + (why != nullptr ? why : "not found");
        return api;
    }
    const bool all =
        bind_Symbol(api, api.start, "cholmod_start") && bind_Symbol(api, api.finish, "cholmod_finish") &&
        bind_Symbol(api, api.analyze, "cholmod_analyze") && bind_Symbol(api, api.analyze_p, "cholmod_analyze_p") &&
        bind_Symbol(api, api.factorize, "cholmod_factorize") && bind_Symbol(api, api.solve, "cholmod_solve") &&
        bind_Symbol(api, api.free_factor, "cholmod_free_factor") &&
        bind_Symbol(api, api.free_dense, "cholmod_free_dense") &&
        bind_Symbol(api, api.free_work, "cholmod_free_work") &&
        bind_Symbol(api, api.change_factor, "cholmod_change_factor") &&
        bind_Symbol(api, api.malloc, "cholmod_malloc") && bind_Symbol(api, api.free, "cholmod_free") &&
        bind_Symbol(api, api.amd, "cholmod_amd");
    if (!all) {
        api.error = soname + ": a CHOLMOD function is missing";
        api.handle = nullptr;
        return api;
    }
    // METIS's indices must be CHOLMOD's int: the library tells the width of
    // its own (METIS_SetDefaultOptions fills METIS_NOPTIONS = 40 of them
    // with -1; 64-bit indices would fill twice the bytes).
    using SetOptions = int (*)(void*);
    if (auto set_Options = reinterpret_cast<SetOptions>(api.symbol("METIS_SetDefaultOptions"))) {
        std::int32_t words[80];
        std::fill(std::begin(words), std::end(words), 7);
        set_Options(words);
        if (words[39] == -1 && words[40] == 7) bind_Symbol(api, api.metis_Node_Nd, "METIS_NodeND");
    }
    // The library allocates through the functions of its configuration:
    // its large blocks from the pool of the solver that calls it (kept for
    // that solver's next analysis, factorization and solve), on huge pages.
    if (auto* config = static_cast<SuiteSparse_config_struct*>(api.symbol("SuiteSparse_config"))) {
        config->malloc_func = pool_Malloc;
        config->calloc_func = pool_Calloc;
        config->realloc_func = pool_Realloc;
        config->free_func = pool_Free;
    }
    return api;
}

// The loaded library; ends the run when it cannot be loaded.
const CholmodApi& cholmod_Api() {
    static const CholmodApi api = load_Cholmod();
    if (api.handle == nullptr) {
        OLVEX_FAIL_LINES(olvex_log::heading("SolverSandiaLDL::solve_EQ_System"),
                         olvex_log::format("The sparse Cholesky library could not be loaded (%s).", api.error.c_str()));
    }
    return api;
}

// ------------------------------------------------------------ BLAS threads

using SetIntFn = void (*)(int);
using GetIntFn = int (*)();

// The smallest block of a new solver's pool (set_Pool_Min_Block).
std::size_t g_Pool_Min_Block = BlockPool::default_Min_Block;

bool g_Blas_Threads_Chosen = false;
std::once_flag g_Blas_Default_Once;

// Whether the user chose the BLAS threads through the environment variables
// that OpenBLAS reads itself as it loads.
bool blas_Threads_From_Environment() {
    for (const char* name : {"OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

void apply_Default_Blas_Threads() {
    std::call_once(g_Blas_Default_Once, [] {
        if (g_Blas_Threads_Chosen) return;
        // The library has taken its threads from the environment already:
        // only CHOLMOD's own loops are made serial.
        SolverSandiaLDL::set_Blas_Threads(blas_Threads_From_Environment() ? -1
                                                                         : SolverSandiaLDL::default_Blas_Threads);
    });
}

// ------------------------------------------------------------ pivots

// After a failed library call: out of memory ends the process as the LDL
// package did, anything else ends the run with the status.
void check_Status(const cholmod_common& c, const char* what) {
    if (memory_Ran_Out(c)) olvex_Out_Of_Memory_Exit(kOutOfMemory);
    if (c.status < CHOLMOD_OK) {
        OLVEX_FAIL_LINES(olvex_log::heading("SolverSandiaLDL::solve_EQ_System"),
                         olvex_log::format("The %s failed (CHOLMOD status %d).", what, c.status));
    }
}

struct PivotFault {
    int k = -1;  // pivot position (factor order); -1: none
    int code = 0;
    double pivot = 0.0;
    double diagonal = 0.0;
};

}  // namespace

// ------------------------------------------------------------ CHOLMOD state

// The matrix in the factor's order, lower triangle by columns: tril(P K P')
// with P the fill-reducing ordering, the form the supernodal factorization
// reads. Its pattern is built once per analysis, its values are scattered
// from K's for every factorization (and compared with those before, which
// are the values of the factor held). Arrays from the solver's pool.
struct PermutedMatrix {
    int n = 0;
    std::size_t nnz = 0;
    int* Pp = nullptr;  // n + 1 column starts
    int* Pi = nullptr;  // rows (in factor order)
    double* Px = nullptr;
    std::vector<int> next;  // fill position of each column during a scatter
    bool filled = false;    // whether Px holds values

    PermutedMatrix() = default;
    PermutedMatrix(const PermutedMatrix&) = delete;
    PermutedMatrix& operator=(const PermutedMatrix&) = delete;
    ~PermutedMatrix() { release(); }

    void release() {
        pool_Free(Pp);
        pool_Free(Pi);
        pool_Free(Px);
        Pp = Pi = nullptr;
        Px = nullptr;
        n = 0;
        nnz = 0;
        filled = false;
    }

    template <typename T>
    static T* allocate(std::size_t count) {
        auto* p = static_cast<T*>(pool_Malloc(std::max<std::size_t>(count, 1) * sizeof(T)));
        if (p == nullptr) olvex_Out_Of_Memory_Exit(kOutOfMemory);
        return p;
    }

    // Visits every stored entry (i <= j) of K's upper triangle in K's
    // order: entry(position in K, position in the permuted matrix).
    template <typename Entry>
    void each_Entry(const int* Ap, const int* Ai, const std::vector<int>& perm_Inv, Entry entry) {
        std::copy(Pp, Pp + n, next.begin());
        for (int j = 0; j < n; ++j) {
            const int b = perm_Inv[static_cast<std::size_t>(j)];
            for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
                const int i = Ai[p];
                if (i > j) continue;
                const int a = perm_Inv[static_cast<std::size_t>(i)];
                entry(p, next[static_cast<std::size_t>(std::min(a, b))]++, std::max(a, b));
            }
        }
    }

    // The pattern of tril(P K P') (rows of a column in the order they are
    // met, not sorted).
    void build(const int* Ap, const int* Ai, int size, const std::vector<int>& perm_Inv) {
        release();
        n = size;
        next.assign(static_cast<std::size_t>(n) + 1, 0);
        std::vector<int> count(static_cast<std::size_t>(n) + 1, 0);
        for (int j = 0; j < n; ++j) {
            const int b = perm_Inv[static_cast<std::size_t>(j)];
            for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
                if (Ai[p] > j) continue;
                const int a = perm_Inv[static_cast<std::size_t>(Ai[p])];
                ++count[static_cast<std::size_t>(std::min(a, b)) + 1];
            }
        }
        for (int k = 0; k < n; ++k) count[static_cast<std::size_t>(k) + 1] += count[static_cast<std::size_t>(k)];
        nnz = static_cast<std::size_t>(count[static_cast<std::size_t>(n)]);
        Pp = allocate<int>(static_cast<std::size_t>(n) + 1);
        std::copy(count.begin(), count.end(), Pp);
        Px = allocate<double>(nnz);
        fill_Rows(Ap, Ai, perm_Inv);
    }

    // The rows of the pattern, made (again) where they are not held: only
    // the factorization reads them, and between factorizations they go
    // (drop_Rows), the column starts and values staying.
    void fill_Rows(const int* Ap, const int* Ai, const std::vector<int>& perm_Inv) {
        if (Pi != nullptr) return;
        Pi = allocate<int>(nnz);
        each_Entry(Ap, Ai, perm_Inv, [this](int, int q, int row) { Pi[q] = row; });
    }
    void drop_Rows() {
        pool_Free(Pi);
        Pi = nullptr;
    }

    // Scatters K's values; true when every one has the bits it had (false
    // at the first scatter of a pattern).
    bool scatter(const int* Ap, const int* Ai, const double* Ax, const std::vector<int>& perm_Inv) {
        if (!filled) {
            each_Entry(Ap, Ai, perm_Inv, [&](int p, int q, int) { Px[q] = Ax[p]; });
            filled = true;
            return false;
        }
        bool same = true;
        each_Entry(Ap, Ai, perm_Inv, [&](int p, int q, int) {
            std::uint64_t now, before;
            std::memcpy(&now, Ax + p, sizeof now);
            std::memcpy(&before, Px + q, sizeof before);
            if (now != before) {
                same = false;
                Px[q] = Ax[p];
            }
        });
        return same;
    }

    // Writes the values held back into K's order (Ax of K's pattern): the
    // very bits scatter took from there.
    void gather(const int* Ap, const int* Ai, const std::vector<int>& perm_Inv, double* Ax) {
        each_Entry(Ap, Ai, perm_Inv, [&](int p, int q, int) { Ax[p] = Px[q]; });
    }

    // The lower-triangle view CHOLMOD factorizes in its natural ordering.
    cholmod_sparse view() const {
        cholmod_sparse A;
        std::memset(&A, 0, sizeof A);
        A.nrow = A.ncol = static_cast<std::size_t>(n);
        A.nzmax = std::max<std::size_t>(nnz, 1);
        A.p = Pp;
        A.i = Pi;
        A.x = Px;
        A.stype = -1;
        A.itype = CHOLMOD_INT;
        A.xtype = CHOLMOD_REAL;
        A.dtype = CHOLMOD_DOUBLE;
        A.sorted = 0;
        A.packed = 1;
        return A;
    }
};

struct SolverSandiaLDL::Cholmod {
    std::shared_ptr<BlockPool> pool_Owner;  // the pool of the solver that made the state
    BlockPool& pool = *pool_Owner;
    const CholmodApi& api = cholmod_Api();
    cholmod_common c;
    cholmod_factor* L = nullptr;       // analysis of the pattern (supernodal or simplicial)
    cholmod_factor* L_ldl = nullptr;   // simplicial LDL' in L's ordering (indefinite branch)
    cholmod_factor* active = nullptr;  // the factor of the held values, or null
    // The pattern of the analysis.
    int n = -1;
    int nnz = -1;
    std::uint64_t fingerprint = 0;
    bool sorted = true;
    double lnz = 0.0;                // entries of L (analysis)
    double fl = 0.0;                 // operations of the numeric factorization (analysis)
    std::vector<int> diag_Pos;       // position of (i, i) in Ai / Ax, or -1
    PermutedMatrix permuted;         // holds the values the active factor belongs to
    RowBlock block;                  // the right-hand sides of a block solve, row-wise

    explicit Cholmod(std::shared_ptr<BlockPool> solver_Pool) : pool_Owner(std::move(solver_Pool)) {
        BlockPoolScope scope(pool);
        api.start(&c);
        c.print = 0;  // no messages from the library: the solver reports
        c.error_handler = nullptr;
    }
    ~Cholmod() {
        free_Factors();
        api.finish(&c);
    }
    Cholmod(const Cholmod&) = delete;
    Cholmod& operator=(const Cholmod&) = delete;

    void free_Factors() {
        if (L != nullptr) api.free_factor(&L, &c);
        if (L_ldl != nullptr) api.free_factor(&L_ldl, &c);
        active = nullptr;
        permuted.release();
    }

    // The supernodes of the analysis wider than max_Columns cut into pieces
    // (split_Wide_Supernodes): the factor of the same ordering without most
    // of the zeros above the diagonal of its widest blocks.
    void split_Supernodes(int max_Columns) {
        if (L == nullptr || !L->is_super || L->xtype != CHOLMOD_PATTERN) return;
        SupernodeLayout layout;
        if (!split_Wide_Supernodes(static_cast<int>(L->n), static_cast<int>(L->nsuper),
                                   static_cast<const int*>(L->super), static_cast<const int*>(L->pi),
                                   static_cast<const int*>(L->s), max_Columns, layout))
            return;
        const std::size_t nsuper = layout.super.size() - 1;
        int* super = copy_Of(layout.super);
        int* pi = copy_Of(layout.pi);
        int* px = copy_Of(layout.px);
        int* s = copy_Of(layout.s);
        api.free(L->nsuper + 1, sizeof(int), L->super, &c);
        api.free(L->nsuper + 1, sizeof(int), L->pi, &c);
        api.free(L->nsuper + 1, sizeof(int), L->px, &c);
        api.free(L->ssize, sizeof(int), L->s, &c);
        L->super = super;
        L->pi = pi;
        L->px = px;
        L->s = s;
        L->nsuper = nsuper;
        L->ssize = layout.s.size();
        L->xsize = layout.xsize;
        L->maxcsize = layout.maxcsize;
        L->maxesize = layout.maxesize;
    }

    // A copy of v in memory of the library's (it frees it with the factor).
    int* copy_Of(const std::vector<int>& v) {
        auto* p = static_cast<int*>(api.malloc(std::max<std::size_t>(v.size(), 1), sizeof(int), &c));
        if (p == nullptr) olvex_Out_Of_Memory_Exit(kOutOfMemory);
        std::copy(v.begin(), v.end(), p);
        return p;
    }

    // The matrix as CHOLMOD's symmetric upper-triangle view of K's arrays
    // (entries below the diagonal are ignored, as by the LDL package).
    cholmod_sparse view(const GlobalSparseMatrixCscSym& K) const {
        cholmod_sparse A;
        std::memset(&A, 0, sizeof A);
        A.nrow = A.ncol = static_cast<std::size_t>(K.get_NRows());
        A.nzmax = static_cast<std::size_t>(std::max(K.get_Ap()[K.get_NRows()], 1));
        A.p = const_cast<int*>(K.get_Ap());
        A.i = const_cast<int*>(K.get_Ai());
        A.x = const_cast<double*>(K.get_Ax());
        A.stype = 1;
        A.itype = CHOLMOD_INT;
        A.xtype = CHOLMOD_REAL;
        A.dtype = CHOLMOD_DOUBLE;
        A.sorted = sorted ? 1 : 0;
        A.packed = 1;
        return A;
    }

    // The analysis by one ordering method alone: CHOLMOD_GIVEN with the
    // given order, or the method named (order null); postordered by the
    // library. The library's own choice of methods is restored after.
    cholmod_factor* analyze_By(cholmod_sparse& A, int method, int* order) {
        const int nmethods = c.nmethods, ordering = c.method[0].ordering;
        c.nmethods = 1;
        c.method[0].ordering = method;
        cholmod_factor* F = order ? api.analyze_p(&A, order, nullptr, 0, &c) : api.analyze(&A, &c);
        c.nmethods = nmethods;
        c.method[0].ordering = ordering;
        return F;
    }

    // The ordering and analysis of the pattern of K (A its view): the
    // library's own choice, AMD, or METIS where AMD's ordering leaves a
    // factor of at least 500 operations per entry and 5 times the entries
    // of the matrix, the one of them with fewer entries. Where the
    // equations fall in groups (a node's DOFs, EquationGroups), METIS
    // orders the groups' graph, which the library would hand it whole:
    // cube of 32 x 32 x 32 hexahedra, METIS in 0.45 s instead of 0.9 s and
    // a factor of the same size (94.44 against 94.43 million entries,
    // 2.021e11 against 2.023e11 operations); of tetrahedra 86.0 against
    // 88.1 million entries, 1.84e11 against 1.98e11 operations. On the
    // cubes of 15 to 32 cells a side the operations stay within 2 % above
    // to 9 % below the library's ordering: METIS's result depends on the
    // numbering of the graph it is handed. Sets groups to the number of
    // groups METIS ordered (0: the equations' graph or AMD). The orderings
    // the library would choose from AMD, or from METIS on the equations'
    // graph where they fall in no groups, are its own.
    cholmod_factor* analyze_Ordered(cholmod_sparse& A, const int* Ap, const int* Ai, int n, bool group,
                                    int& groups) {
        groups = 0;
        if (!group || api.metis_Node_Nd == nullptr || n < 2) return api.analyze(&A, &c);
        std::vector<int> amd(static_cast<std::size_t>(n));
        if (!api.amd(&A, nullptr, 0, amd.data(), &c)) return api.analyze(&A, &c);
        const double fl_Amd = c.fl, lnz_Amd = c.lnz;
        if (fl_Amd >= 500.0 * lnz_Amd && lnz_Amd >= 5.0 * c.anz) {
            // METIS: on the groups' graph where the groups shrink the
            // graph, else (as the library) on the equations' graph. The
            // groups are found after the library's workspace is made, and
            // freed before the factor's analysis, so that the heap keeps no
            // gaps of them beside what lasts.
            cholmod_factor* F = nullptr;
            std::vector<int> order;
            int ng = 0;
            {
                EquationGroups g = group_Equations(n, Ap, Ai);
                ng = g.size();
                if (static_cast<double>(ng) <= 0.85 * n) {
                    std::vector<int> group_Order(static_cast<std::size_t>(ng)), inverse(static_cast<std::size_t>(ng));
                    if (api.metis_Node_Nd(&ng, g.xadj.data(), g.adjncy.data(), g.weight.data(), nullptr,
                                          group_Order.data(), inverse.data()) == 1)
                        order = equation_Order(g, group_Order);
                }
            }
            if (!order.empty()) {
                F = analyze_By(A, CHOLMOD_GIVEN, order.data());
            } else {
                F = analyze_By(A, CHOLMOD_METIS, nullptr);
                ng = 0;
            }
            if (F != nullptr && c.lnz < lnz_Amd) {
                groups = order.empty() ? 0 : ng;
                return F;
            }
            if (F != nullptr) api.free_factor(&F, &c);
        }
        cholmod_factor* F = analyze_By(A, CHOLMOD_GIVEN, amd.data());
        // The figures of the library's choice: those AMD gave.
        c.fl = fl_Amd;
        c.lnz = lnz_Amd;
        return F;
    }

    double diagonal(const double* Ax, int equation) const {
        const int p = diag_Pos[static_cast<std::size_t>(equation)];
        return p >= 0 ? Ax[p] : 0.0;
    }

    // The first refused pivot among positions [0, upto) of factor F: zero or
    // not finite, and with `ratio` also tiny against its diagonal entry.
    PivotFault scan_Pivots(const cholmod_factor* F, int upto, const double* Ax, bool ratio) const {
        std::vector<double> d, diag;
        pivots(F, upto, Ax, d, diag);
        for (int k = 0; k < upto; ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            const int code = SolverBasis::check_Pivot(d[i], ratio ? diag[i] : 0.0);
            if (code != 0) return PivotFault{k, code, d[i], diag[i]};
        }
        return PivotFault();
    }

    // Supernodal LL' stopped at position m: columns 0 .. m-1 of L are valid
    // (CHOLMOD repeats the failing supernode up to m), so the pivot that
    // position m would have in LDL' is a_mm - sum_j L(m, j)^2.
    double pivot_At_Failure(const cholmod_factor* F, int m, const double* Ax) const {
        const int* Super = static_cast<const int*>(F->super);
        const int* Lpi = static_cast<const int*>(F->pi);
        const int* Lpx = static_cast<const int*>(F->px);
        const int* Ls = static_cast<const int*>(F->s);
        const double* Lx = static_cast<const double*>(F->x);
        double sum = 0.0;
        for (std::size_t s = 0; s < F->nsuper; ++s) {
            const int k1 = Super[s], k2 = Super[s + 1];
            if (k1 >= m) break;
            const int* first = Ls + Lpi[s];
            const int* last = Ls + Lpi[s + 1];
            const int* row = std::lower_bound(first, last, m);
            if (row == last || *row != m) continue;
            const int r = static_cast<int>(row - first);
            const int nsrow = Lpi[s + 1] - Lpi[s];
            for (int j = k1; j < std::min(k2, m); ++j) {
                const double v = Lx[Lpx[s] + static_cast<std::size_t>(j - k1) * nsrow + r];
                sum += v * v;
            }
        }
        return diagonal(Ax, static_cast<const int*>(F->Perm)[m]) - sum;
    }

    // The pivot of factor F smallest against its equation's diagonal entry
    // (k = -1 when no pivot has a diagonal to compare with).
    PivotFault smallest_Pivot(const cholmod_factor* F, const double* Ax) const {
        std::vector<double> d, diag;
        pivots(F, static_cast<int>(F->n), Ax, d, diag);
        PivotFault best;
        double best_Ratio = 0.0;
        for (std::size_t k = 0; k < d.size(); ++k) {
            if (diag[k] == 0.0) continue;
            const double ratio = std::fabs(d[k] / diag[k]);
            if (best.k < 0 || ratio < best_Ratio) {
                best_Ratio = ratio;
                best = PivotFault{static_cast<int>(k), 2, d[k], diag[k]};
            }
        }
        return best;
    }

    // The pivots of positions [0, upto) of F in LDL' form (d_k; L_kk^2 of
    // an LL' factor) and their equations' diagonal entries.
    void pivots(const cholmod_factor* F, int upto, const double* Ax, std::vector<double>& d,
                std::vector<double>& diag) const {
        const int* P = static_cast<const int*>(F->Perm);
        d.assign(static_cast<std::size_t>(upto), 0.0);
        diag.assign(static_cast<std::size_t>(upto), 0.0);
        for (int k = 0; k < upto; ++k) diag[static_cast<std::size_t>(k)] = diagonal(Ax, P[k]);
        const bool ll = F->is_ll != 0;
        each_Column(F, [&](int k, const int*, const double* values, int) {
            if (k >= upto) return;
            d[static_cast<std::size_t>(k)] = ll ? values[0] * values[0] : values[0];
        });
    }

    // The null vectors of the pivot positions ks: X (n x m, row j the
    // entries of all m vectors at factor position j, X[j m + c]) solves, in
    // column c, L' x = e_k with the unit factor (an LL' factor's L' x =
    // L_kk e_k, the same x), k = ks[c]. One sweep over the columns of L
    // serves all of them; vector c is computed only over positions first[k]
    // .. k (where first is given: its descendants in the elimination tree,
    // outside which x is zero). Only columns before k are read, all of them
    // computed before any zero or non-finite pivot.
    void null_Vectors(const cholmod_factor* F, const std::vector<int>& ks, std::vector<double>& X,
                      const std::vector<int>& first = std::vector<int>()) const {
        const std::size_t n = F->n, m = ks.size();
        const double* Lx = static_cast<const double*>(F->x);
        X.assign(n * m, 0.0);
        int last = -1, lowest = static_cast<int>(n);
        std::vector<int> from(m, 0);
        for (std::size_t c = 0; c < m; ++c) {
            X[static_cast<std::size_t>(ks[c]) * m + c] = 1.0;
            last = std::max(last, ks[c]);
            if (!first.empty()) from[c] = first[static_cast<std::size_t>(ks[c])];
            lowest = std::min(lowest, from[c]);
        }
        // The vectors by their pivot's position, ascending: where a column's
        // rows are sorted, those a vector reads (up to its k, beyond which it
        // is zero) are then a prefix that grows from one vector to the next.
        std::vector<int> order(m);
        for (std::size_t c = 0; c < m; ++c) order[c] = static_cast<int>(c);
        std::stable_sort(order.begin(), order.end(), [&ks](int a, int b) {
            return ks[static_cast<std::size_t>(a)] < ks[static_cast<std::size_t>(b)];
        });
        std::vector<int> lanes, ends;
        std::vector<double> sums;
        lanes.reserve(m);
        ends.reserve(m);
        sums.reserve(m);
        // x_j = -(sum over i > j of L_ij x_i) / L_jj (L_jj = 1 for LDL'), for
        // every vector whose range holds j, each summed over its rows in
        // their stored order.
        auto column = [&](int j, const int* rows, const double* values, int count, double pivot, bool sorted) {
            lanes.clear();
            ends.clear();
            for (const int c : order) {
                const std::size_t u = static_cast<std::size_t>(c);
                if (j >= ks[u] || j < from[u]) continue;
                lanes.push_back(c);
                ends.push_back(sorted ? static_cast<int>(std::upper_bound(rows, rows + count, ks[u]) - rows) : count);
            }
            if (lanes.empty()) return;
            sums.assign(lanes.size(), 0.0);
            int r = 0;
            for (std::size_t t = 0; t < lanes.size(); ++t) {
                const int end = std::max(r, ends[t]);
                null_Vector_Sums(rows, values, r, end, X.data(), m, lanes.data() + t, lanes.size() - t, sums.data() + t);
                r = end;
            }
            for (std::size_t t = 0; t < lanes.size(); ++t)
                X[static_cast<std::size_t>(j) * m + static_cast<std::size_t>(lanes[t])] = -sums[t] / pivot;
        };
        if (F->is_super) {
            const int* Super = static_cast<const int*>(F->super);
            const int* Lpi = static_cast<const int*>(F->pi);
            const int* Lpx = static_cast<const int*>(F->px);
            const int* Ls = static_cast<const int*>(F->s);
            for (std::size_t s = F->nsuper; s-- > 0;) {
                const int k1 = Super[s], k2 = Super[s + 1];
                if (k1 >= last || k2 <= lowest) continue;
                const int nsrow = Lpi[s + 1] - Lpi[s];
                for (int j = std::min(k2, last) - 1; j >= std::max(k1, lowest); --j) {
                    const int r0 = j - k1;
                    const double* col = Lx + Lpx[s] + static_cast<std::size_t>(r0) * nsrow;
                    // A supernode's rows are stored ascending.
                    column(j, Ls + Lpi[s] + r0 + 1, col + r0 + 1, nsrow - r0 - 1, col[r0], true);
                }
            }
        } else {
            const int* Lp = static_cast<const int*>(F->p);
            const int* Li = static_cast<const int*>(F->i);
            const int* Lnz = static_cast<const int*>(F->nz);
            for (int j = last - 1; j >= lowest; --j)
                column(j, Li + Lp[j] + 1, Lx + Lp[j] + 1, Lnz[j] - 1, F->is_ll ? Lx[Lp[j]] : 1.0, false);
        }
    }

    // Adds, for the vectors lane[0 .. lanes) of X (n x m, as null_Vectors
    // holds it), the terms values[r] x[rows[r]] of rows [begin, end) to
    // their sums, in that order. Rows where x is 0 are skipped (adding -0
    // leaves every sum as it is): an entry of L that overflowed there must
    // not turn the sum into NaN. Four vectors at a time, whose sums are
    // independent chains the processor runs side by side.
    static void null_Vector_Sums(const int* rows, const double* values, int begin, int end, const double* X,
                                 std::size_t m, const int* lane, std::size_t lanes, double* sums) {
        std::size_t t = 0;
        for (; t + 4 <= lanes; t += 4) lane_Sums<4>(rows, values, begin, end, X, m, lane + t, sums + t);
        switch (lanes - t) {
            case 3: lane_Sums<3>(rows, values, begin, end, X, m, lane + t, sums + t); break;
            case 2: lane_Sums<2>(rows, values, begin, end, X, m, lane + t, sums + t); break;
            case 1: lane_Sums<1>(rows, values, begin, end, X, m, lane + t, sums + t); break;
            default: break;
        }
    }
    template <int W>
    static void lane_Sums(const int* rows, const double* values, int begin, int end, const double* X, std::size_t m,
                          const int* lane, double* sums) {
        double s[W];
        for (int w = 0; w < W; ++w) s[w] = sums[w];
        for (int r = begin; r < end; ++r) {
            const double v = values[r];
            const double* x = X + static_cast<std::size_t>(rows[r]) * m;
            for (int w = 0; w < W; ++w) {
                const double xi = x[lane[w]];
                s[w] += xi != 0.0 ? v * xi : -0.0;
            }
        }
        for (int w = 0; w < W; ++w) sums[w] = s[w];
    }

    // The parent of each position in the elimination tree of F (-1 for a
    // root): the first row below the diagonal of its column of L.
    std::vector<int> tree_Parents(const cholmod_factor* F) const {
        const std::size_t n = F->n;
        std::vector<int> parent(n, -1);
        if (F->is_super) {
            const int* Super = static_cast<const int*>(F->super);
            const int* Lpi = static_cast<const int*>(F->pi);
            const int* Ls = static_cast<const int*>(F->s);
            for (std::size_t s = 0; s < F->nsuper; ++s) {
                const int k1 = Super[s], k2 = Super[s + 1];
                for (int j = k1; j + 1 < k2; ++j) parent[static_cast<std::size_t>(j)] = j + 1;
                // The rows below the supernode's own columns, ascending.
                if (Lpi[s + 1] - Lpi[s] > k2 - k1) parent[static_cast<std::size_t>(k2) - 1] = Ls[Lpi[s] + (k2 - k1)];
            }
        } else {
            const int* Lp = static_cast<const int*>(F->p);
            const int* Li = static_cast<const int*>(F->i);
            const int* Lnz = static_cast<const int*>(F->nz);
            for (std::size_t j = 0; j < n; ++j) {
                int p = -1;
                for (int q = Lp[j] + 1; q < Lp[j] + Lnz[j]; ++q)
                    if (Li[q] > static_cast<int>(j) && (p < 0 || Li[q] < p)) p = Li[q];
                parent[j] = p;
            }
        }
        return parent;
    }

    // Vector c of the m in X (as null_Vectors gives them) in the original
    // numbering.
    std::vector<double> original_Order(const cholmod_factor* F, const std::vector<double>& X, std::size_t c,
                                       std::size_t m = 1) const {
        const std::size_t n = F->n;
        const int* P = static_cast<const int*>(F->Perm);
        std::vector<double> z(n);
        for (std::size_t j = 0; j < n; ++j) z[static_cast<std::size_t>(P[j])] = X[j * m + c];
        return z;
    }

    // The null-vector test of the candidates among positions [0, upto) of
    // F: the first pivot lost in rounding (equation 0: none), smallest
    // against its diagonal first.
    // tested: the number of candidates; smallest: their smallest score.
    SolverBasis::Mechanism find_Mechanism(const cholmod_factor* F, int upto, const GlobalSparseMatrixCscSym& K,
                                          int& tested, double& smallest) const {
        SolverBasis::Mechanism found;
        std::vector<double> d, diag;
        pivots(F, upto, K.get_Ax(), d, diag);
        const int* P = static_cast<const int*>(F->Perm);
        const std::vector<double> sums = SolverBasis::scaled_Row_Sums(K.get_NCols(), K.get_Ap(), K.get_Ai(), K.get_Ax());
        std::vector<double> scales(F->n);
        for (std::size_t k = 0; k < F->n; ++k) scales[k] = sums[static_cast<std::size_t>(P[k])];
        SolverBasis::NullVectorReach reach = SolverBasis::null_Vector_Reach(tree_Parents(F), scales);
        reach.scale.resize(static_cast<std::size_t>(upto));
        const std::vector<int> candidates = SolverBasis::mechanism_Candidates(d, diag, reach.scale);
        smallest = std::numeric_limits<double>::infinity();
        tested = 0;
        // In batches, smallest against the diagonal first, up to the first
        // pivot lost in rounding.
        const std::size_t batch = 32;
        std::vector<double> X;
        for (std::size_t b = 0; b < candidates.size(); b += batch) {
            const std::vector<int> ks(candidates.begin() + static_cast<std::ptrdiff_t>(b),
                                      candidates.begin() + static_cast<std::ptrdiff_t>(std::min(b + batch, candidates.size())));
            null_Vectors(F, ks, X, reach.first);
            for (std::size_t c = 0; c < ks.size(); ++c) {
                const std::size_t k = static_cast<std::size_t>(ks[c]);
                std::vector<double> z = original_Order(F, X, c, ks.size());
                const double score = SolverBasis::mechanism_Score(d[k], K.abs_Quadratic_Form(z));
                ++tested;
                smallest = std::min(smallest, score);
                if (score <= 1.0) {
                    found.equation = P[k] + 1;
                    found.n = static_cast<int>(F->n);
                    found.pivot = d[k];
                    found.diagonal = diag[k];
                    found.score = score;
                    found.shape = std::move(z);
                    return found;
                }
            }
        }
        return found;
    }

    // The rows of the permuted matrix for the time of one use: made where
    // they had been dropped, and dropped again after.
    struct PermutedRows {
        PermutedMatrix& matrix;
        bool made;
        PermutedRows(PermutedMatrix& m, const int* Ap, const int* Ai, const std::vector<int>& perm_Inv)
            : matrix(m), made(m.Pi == nullptr) {
            matrix.fill_Rows(Ap, Ai, perm_Inv);
        }
        ~PermutedRows() {
            if (made) matrix.drop_Rows();
        }
        PermutedRows(const PermutedRows&) = delete;
        PermutedRows& operator=(const PermutedRows&) = delete;
    };

    // The supernodes of a supernodal factor F, as the block kernels read them.
    static SupernodalFactorView supernodal_View(const cholmod_factor* F) {
        SupernodalFactorView view;
        view.n = static_cast<int>(F->n);
        view.nsuper = static_cast<int>(F->nsuper);
        view.super = static_cast<const int*>(F->super);
        view.pi = static_cast<const int*>(F->pi);
        view.px = static_cast<const int*>(F->px);
        view.s = static_cast<const int*>(F->s);
        view.x = static_cast<const double*>(F->x);
        return view;
    }

    // Calls column(j, rows, values, count) for each column j of F with the
    // stored entries of L's column: the diagonal first (L_jj of an LL'
    // factor, D_j of an LDL' factor, whose unit diagonal is not stored),
    // then the rows below it.
    template <class Column>
    static void each_Column(const cholmod_factor* F, Column column) {
        const double* Lx = static_cast<const double*>(F->x);
        if (F->is_super) {
            const SupernodalFactorView L = supernodal_View(F);
            for (int s = 0; s < L.nsuper; ++s) {
                const int k1 = L.super[s], nsrow = L.pi[s + 1] - L.pi[s];
                for (int j = k1; j < L.super[s + 1]; ++j) {
                    const int r0 = j - k1;
                    column(j, L.s + L.pi[s] + r0, L.x + L.px[s] + static_cast<std::size_t>(r0) * nsrow + r0,
                           nsrow - r0);
                }
            }
        } else {
            const int* Lp = static_cast<const int*>(F->p);
            const int* Li = static_cast<const int*>(F->i);
            const int* Lnz = static_cast<const int*>(F->nz);
            for (std::size_t j = 0; j < F->n; ++j)
                column(static_cast<int>(j), Li + Lp[j], Lx + Lp[j], Lnz[j]);
        }
    }

    // The bound of the residuals the solves with the factor F leave
    // (SolverLinDirectBasis::residual_Bound_Of): the row sums of
    // |L| |D| |L'| (of |L| |L'| for an LL' factor) and the most stored
    // entries of a row or a column of L.
    static double residual_Bound(const cholmod_factor* F) {
        const std::size_t n = F->n;
        if (n == 0) return 0.0;
        const bool ll = F->is_ll != 0;
        // z = |D| |L'| e: column sums (the unit diagonal of LDL' counts 1).
        std::vector<double> z(n, 0.0), w(n, 0.0);
        std::vector<int> row_Terms(n, 0);
        int terms = 0;
        each_Column(F, [&](int j, const int*, const double* values, int count) {
            double sum = ll ? std::fabs(values[0]) : 1.0;
            for (int r = 1; r < count; ++r) sum += std::fabs(values[r]);
            z[static_cast<std::size_t>(j)] = ll ? sum : sum * std::fabs(values[0]);
            terms = std::max(terms, count);
        });
        // w = |L| z, and the stored entries of each row.
        each_Column(F, [&](int j, const int* rows, const double* values, int count) {
            const double zj = z[static_cast<std::size_t>(j)];
            w[static_cast<std::size_t>(j)] += (ll ? std::fabs(values[0]) : 1.0) * zj;
            ++row_Terms[static_cast<std::size_t>(j)];
            for (int r = 1; r < count; ++r) {
                w[static_cast<std::size_t>(rows[r])] += std::fabs(values[r]) * zj;
                ++row_Terms[static_cast<std::size_t>(rows[r])];
            }
        });
        terms = std::max(terms, *std::max_element(row_Terms.begin(), row_Terms.end()));
        return residual_Bound_Of(max_Abs(w.data(), n), terms);
    }

    int negative_Pivots(const cholmod_factor* F) const {
        if (F->is_ll) return 0;
        const int* Lp = static_cast<const int*>(F->p);
        const double* Lx = static_cast<const double*>(F->x);
        int count = 0;
        for (std::size_t k = 0; k < F->n; ++k)
            if (Lx[Lp[k]] < 0.0) ++count;
        return count;
    }
};

// ------------------------------------------------------------ the solver

SolverSandiaLDL::SolverSandiaLDL(int id, std::string bandwith_algorithm, double sloan_1_, double sloan_2_)
    : SolverLinDirectBasis(id, std::move(bandwith_algorithm), sloan_1_, sloan_2_),
      pool(std::make_shared<BlockPool>(g_Pool_Min_Block)),
      max_Supernode_Columns(g_Max_Supernode_Columns),
      group_Ordering(g_Group_Ordering) {}

SolverSandiaLDL::~SolverSandiaLDL() = default;

std::size_t SolverSandiaLDL::get_Pool_Mapped_Bytes() const { return pool->mapped_Bytes(); }

bool SolverSandiaLDL::set_Group_Ordering(bool on) {
    const bool before = g_Group_Ordering;
    g_Group_Ordering = on;
    return before;
}

int SolverSandiaLDL::set_Max_Supernode_Columns(int columns) {
    const int before = g_Max_Supernode_Columns;
    g_Max_Supernode_Columns = columns;
    return before;
}

std::size_t SolverSandiaLDL::set_Pool_Min_Block(std::size_t bytes) {
    const std::size_t before = g_Pool_Min_Block;
    g_Pool_Min_Block = bytes;
    return before;
}

// The dry run's lists (and the matrix's arrays) come from the solver's pool
// where the program allocates through it: the pages of the lists, freed
// when the pattern is closed, serve the analysis and the factor.
GlobalSparseMatrixBasis* SolverSandiaLDL::create_GlobalSparseMatrix(Domain* domain) {
    BlockPoolScope scope(*pool);
    return new GlobalSparseMatrixCscSym(domain->get_Elements());
}

GlobalSparseMatrixBasis* SolverSandiaLDL::create_GlobalSparseMatrix(std::vector<Domain*> domains,
                                                                    std::vector<Contact*> contacts) {
    BlockPoolScope scope(*pool);
    return new GlobalSparseMatrixCscSym(std::move(domains), std::move(contacts));
}

int SolverSandiaLDL::ldl_main(double* Ax, double* b, int* Ai, int* Ap, int n) {
    double pivot = 0.0;
    const int bad_column = factorize_And_Solve(n, Ap, Ai, Ax, b, pivot);
    // The column is one-based, in the caller's equation numbering.
    if (bad_column >= 0)
        OLVEX_FAIL_LINES(olvex_log::heading("SolverSandiaLDL::ldl_main"),
                         olvex_log::format("zero or non-finite pivot %g in column %d: the matrix is singular, no "
                                           "solution.",
                                           pivot, bad_column + 1));
    return 0;
}

void SolverSandiaLDL::set_Blas_Threads(int threads) {
    g_Blas_Threads_Chosen = true;
    const CholmodApi& api = cholmod_Api();
    // CHOLMOD's own OpenMP loops (a fixed team of 4 in Debian's build, for
    // assembly work only) stay serial whatever the BLAS threads: no parallel
    // region at all (max active levels 0). Measured here with 8 BLAS threads,
    // its team spinning at barriers made the 26,460-equation lattice take
    // 129 s instead of 3.2 s.
    auto set_Levels = reinterpret_cast<SetIntFn>(api.symbol("omp_set_max_active_levels"));
    if (set_Levels != nullptr) set_Levels(0);
    auto set = reinterpret_cast<SetIntFn>(api.symbol("openblas_set_num_threads"));
    if (set == nullptr || threads < 0) return;
    if (threads <= 0) {
        auto procs = reinterpret_cast<GetIntFn>(api.symbol("openblas_get_num_procs"));
        threads = procs != nullptr ? procs() : 1;
    }
    set(std::max(threads, 1));
}

int SolverSandiaLDL::get_Blas_Threads() {
    auto get = reinterpret_cast<GetIntFn>(cholmod_Api().symbol("openblas_get_num_threads"));
    return get != nullptr ? get() : 0;
}

GlobalSparseMatrixCscSym* SolverSandiaLDL::checked_Matrix(GlobalMatrixBasis* matrix) {
    auto* K = dynamic_cast<GlobalSparseMatrixCscSym*>(matrix);
    if (K == nullptr || K->is_Pattern_Open()) {
        OLVEX_FAIL_LINES(olvex_log::heading("SolverSandiaLDL::solve_EQ_System"), "Unknown or not fitting matrix type!");
    }
    return K;
}

void SolverSandiaLDL::check_Vectors(GlobalVectorBasis* rhs, GlobalVectorBasis* solution, int n) {
    auto* f = dynamic_cast<GlobalVectorC*>(rhs);
    auto* u = dynamic_cast<GlobalVectorC*>(solution);
    if (f == nullptr || u == nullptr) {
        OLVEX_FAIL_LINES(olvex_log::heading("SolverSandiaLDL::solve_EQ_System"), "Unknown or not fitting vector type!");
    }
    if (f->get_Size() != n || u->get_Size() != n) {
        OLVEX_FAIL_LINES(olvex_log::heading("SolverSandiaLDL::solve_EQ_System"),
                         "Sizes of matrices and vectors do not match!");
    }
}

void SolverSandiaLDL::update_Analysis(const GlobalSparseMatrixCscSym& K) {
    if (!chol) chol = std::make_unique<Cholmod>(pool);
    Cholmod& ch = *chol;
    const int n = K.get_NRows();
    const int* Ap = K.get_Ap();
    const int* Ai = K.get_Ai();
    const int nnz = Ap[n];
    const std::uint64_t fingerprint = pattern_Fingerprint(Ap, Ai, n, nnz);
    if (ch.L != nullptr && n == ch.n && nnz == ch.nnz && fingerprint == ch.fingerprint) return;

    ch.free_Factors();
    perm.clear();
    perm_Inv.clear();
    factor_Method.clear();
    nmb_Negative_Pivots = -1;
    ch.n = -1;

    // Rows ascending within each column, and where the diagonal is.
    ch.sorted = true;
    ch.diag_Pos.assign(static_cast<std::size_t>(n), -1);
    for (int j = 0; j < n; ++j)
        for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
            if (p > Ap[j] && Ai[p] <= Ai[p - 1]) ch.sorted = false;
            if (Ai[p] == j && ch.diag_Pos[static_cast<std::size_t>(j)] < 0) ch.diag_Pos[static_cast<std::size_t>(j)] = p;
        }

    const double start = wall_Seconds();
    BlockPoolScope scope(ch.pool);
    cholmod_sparse A = ch.view(K);
    ch.c.supernodal = CHOLMOD_AUTO;
    ch.L = ch.analyze_Ordered(A, Ap, Ai, n, group_Ordering, ordering_Groups);
    if (ch.L == nullptr) {
        if (memory_Ran_Out(ch.c)) olvex_Out_Of_Memory_Exit(kOutOfMemory);
        OLVEX_FAIL_LINES(
            olvex_log::heading("SolverSandiaLDL::solve_EQ_System"),
            olvex_log::format("The matrix pattern is not valid for the fill-reducing ordering (CHOLMOD status %d).",
                              ch.c.status));
    }
    ch.split_Supernodes(max_Supernode_Columns);
    analysis_Seconds = wall_Seconds() - start;
    ch.lnz = ch.c.lnz;
    ch.fl = ch.c.fl;
    const int* P = static_cast<const int*>(ch.L->Perm);
    perm.assign(P, P + n);
    perm_Inv.assign(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n; ++k) perm_Inv[static_cast<std::size_t>(perm[k])] = k;
    ch.n = n;
    ch.nnz = nnz;
    ch.fingerprint = fingerprint;
    ch.permuted.build(Ap, Ai, n, perm_Inv);
    ++nmb_Orderings;
    rDebug("Solver LDL: ordering and symbolic analysis of %d equations in %f seconds (%s, %.0f entries in "
           "the factor).",
           n, analysis_Seconds, ch.L->is_super ? "supernodal" : "simplicial", ch.lnz);
}

void SolverSandiaLDL::factorize_For(const GlobalSparseMatrixCscSym& K, const char* heading) {
    if (K.get_NRows() > 0) update_Factor(K, heading);
}

int SolverSandiaLDL::factorize_Counting_Negative_Pivots(const GlobalSparseMatrixCscSym& A) {
    if (A.get_NRows() == 0) return 0;
    return update_Factor(A, nullptr) ? nmb_Negative_Pivots : -1;
}

std::vector<int> SolverSandiaLDL::negative_Pivots_Of_Shifted(const GlobalSparseMatrixCscSym& K,
                                                             const std::vector<double>& shifts,
                                                             const GlobalSparseMatrixCscSym& M, bool take_Factor) {
    std::vector<int> counts;
    if (!chol || shifts.empty()) return counts;
    Cholmod& ch = *chol;
    const int n = K.get_NRows();
    if (ch.L == nullptr || !ch.L->is_super || n <= 0 || n != ch.n || M.get_NRows() != n || M.get_NCols() != n)
        return counts;
    const int* Ap = K.get_Ap();
    const int* Ai = K.get_Ai();
    const int nnz = Ap[n];
    if (nnz != ch.nnz || pattern_Fingerprint(Ap, Ai, n, nnz) != ch.fingerprint) return counts;
    // M's values in K's places (its entries below the diagonal are not
    // read, as K's are not).
    std::vector<double> M_On_K;
    const double* Mx = M.get_Ax();
    if (!K.shares_Pattern_With(M)) {
        M_On_K.assign(static_cast<std::size_t>(nnz), 0.0);
        std::vector<int> at(static_cast<std::size_t>(n), -1);
        const int* Mp = M.get_Ap();
        const int* Mi = M.get_Ai();
        for (int j = 0; j < n; ++j) {
            for (int p = Ap[j]; p < Ap[j + 1]; ++p) at[static_cast<std::size_t>(Ai[p])] = p;
            for (int q = Mp[j]; q < Mp[j + 1]; ++q) {
                const int i = Mi[q];
                if (i > j) continue;
                const int p = at[static_cast<std::size_t>(i)];
                if (p < Ap[j] || p >= Ap[j + 1] || Ai[p] != i) return counts;
                M_On_K[static_cast<std::size_t>(p)] += M.get_Ax()[q];
            }
        }
        Mx = M_On_K.data();
    }
    BlockPoolScope scope(ch.pool);
    Cholmod::PermutedRows rows(ch.permuted, Ap, Ai, perm_Inv);
    const SupernodalFactorView structure = Cholmod::supernodal_View(ch.L);
    // A supernodal factor of this analysis that is taken: its values'
    // storage holds the count's factor.
    double* storage = nullptr;
    if (take_Factor && ch.active == ch.L && ch.L->is_super && ch.L->xtype == CHOLMOD_REAL && ch.L->x != nullptr &&
        ch.L->xsize >= static_cast<std::size_t>(structure.px[structure.nsuper]))
        storage = static_cast<double*>(ch.L->x);
    // Where no factor is held, or the one held is taken, the shifted values
    // stand in the permuted matrix's own array, no second copy beside the
    // factor; the next factorization scatters its values anew. A factor
    // held otherwise keeps the values it belongs to.
    const double* Kx = K.get_Ax();
    std::vector<double> own;
    double* values = ch.permuted.Px;
    if (ch.active != nullptr && storage == nullptr) {
        own.resize(ch.permuted.nnz);
        values = own.data();
    } else {
        ch.permuted.filled = false;
    }
    for (const double a : shifts) {
        ch.permuted.each_Entry(Ap, Ai, perm_Inv, [&](int p, int q, int) { values[q] = Kx[p] + a * Mx[p]; });
        const int count = supernodal_Ldl_Negative_Pivots(structure, ch.permuted.Pp, ch.permuted.Pi, values,
                                                         pivot_Ratio_Limit, storage);
        if (count == -2) {
            counts.clear();
            break;
        }
        counts.push_back(count);
        if (count < 0) break;
    }
    if (storage != nullptr) release_Factor();  // its values are the count's now
    if (!counts.empty()) counts.resize(shifts.size(), -1);
    return counts;
}

void SolverSandiaLDL::release_Factor() {
    if (!chol || chol->active == nullptr) return;
    Cholmod& ch = *chol;
    // The analysis keeps its symbolic part (ordering, supernodes); the
    // LDL' of the indefinite branch is analysed again from the ordering.
    if (ch.L_ldl != nullptr) ch.api.free_factor(&ch.L_ldl, &ch.c);
    if (ch.L->xtype != CHOLMOD_PATTERN &&
        !ch.api.change_factor(CHOLMOD_PATTERN, ch.L->is_super, ch.L->is_super, true, true, ch.L, &ch.c))
        check_Status(ch.c, "release of the factor");
    ch.active = nullptr;
    ch.block = RowBlock();
    // The pages of the factor (and of the block solves' work block) go back
    // to the system.
    ch.pool.trim();
    nmb_Negative_Pivots = -1;
}

void SolverSandiaLDL::take_Factor_Of(SolverSandiaLDL& other) {
    if (&other == this) return;
    chol = std::move(other.chol);
    perm = std::move(other.perm);
    perm_Inv = std::move(other.perm_Inv);
    nmb_Negative_Pivots = other.nmb_Negative_Pivots;
    ordering_Groups = other.ordering_Groups;
    factor_Method = std::move(other.factor_Method);
    factor_Entries = other.factor_Entries;
    factor_Stored_Values = other.factor_Stored_Values;
    factor_Flops = other.factor_Flops;
    analysis_Seconds = other.analysis_Seconds;
    factorization_Seconds = other.factorization_Seconds;
    factor_Bound = other.factor_Bound;
    other.perm.clear();
    other.perm_Inv.clear();
    other.nmb_Negative_Pivots = -1;
    other.ordering_Groups = 0;
    other.factor_Method.clear();
    other.factor_Entries = 0.0;
    other.factor_Stored_Values = 0.0;
    other.factor_Flops = 0.0;
    other.factor_Bound.reset();
}

void SolverSandiaLDL::solve_Block(std::vector<double>& B, int n, int nrhs) {
    if (n <= 0 || nrhs <= 0) return;
    const cholmod_factor* F = chol->active;
    if (F != nullptr && F->is_super && F->is_ll && static_cast<int>(F->n) == n && row_Block_Kernels_Available()) {
        const int* order = static_cast<const int*>(F->Perm);
        chol->block.assign(B.data(), n, nrhs, order);
        solve_Supernodal_Block(Cholmod::supernodal_View(F), chol->block);
        chol->block.copy_To(B.data(), order);
        return;
    }
    solve_With_Factor(B, n, nrhs);
}

bool SolverSandiaLDL::update_Factor(const GlobalSparseMatrixCscSym& K, const char* heading,
                                    GlobalSparseMatrixCscSym* values_Owner) {
    update_Analysis(K);
    Cholmod& ch = *chol;
    const int n = K.get_NRows();
    const double* Ax = K.get_Ax();
    // K's values go into the permuted matrix, compared bit by bit with the
    // values there, which are those of the factor held.
    if (ch.permuted.scatter(K.get_Ap(), K.get_Ai(), Ax, perm_Inv) && ch.active != nullptr) {
        rDebug("Solver LDL: the matrix is unchanged, its factor is reused.");
        return true;
    }
    apply_Default_Blas_Threads();
    ch.active = nullptr;
    // The block solves' work block is made again by the next of them: its
    // pages need not stand beside the new factor as it is made.
    ch.block = RowBlock();
    factor_Bound.reset();
    factor_Method.clear();
    nmb_Negative_Pivots = -1;

    const double start = wall_Seconds();
    BlockPoolScope scope(ch.pool);
    cholmod_sparse A = ch.view(K);
    // The first factorization of a pattern allocates the factor: the
    // largest block kept (the dry run's lists, the analysis's work) grows
    // into it, the pages of the others go back to the system rather than
    // staying with the process unused, and so do the analysis's work space
    // in the library and the pages the heap has free (the factor cannot use
    // them). After it, the workspace of the updates goes back as well (a
    // single solve needs it no more); from the second factorization of the
    // pattern on (Newton iterations, time steps) it is kept for the next one.
    const bool first_Of_Pattern = ch.L->xtype == CHOLMOD_PATTERN;
    // The supernodal factorization reads the permuted copy only: where the
    // caller lets it and the copy holds every stored entry, the pages of K's
    // own values (the same bits) go back to the system meanwhile, and the
    // values are written back from the copy into the same array once the
    // workspace has gone, so that the two never stand beside the factor
    // together.
    const bool lend =
        values_Owner == &K && ch.L->is_super && ch.permuted.nnz == static_cast<std::size_t>(K.get_Ap()[n]);
    if (lend) drop_Pages(values_Owner->get_Ax(), sizeof(double) * ch.permuted.nnz);
    if (first_Of_Pattern) {
        ch.pool.trim_To(1);
        ch.api.free_work(&ch.c);
        return_Free_Heap_Pages();
    }
    if (ch.L->is_super) {
        // The supernodal factorization reads tril(P K P'): handed the
        // permuted matrix held, as a matrix in its natural ordering, it
        // makes no permuted copy of K of its own.
        ch.permuted.fill_Rows(K.get_Ap(), K.get_Ai(), perm_Inv);
        cholmod_sparse PA = ch.permuted.view();
        const int ordering = ch.L->ordering;
        ch.L->ordering = CHOLMOD_NATURAL;
        ch.api.factorize(&PA, ch.L, &ch.c);
        ch.L->ordering = ordering;
        ch.permuted.drop_Rows();
    } else {
        ch.api.factorize(&A, ch.L, &ch.c);
    }
    ++nmb_Factorizations;
    if (first_Of_Pattern) {
        ch.pool.trim();
        return_Free_Heap_Pages();
    }
    if (lend) ch.permuted.gather(K.get_Ap(), K.get_Ai(), perm_Inv, values_Owner->get_Ax());
    if (ch.c.status != CHOLMOD_NOT_POSDEF) check_Status(ch.c, "numeric factorization");

    // A stiffness (heading given) is tested for mechanisms by the null
    // vectors of its small pivots; the shifted matrices of an eigenvalue
    // count keep the ratio test against the diagonal.
    const bool ratio = heading == nullptr;
    cholmod_factor* F = ch.L;
    PivotFault fault;
    if (ch.c.status != CHOLMOD_NOT_POSDEF) {
        fault = ch.scan_Pivots(F, n, Ax, ratio);
    } else if (!F->is_super) {
        // Simplicial LDL' stops at its first zero pivot.
        fault = ch.scan_Pivots(F, std::min(static_cast<int>(F->minor) + 1, n), Ax, ratio);
    } else {
        // Supernodal LL' stopped at position m: a zero pivot there (or, for a
        // count, a tiny one) means a singular matrix; any other an indefinite
        // matrix, factorized by LDL' in the same ordering (where a pivot lost
        // in rounding is told by its null vector).
        const int m = static_cast<int>(F->minor);
        fault = ch.scan_Pivots(F, m, Ax, ratio);
        if (fault.k < 0 && m < n) {
            const double d = ch.pivot_At_Failure(F, m, Ax);
            const double diag = ch.diagonal(Ax, static_cast<const int*>(F->Perm)[m]);
            const int code = check_Pivot(d, ratio ? diag : 0.0);
            if (code != 0) fault = PivotFault{m, code, d, diag};
        }
        if (fault.k < 0) {
            rDebug("Solver LDL: the matrix is not positive definite (position %d of %d): LDL' factorization.",
                   m + 1, n);
            if (ch.L_ldl == nullptr) {
                const int nmethods = ch.c.nmethods, ordering = ch.c.method[0].ordering;
                const int postorder = ch.c.postorder, supernodal = ch.c.supernodal;
                ch.c.nmethods = 1;
                ch.c.method[0].ordering = CHOLMOD_GIVEN;
                ch.c.postorder = 0;
                ch.c.supernodal = CHOLMOD_SIMPLICIAL;
                ch.L_ldl = ch.api.analyze_p(&A, perm.data(), nullptr, 0, &ch.c);
                ch.c.nmethods = nmethods;
                ch.c.method[0].ordering = ordering;
                ch.c.postorder = postorder;
                ch.c.supernodal = supernodal;
                if (ch.L_ldl == nullptr) check_Status(ch.c, "symbolic analysis of the LDL' factorization");
            }
            F = ch.L_ldl;
            ch.api.factorize(&A, F, &ch.c);
            if (ch.c.status != CHOLMOD_NOT_POSDEF) check_Status(ch.c, "numeric LDL' factorization");
            fault = ch.scan_Pivots(F, ch.c.status == CHOLMOD_NOT_POSDEF ? std::min(static_cast<int>(F->minor) + 1, n) : n,
                                   Ax, ratio);
        }
    }
    // A pivot lost in rounding before the first zero or non-finite one
    // (which it may have caused) is named first.
    int tested = 0;
    double smallest = 0.0;
    const Mechanism mechanism =
        ratio ? Mechanism() : ch.find_Mechanism(F, fault.k >= 0 ? fault.k : n, K, tested, smallest);
    if (!ratio)
        rDebug("Solver LDL: %d small pivots tested against the rounding of their null vectors, smallest score %g.",
               tested, smallest);
    factorization_Seconds = wall_Seconds() - start;
    if (mechanism.equation > 0) {
        OLVEX_FAIL_LINES(lost_Pivot_Lines(heading, UpperColumns{n, K.get_Ap(), K.get_Ai(), K.get_Ax()}, mechanism));
    }
    if (fault.k >= 0) {
        if (heading == nullptr) return false;
        const int equation = static_cast<const int*>(F->Perm)[fault.k] + 1;
        // A zero pivot has a null vector as well: the motion that is free.
        std::vector<double> z;
        if (fault.pivot == 0.0) {
            std::vector<double> X;
            ch.null_Vectors(F, {fault.k}, X);
            z = ch.original_Order(F, X, 0);
        }
        OLVEX_FAIL_LINES(refused_Pivot_Lines(heading, fault.code, fault.pivot, fault.diagonal, equation, n,
                                             "the matrix is singular, no solution.", std::move(z)));
    }
    ch.active = F;
    nmb_Negative_Pivots = ch.negative_Pivots(F);
    factor_Method = F->is_super ? "supernodal LL'" : (F->is_ll ? "simplicial LL'" : "simplicial LDL'");
    factor_Entries = ch.lnz;
    factor_Stored_Values = F->is_super ? static_cast<double>(F->xsize) : ch.lnz;
    factor_Flops = ch.fl;
    rDebug("Solver LDL: %s factorization of %d equations in %f seconds, %.0f entries in the factor, %d negative "
           "pivots, BLAS threads: %d.",
           factor_Method.c_str(), n, factorization_Seconds, factor_Entries, nmb_Negative_Pivots, get_Blas_Threads());
    return true;
}

void SolverSandiaLDL::solve_With_Factor(std::vector<double>& B, int n, int nrhs) {
    Cholmod& ch = *chol;
    BlockPoolScope scope(ch.pool);
    cholmod_dense b;
    std::memset(&b, 0, sizeof b);
    b.nrow = static_cast<std::size_t>(n);
    b.ncol = static_cast<std::size_t>(nrhs);
    b.nzmax = b.nrow * b.ncol;
    b.d = b.nrow;
    b.x = B.data();
    b.xtype = CHOLMOD_REAL;
    b.dtype = CHOLMOD_DOUBLE;
    cholmod_dense* x = ch.api.solve(CHOLMOD_A, ch.active, &b, &ch.c);
    if (x == nullptr) {
        check_Status(ch.c, "solve with the factor");
        OLVEX_FAIL_LINES(olvex_log::heading("SolverSandiaLDL::solve_EQ_System"),
                         olvex_log::format("The solve with the factor failed (CHOLMOD status %d).", ch.c.status));
    }
    std::copy(static_cast<const double*>(x->x), static_cast<const double*>(x->x) + B.size(), B.begin());
    ch.api.free_dense(&x, &ch.c);
}

void SolverSandiaLDL::check_Solutions(const GlobalSparseMatrixCscSym& K, const std::vector<GlobalVectorBasis*>& rhs,
                                      std::vector<double>& X) {
    const int n = K.get_NRows();
    const std::vector<double>& held = K.get_Held_Sums();
    const UpperColumns upper{n, K.get_Ap(), K.get_Ai(), K.get_Ax(),
                             held.size() == 6 * static_cast<std::size_t>(n) ? held.data() : nullptr};
    const auto solve = [this, n](std::vector<double>& x) { solve_With_Factor(x, n, 1); };
    // Found once for all the right-hand sides, where one asks for it.
    bool found = false;
    WorstPivot w;
    const auto worst = [this, &K, &found, &w]() {
        if (found) return w;
        found = true;
        const PivotFault s = chol->smallest_Pivot(chol->active, K.get_Ax());
        if (s.k >= 0) w = WorstPivot{static_cast<const int*>(chol->active->Perm)[s.k] + 1, s.pivot, s.diagonal};
        return w;
    };
    // The first solutions of a factor are checked by their residuals; the
    // factor's residual bound may vouch for later ones (a time integration
    // solves with one factor step after step), costing no product with K.
    const double bound = factor_Bound.for_Next_Solve([this] { return Cholmod::residual_Bound(chol->active); });
    for (std::size_t c = 0; c < rhs.size(); ++c)
        check_Solution(upper, static_cast<GlobalVectorC*>(rhs[c])->get_Values(),
                       X.data() + c * static_cast<std::size_t>(n), solve, "Error in SolverSandiaLDL::ldl_main:", worst,
                       bound);
}

void SolverSandiaLDL::solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                                      GlobalMatrixBasis* matrix) {
    solve_EQ_System(std::vector<GlobalVectorBasis*>{rhs}, std::vector<GlobalVectorBasis*>{solution}, matrix);
}

void SolverSandiaLDL::solve_EQ_System(std::vector<GlobalVectorBasis*> rhs,
                                      std::vector<GlobalVectorBasis*> solutions,
                                      GlobalMatrixBasis* matrix) {
    if (rhs.size() != solutions.size()) {
        OLVEX_FAIL_LINES(olvex_log::heading("SolverSandiaLDL::solve_EQ_System"),
                         "Number of right hand sides and solution vectors does not match!");
    }
    if (rhs.empty()) return;
    GlobalSparseMatrixCscSym* K = checked_Matrix(matrix);
    const int n = K->get_NRows();
    if (K->get_NCols() != n) {
        OLVEX_FAIL_LINES(olvex_log::heading("SolverSandiaLDL::solve_EQ_System"),
                         "Sizes of matrices and vectors do not match!");
    }
    for (std::size_t r = 0; r < rhs.size(); ++r) check_Vectors(rhs[r], solutions[r], n);

    rInfo("Solver LDL: starting solution of equation system.");
    const double start = get_clock_seconds();
    if (n > 0) {
        update_Factor(*K, "Error in SolverSandiaLDL::ldl_main:", K);
        const std::size_t nrhs = rhs.size();
        const std::size_t rows = static_cast<std::size_t>(n);
        std::vector<double> B(rows * nrhs);
        for (std::size_t r = 0; r < nrhs; ++r) {
            const double* f = static_cast<GlobalVectorC*>(rhs[r])->get_Values();
            std::copy(f, f + n, B.begin() + static_cast<std::ptrdiff_t>(r * rows));
        }
        solve_With_Factor(B, n, static_cast<int>(nrhs));
        check_Solutions(*K, rhs, B);
        for (std::size_t r = 0; r < nrhs; ++r) {
            double* u = static_cast<GlobalVectorC*>(solutions[r])->get_Values();
            std::copy(B.begin() + static_cast<std::ptrdiff_t>(r * rows),
                      B.begin() + static_cast<std::ptrdiff_t>((r + 1) * rows), u);
        }
    }
    rInfo("Solver LDL: The system has been solved in %f seconds.", get_elapsed_seconds(start));
    rInfo(" ");
}
