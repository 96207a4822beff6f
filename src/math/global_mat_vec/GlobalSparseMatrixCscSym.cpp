#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"

#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdio>
#include <new>

GlobalSparseMatrixCscSym::GlobalSparseMatrixCscSym() { open_Pattern(); }

GlobalSparseMatrixCscSym::GlobalSparseMatrixCscSym(int n_rows, int n_cols, int nnz_, int* Ai_,
                                                   int* Ap_, double* Ax_)
    : Ai(Ai_), Ap(Ap_), Ax(Ax_) {
    nRows = n_rows;
    nCols = n_cols;
    nnz = nnz_;
}

GlobalSparseMatrixCscSym::~GlobalSparseMatrixCscSym() {
    if (!shared_Pattern) {
        delete[] Ai;
        delete[] Ap;
    }
    delete[] Ax;
}

void GlobalSparseMatrixCscSym::open_Pattern() {
    col_Capacity = 200;
    col_Capacity_Growth = 1.25;
    col_Length = 200;
    col_Length_Growth = 1.25;
    col_List_Length.assign(col_Capacity, col_Length);
    col_Fill.assign(col_Capacity, 0);
    reg_Cols.clear();
    reg_Rows.clear();
    block_Eqs.clear();
    registrations.clear();
    registered = 0;
    pattern_Open = true;
}

void GlobalSparseMatrixCscSym::plan_Registrations(std::size_t elements) {
    if (!pattern_Open) return;
    reg_Cols.reserve(reg_Cols.size() * elements);
    reg_Rows.reserve(reg_Rows.size() * elements);
    block_Eqs.reserve(block_Eqs.size() * elements);
    registrations.reserve(registrations.size() * elements);
}

void GlobalSparseMatrixCscSym::register_Position(int row, int col) {
    if (!pattern_Open)
        OLVEX_FAIL_LINES(closed_Pattern_Lines("GlobalSparseMatrixCscSym::add_Storage_Pos_To_Matrix", row, col));
    if (row < 1 || col < 1)
        OLVEX_FAIL_LINES(invalid_Position_Lines("GlobalSparseMatrixCscSym::add_Storage_Pos_To_Matrix", row, col));
    nRows = std::max(nRows, row);
    nCols = std::max(nCols, col);
    if (col > col_Capacity) {
        col_Capacity = static_cast<int>(col * col_Capacity_Growth);
        col_List_Length.resize(col_Capacity, col_Length);
        col_Fill.resize(col_Capacity, 0);
    }
    const int c = col - 1;
    if (col_Fill[c] >= col_List_Length[c]) {
        const int f = col_List_Length[c];
        const int h = static_cast<int>(f * col_Length_Growth);
        std::printf("  ... size for column %d enlarged from %d to %d\n", col, f, h);
        std::fflush(stdout);
        col_List_Length[c] = h;
    }
    if (registrations.empty() || registrations.back().block) registrations.push_back({reg_Cols.size(), 0, false});
    ++registrations.back().count;
    reg_Cols.push_back(c);
    reg_Rows.push_back(row - 1);
    ++col_Fill[c];
    ++registered;
}

void GlobalSparseMatrixCscSym::add_Storage_Pos_To_Matrix_Array(int* rows, int* cols, int count) {
    for (int k = 0; k < count; ++k) register_Position(rows[k], cols[k]);
}

void GlobalSparseMatrixCscSym::add_Storage_Pos_To_Matrix(int row, int col) { register_Position(row, col); }

namespace {

// Registrations of a block into the column of equation e: one for each of
// its equations at most e.
int block_Rows_Up_To(const int* eqs, int count, int e) {
    int k = 0;
    for (int I = 0; I < count; ++I) k += eqs[I] <= e ? 1 : 0;
    return k;
}

}  // namespace

