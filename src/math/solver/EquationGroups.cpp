#include "math/solver/EquationGroups.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <new>

namespace {

// The full adjacency's entries (twice the couplings: 31.6 MB for the cube
// of 32 x 32 x 32 hexahedra) in a mapping of their own, unmapped when the
// groups are found. From the C library's heap, which the program never
// trims, they would stay with the process beside the factor made next.
class MappedInts {
public:
    explicit MappedInts(std::size_t count) : bytes(std::max<std::size_t>(count, 1) * sizeof(int)) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        data = static_cast<int*>(p);
    }
    ~MappedInts() { munmap(data, bytes); }
    MappedInts(const MappedInts&) = delete;
    MappedInts& operator=(const MappedInts&) = delete;
    int& operator[](std::size_t k) { return data[k]; }
    int operator[](std::size_t k) const { return data[k]; }
    int* begin() { return data; }
    const int* begin() const { return data; }

private:
    std::size_t bytes;
    int* data = nullptr;
};

// The full adjacency (both triangles, no diagonal) of the upper-triangle
// pattern, each list ascending.
struct Adjacency {
    std::vector<int> xadj;
    MappedInts adj;

    Adjacency(int n, const int* Ap, const int* Ai)
        : xadj(starts(n, Ap, Ai)), adj(static_cast<std::size_t>(xadj.back())) {
        const std::size_t un = static_cast<std::size_t>(n);
        std::vector<int> next(xadj.begin(), xadj.end() - 1);
        // Column by column: list i receives first the rows above it of its
        // own column, then the later columns that hold it, in ascending
        // order.
        for (int j = 0; j < n; ++j)
            for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
                const int i = Ai[p];
                if (i >= j) continue;
                adj[static_cast<std::size_t>(next[static_cast<std::size_t>(i)]++)] = j;
                adj[static_cast<std::size_t>(next[static_cast<std::size_t>(j)]++)] = i;
            }
        // Rows of a column in another order leave a list unsorted.
        for (std::size_t k = 0; k < un; ++k) {
            int* b = adj.begin() + xadj[k];
            int* e = adj.begin() + xadj[k + 1];
            if (!std::is_sorted(b, e)) std::sort(b, e);
        }
    }

    static std::vector<int> starts(int n, const int* Ap, const int* Ai) {
        const std::size_t un = static_cast<std::size_t>(n);
        std::vector<int> x(un + 1, 0);
        for (int j = 0; j < n; ++j)
            for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
                const int i = Ai[p];
                if (i >= j) continue;
                ++x[static_cast<std::size_t>(i) + 1];
                ++x[static_cast<std::size_t>(j) + 1];
            }
        for (std::size_t k = 0; k < un; ++k) x[k + 1] += x[k];
        return x;
    }
};

// Whether a and b (a < b) couple to each other and to the same equations
// besides: their lists equal once b is left out of a's and a out of b's.
bool same_Closed_Neighbourhood(const Adjacency& g, int a, int b) {
    const int* pa = g.adj.begin() + g.xadj[static_cast<std::size_t>(a)];
    const int* ea = g.adj.begin() + g.xadj[static_cast<std::size_t>(a) + 1];
    const int* pb = g.adj.begin() + g.xadj[static_cast<std::size_t>(b)];
    const int* eb = g.adj.begin() + g.xadj[static_cast<std::size_t>(b) + 1];
    if (ea - pa != eb - pb) return false;
    bool a_Has_B = false, b_Has_A = false;
    for (;;) {
        if (pa != ea && *pa == b) {
            a_Has_B = true;
            ++pa;
        }
        if (pb != eb && *pb == a) {
            b_Has_A = true;
            ++pb;
        }
        if (pa == ea || pb == eb) break;
        if (*pa != *pb) return false;
        ++pa;
        ++pb;
    }
    return a_Has_B && b_Has_A && pa == ea && pb == eb;
}

}  // namespace

EquationGroups group_Equations(int n, const int* Ap, const int* Ai) {
    EquationGroups g;
    if (n <= 0) {
        g.first.push_back(0);
        g.xadj.push_back(0);
        return g;
    }
    const Adjacency full(n, Ap, Ai);

    // The group of each equation: a run whose members share the first's
    // closed neighbourhood.
    std::vector<int> group(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        if (j > 0 && same_Closed_Neighbourhood(full, g.first.back(), j)) {
            group[static_cast<std::size_t>(j)] = static_cast<int>(g.first.size()) - 1;
        } else {
            group[static_cast<std::size_t>(j)] = static_cast<int>(g.first.size());
            g.first.push_back(j);
        }
    }
    const std::size_t ng = g.first.size();
    g.first.push_back(n);
    g.weight.resize(ng);
    for (std::size_t q = 0; q < ng; ++q) g.weight[q] = g.first[q + 1] - g.first[q];

    // The groups' graph from the list of each group's first equation: its
    // neighbours' groups ascend with them, so a repeat follows its first.
    // Counted first, then filled.
    auto each_Neighbour = [&](std::size_t q, auto visit) {
        const std::size_t f = static_cast<std::size_t>(g.first[q]);
        int last = -1;
        for (int p = full.xadj[f]; p < full.xadj[f + 1]; ++p) {
            const int h = group[static_cast<std::size_t>(full.adj[static_cast<std::size_t>(p)])];
            if (h == static_cast<int>(q) || h == last) continue;
            visit(h);
            last = h;
        }
    };
    g.xadj.assign(ng + 1, 0);
    for (std::size_t q = 0; q < ng; ++q) {
        int count = 0;
        each_Neighbour(q, [&count](int) { ++count; });
        g.xadj[q + 1] = g.xadj[q] + count;
    }
    g.adjncy.resize(static_cast<std::size_t>(g.xadj[ng]));
    for (std::size_t q = 0; q < ng; ++q) {
        int* out = g.adjncy.data() + g.xadj[q];
        each_Neighbour(q, [&out](int h) { *out++ = h; });
    }
    return g;
}

std::vector<int> equation_Order(const EquationGroups& groups, const std::vector<int>& group_Order) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(groups.first.back()));
    for (int q : group_Order)
        for (int j = groups.first[static_cast<std::size_t>(q)]; j < groups.first[static_cast<std::size_t>(q) + 1]; ++j)
            order.push_back(j);
    return order;
}