void GlobalSparseMatrixCscSym::add_Storage_Block(const int* eqs, int count) {
    if (count <= 0) return;
    int lo = eqs[0], hi = eqs[0];
    for (int k = 1; k < count; ++k) {
        lo = std::min(lo, eqs[k]);
        hi = std::max(hi, eqs[k]);
    }
    if (!pattern_Open || lo < 1 || hi > col_Capacity) {
        GlobalSparseMatrixBasis::add_Storage_Block(eqs, count);
        return;
    }
    // The column counts as the pairs would leave them; a column whose list
    // would be full before its last pair takes the pairs instead.
    std::size_t added = 0;
    for (int J = 0; J < count; ++J) {
        const int c = eqs[J] - 1;
        const int k = block_Rows_Up_To(eqs, count, eqs[J]);
        col_Fill[static_cast<std::size_t>(c)] += k;
        added += static_cast<std::size_t>(k);
        if (col_Fill[static_cast<std::size_t>(c)] > col_List_Length[static_cast<std::size_t>(c)]) {
            for (int q = 0; q <= J; ++q)
                col_Fill[static_cast<std::size_t>(eqs[q] - 1)] -= block_Rows_Up_To(eqs, count, eqs[q]);
            GlobalSparseMatrixBasis::add_Storage_Block(eqs, count);
            return;
        }
    }
    nRows = std::max(nRows, hi);
    nCols = std::max(nCols, hi);
    registrations.push_back({block_Eqs.size(), count, true});
    block_Eqs.insert(block_Eqs.end(), eqs, eqs + count);
    registered += added;
}

void GlobalSparseMatrixCscSym::close_Pattern() {
    if (!pattern_Open) return;
    const std::size_t n_cols = static_cast<std::size_t>(nCols);

    // The sources of each column's rows, column after column: a pair's row
    // (zero-based, >= 0), or a block (-1 - its registration number) once for
    // each of its equations.
    std::vector<int> start(n_cols + 1, 0);
    for (const Registration& g : registrations)
        for (std::size_t q = g.first; q < g.first + static_cast<std::size_t>(g.count); ++q)
            ++start[static_cast<std::size_t>(g.block ? block_Eqs[q] : reg_Cols[q] + 1)];
    for (std::size_t j = 0; j < n_cols; ++j) start[j + 1] += start[j];
    std::vector<int> sources(static_cast<std::size_t>(start[n_cols]));
    {
        std::vector<int> next(start.begin(), start.end() - 1);
        for (std::size_t r = 0; r < registrations.size(); ++r) {
            const Registration& g = registrations[r];
            for (std::size_t q = g.first; q < g.first + static_cast<std::size_t>(g.count); ++q) {
                if (g.block)
                    sources[static_cast<std::size_t>(next[static_cast<std::size_t>(block_Eqs[q] - 1)]++)] =
                        -1 - static_cast<int>(r);
                else
                    sources[static_cast<std::size_t>(next[static_cast<std::size_t>(reg_Cols[q])]++)] = reg_Rows[q];
            }
        }
    }

    Ap = new (std::nothrow) int[n_cols + 1];
    if (Ap == nullptr) {
        OLVEX_FAIL_LINES(
            "Error in GlobalSparseMatrixCscSym::close_Pattern:", "GlobalSparseMatrixCscSym::GlobalSparseMatrixCscSym:",
            "Dynamic Allocation of memory for Array 'Ap' was not successfull.");
    }
    // Each column's distinct rows (a block gives those of its equations up
    // to the column's): counted first, so that Ai is allocated once at its
    // size, then written and sorted. seen[row] holds the last pass and
    // column that took the row.
    std::vector<long long> seen(static_cast<std::size_t>(nRows), -1);
    auto distinct_Rows = [&](int j, long long stamp, auto&& take) {
        for (int s = start[static_cast<std::size_t>(j)]; s < start[static_cast<std::size_t>(j) + 1]; ++s) {
            const int v = sources[static_cast<std::size_t>(s)];
            if (v >= 0) {
                if (seen[static_cast<std::size_t>(v)] != stamp) {
                    seen[static_cast<std::size_t>(v)] = stamp;
                    take(v);
                }
                continue;
            }
            const Registration& g = registrations[static_cast<std::size_t>(-1 - v)];
            const int* eqs = block_Eqs.data() + g.first;
            for (int q = 0; q < g.count; ++q) {
                const int r = eqs[q] - 1;
                if (r <= j && seen[static_cast<std::size_t>(r)] != stamp) {
                    seen[static_cast<std::size_t>(r)] = stamp;
                    take(r);
                }
            }
        }
    };
    Ap[0] = 0;
    long long total = 0;
    for (int j = 0; j < nCols; ++j) {
        distinct_Rows(j, j, [&total](int) { ++total; });
        Ap[j + 1] = static_cast<int>(total);
    }
    nnz = static_cast<int>(total);

    Ai = new (std::nothrow) int[static_cast<std::size_t>(std::max(nnz, 1))];
    if (Ai == nullptr) {
        OLVEX_FAIL_LINES(
            "Error in GlobalSparseMatrixCscSym::close_Pattern:", "GlobalSparseMatrixCscSym::GlobalSparseMatrixCscSym:",
            "Dynamic Allocation of memory for Array 'Ai' was not successfull.");
    }
    for (int j = 0; j < nCols; ++j) {
        int* next = Ai + Ap[j];
        distinct_Rows(j, static_cast<long long>(nCols) + j, [&next](int r) { *next++ = r; });
        std::sort(Ai + Ap[j], Ai + Ap[j + 1]);
    }
    std::vector<long long>().swap(seen);
    std::vector<int>().swap(sources);
    std::vector<int>().swap(start);

    // The offsets in registration order: the order in which the elements
    // add their values again.
    auto offsets = std::make_shared<std::vector<unsigned char>>(registered);
    {
        auto code = [](std::ptrdiff_t offset) {
            return static_cast<unsigned char>(offset < scatter_Search ? offset : scatter_Search);
        };
        std::size_t k = 0;
        std::vector<int> order;
        std::vector<int> within;  // within[I * count + J]: offset of row eqs[I] in column eqs[J]
        for (const Registration& g : registrations) {
            if (!g.block) {
                for (std::size_t q = g.first; q < g.first + static_cast<std::size_t>(g.count); ++q) {
                    const int* first = Ai + Ap[reg_Cols[q]];
                    const int* last = Ai + Ap[reg_Cols[q] + 1];
                    (*offsets)[k++] = code(std::lower_bound(first, last, reg_Rows[q]) - first);
                }
                continue;
            }
            const int n = g.count;
            const int* eqs = block_Eqs.data() + g.first;
            order.resize(static_cast<std::size_t>(n));
            for (int I = 0; I < n; ++I) order[static_cast<std::size_t>(I)] = I;
            std::sort(order.begin(), order.end(), [eqs](int a, int b) { return eqs[a] < eqs[b]; });
            within.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
            // Column by column, the block's rows in ascending order against
            // the column's sorted rows.
            for (int J = 0; J < n; ++J) {
                const int c = eqs[J] - 1;
                const int base = Ap[c];
                int p = base;
                for (int t = 0; t < n; ++t) {
                    const int I = order[static_cast<std::size_t>(t)];
                    const int r = eqs[I] - 1;
                    if (r > c) break;
                    while (Ai[p] < r) ++p;
                    within[static_cast<std::size_t>(I) * static_cast<std::size_t>(n) + static_cast<std::size_t>(J)] =
                        p - base;
                }
            }
            for (int I = 0; I < n; ++I)
                for (int J = 0; J < n; ++J)
                    if (eqs[J] >= eqs[I])
                        (*offsets)[k++] = code(
                            within[static_cast<std::size_t>(I) * static_cast<std::size_t>(n) + static_cast<std::size_t>(J)]);
        }
    }
    std::vector<int>().swap(reg_Rows);
    std::vector<int>().swap(reg_Cols);
    std::vector<int>().swap(block_Eqs);
    std::vector<Registration>().swap(registrations);
    registered = 0;
    std::vector<int>().swap(col_List_Length);
    std::vector<int>().swap(col_Fill);
    scatter = std::move(offsets);
    replay = 0;

    Ax = new (std::nothrow) double[static_cast<std::size_t>(std::max(nnz, 1))];
    if (Ax == nullptr) {
        OLVEX_FAIL_LINES(
            "Error in GlobalSparseMatrixCscSym::close_Pattern:", "GlobalSparseMatrixCscSym::GlobalSparseMatrixCscSym:",
            "Dynamic Allocation of memory for Array 'Ax' was not successfull.");
    }
    std::fill(Ax, Ax + nnz, 0.0);
    pattern_Open = false;
}

int GlobalSparseMatrixCscSym::find_Position(int row, int col, const char* caller) const {
    if (!pattern_Open && col >= 1 && col <= nCols && row >= 1 && row <= col) {
        const int s = Ap[col - 1];
        const int e = Ap[col];
        if (e > s) {
            const int first = Ai[s];
            const int last = Ai[e - 1];
            const int target = row - 1;
            if (target >= first && target <= last) {
                // Start at a guess proportional to the row's place in the
                // column's row range, then step towards the row.
                int g = s + static_cast<int>(static_cast<double>(row - first - 1) /
                                             static_cast<double>(last - first + 1) *
                                             static_cast<double>(e - s - 1));
                g = std::min(std::max(g, s), e - 1);
                if (Ai[g] > target) {
                    while (g > s && Ai[g] > target) --g;
                } else {
                    while (g < e - 1 && Ai[g] < target) ++g;
                }
                if (Ai[g] == target) return g;
            }
        }
    }
    OLVEX_FAIL_LINES(olvex_log::format("Error in GlobalSparseMatrixCscSym::%s:", caller),
                     olvex_log::format("request for element which is not in sparse mtrx (%d,%d)", std::min(row, col),
                                       std::max(row, col)));
}

void GlobalSparseMatrixCscSym::drop_Scatter_Index() {
    if (!scatter || index_Noted) return;
    dropped_Size = scatter->size();
    scatter.reset();
    noted.reset();
    replay = 0;
    scatter_Left = false;
}

void GlobalSparseMatrixCscSym::adopt_Noted_Offsets() {
    if (!noted || noted->empty()) return;
    scatter = std::move(noted);
    noted.reset();
    dropped_Size = 0;
    index_Noted = true;
}

void GlobalSparseMatrixCscSym::add_Value_At(int row, int col, double value) {
    if (scatter && replay < scatter->size()) {
        const int offset = (*scatter)[replay++];
        if (offset != scatter_Search) {
            if (col >= 1 && col <= nCols) {
                const int p = Ap[col - 1] + offset;
                // The offset names (row, col) only if the entry there is that
                // row of that column: an assembly out of step with the dry run
                // (other positions, another order) searches from here on.
                if (p < Ap[col] && Ai[p] == row - 1) {
                    Ax[p] += value;
                    return;
                }
            }
            replay = scatter->size();
            scatter_Left = true;
        }
    }
    const int p = find_Position(row, col, "add_Value_At");
    Ax[p] += value;
    if (noted) {
        const int offset = p - Ap[col - 1];
        noted->push_back(static_cast<unsigned char>(offset < scatter_Search ? offset : scatter_Search));
    }
}

void GlobalSparseMatrixCscSym::add_Values_At(const int* rows, const int* cols, const double* values, int count) {
    int k = 0;
    if (scatter) {
        // add_Value_At's first branch, stopped before the first value that
        // branch would not place (a search marker or a position out of
        // step): that value and those after it take add_Value_At itself.
        const unsigned char* index = scatter->data();
        const std::size_t size = scatter->size();
        for (; k < count && replay < size; ++k) {
            const int offset = index[replay];
            const int col = cols[k];
            if (offset == scatter_Search || col < 1 || col > nCols) break;
            const int p = Ap[col - 1] + offset;
            if (p >= Ap[col] || Ai[p] != rows[k] - 1) break;
            Ax[p] += values[k];
            ++replay;
        }
    }
    for (; k < count; ++k) add_Value_At(rows[k], cols[k], values[k]);
}

double GlobalSparseMatrixCscSym::abs_Quadratic_Form(const std::vector<double>& z) const {
    double sum = 0.0;
    for (int j = 0; j < nCols; ++j) {
        const double zj = std::fabs(z[static_cast<std::size_t>(j)]);
        if (zj == 0.0) continue;
        for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
            const int i = Ai[p];
            if (i > j) continue;
            const double term = std::fabs(Ax[p]) * std::fabs(z[static_cast<std::size_t>(i)]) * zj;
            sum += i == j ? term : 2.0 * term;
        }
    }
    return sum;
}

double GlobalSparseMatrixCscSym::stored_Value(int row, int col) const {
    if (row > col) std::swap(row, col);
    if (pattern_Open || row < 1 || col > nCols) return 0.0;
    for (int p = Ap[col - 1]; p < Ap[col]; ++p)
        if (Ai[p] == row - 1) return Ax[p];
    return 0.0;
}

void GlobalSparseMatrixCscSym::set_All_Values(double value) {
    drop_Held_Sums();
    if (Ax != nullptr) std::fill(Ax, Ax + nnz, value);
    replay = 0;
    scatter_Left = false;
    // Without an index since it was dropped: the assembly that follows
    // notes its offsets (one noted before becomes the index).
    adopt_Noted_Offsets();
    if (!scatter && dropped_Size > 0) {
        noted = std::make_shared<std::vector<unsigned char>>();
        noted->reserve(dropped_Size);
    }
}

void GlobalSparseMatrixCscSym::finalize() { adopt_Noted_Offsets(); }

void GlobalSparseMatrixCscSym::scale_With(double factor) {
    drop_Held_Sums();
    for (int k = 0; k < nnz; ++k) Ax[k] *= factor;
}

void GlobalSparseMatrixCscSym::set_Value_At(int, int, double) {
    OLVEX_FAIL_LINES("Error in GlobalSparseMatrixCscSym::set_Value_At:", "function not defined yet.");
}

// The time integrators fold mass and damping into the stiffness (K + a M):
// matrices of one pattern add entry by entry; otherwise every entry of the
// other matrix must lie in this matrix's pattern.
void GlobalSparseMatrixCscSym::add(double factor, GlobalMatrixBasis* other_matrix) {
    drop_Held_Sums();
    auto* other = dynamic_cast<GlobalSparseMatrixCscSym*>(other_matrix);
    if (other == nullptr || other->nRows != nRows || other->nCols != nCols) {
        OLVEX_FAIL_LINES(olvex_log::heading("GlobalSparseMatrixCscSym::add"),
                         "Second matrix is of different type or size. Addition not possible!");
    }
    const bool same_pattern = (Ap == other->Ap && Ai == other->Ai) ||
                              (other->nnz == nnz && std::equal(Ap, Ap + nCols + 1, other->Ap) &&
                               std::equal(Ai, Ai + nnz, other->Ai));
    if (same_pattern) {
        for (int k = 0; k < nnz; ++k) Ax[k] += factor * other->Ax[k];
        return;
    }
    for (int j = 0; j < nCols; ++j)
        for (int p = other->Ap[j]; p < other->Ap[j + 1]; ++p)
            Ax[find_Position(other->Ai[p] + 1, j + 1, "add")] += factor * other->Ax[p];
}

GlobalSparseMatrixBasis* GlobalSparseMatrixCscSym::give_Copy(bool copy_values) {
    const std::size_t n_entries = static_cast<std::size_t>(std::max(nnz, 1));
    int* new_Ai = new (std::nothrow) int[n_entries];
    if (new_Ai == nullptr) {
        OLVEX_FAIL_LINES(olvex_log::heading("GlobalSparseMatrixCscSym::give_Copy"),
                         "Dynamic Allocation of memory for Array 'new_Ai' was not successfull.");
    }
    int* new_Ap = new (std::nothrow) int[static_cast<std::size_t>(nCols) + 1];
    if (new_Ap == nullptr) {
        OLVEX_FAIL_LINES(olvex_log::heading("GlobalSparseMatrixCscSym::give_Copy"),
                         "Dynamic Allocation of memory for Array 'new_Ap' was not successfull.");
    }
    double* new_Ax = new (std::nothrow) double[n_entries];
    if (new_Ax == nullptr) {
        OLVEX_FAIL_LINES(olvex_log::heading("GlobalSparseMatrixCscSym::give_Copy"),
                         "Dynamic Allocation of memory for Array 'new_Ax' was not successfull.");
    }
    if (Ai != nullptr) std::copy(Ai, Ai + nnz, new_Ai);
    if (Ap != nullptr)
        std::copy(Ap, Ap + nCols + 1, new_Ap);
    else
        std::fill(new_Ap, new_Ap + nCols + 1, 0);
    if (copy_values && Ax != nullptr)
        std::copy(Ax, Ax + nnz, new_Ax);
    else
        std::fill(new_Ax, new_Ax + nnz, 0.0);
    auto* copy = new GlobalSparseMatrixCscSym(nRows, nCols, nnz, new_Ai, new_Ap, new_Ax);
    copy->scatter = scatter;
    return copy;
}

GlobalSparseMatrixBasis* GlobalSparseMatrixCscSym::give_Copy_Sharing_Pattern(bool copy_values) {
    if (pattern_Open) return give_Copy(copy_values);
    double* new_Ax = new (std::nothrow) double[static_cast<std::size_t>(std::max(nnz, 1))];
    if (new_Ax == nullptr) {
        OLVEX_FAIL_LINES(olvex_log::heading("GlobalSparseMatrixCscSym::give_Copy"),
                         "Dynamic Allocation of memory for Array 'new_Ax' was not successfull.");
    }
    if (copy_values && Ax != nullptr)
        std::copy(Ax, Ax + nnz, new_Ax);
    else
        std::fill(new_Ax, new_Ax + nnz, 0.0);
    if (!shared_Pattern) {
        shared_Pattern = std::make_shared<SharedPattern>();
        shared_Pattern->Ai = Ai;
        shared_Pattern->Ap = Ap;
    }
    auto* copy = new GlobalSparseMatrixCscSym(nRows, nCols, nnz, Ai, Ap, new_Ax);
    copy->shared_Pattern = shared_Pattern;
    copy->scatter = scatter;
    return copy;
}
