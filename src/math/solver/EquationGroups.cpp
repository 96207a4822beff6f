#include "math/solver/EquationGroups.h"

#include <algorithm>
#include <cstddef>

namespace {

// The full adjacency (both triangles, no diagonal) of the upper-triangle
// pattern, each list ascending.
void full_Adjacency(int n, const int* Ap, const int* Ai, std::vector<int>& xadj, std::vector<int>& adj) {
    const std::size_t un = static_cast<std::size_t>(n);
    xadj.assign(un + 1, 0);
    for (int j = 0; j < n; ++j)
        for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
            const int i = Ai[p];
            if (i >= j) continue;
            ++xadj[static_cast<std::size_t>(i) + 1];
            ++xadj[static_cast<std::size_t>(j) + 1];
        }
    for (std::size_t k = 0; k < un; ++k) xadj[k + 1] += xadj[k];
    adj.resize(static_cast<std::size_t>(xadj[un]));
    std::vector<int> next(xadj.begin(), xadj.end() - 1);
    // Column by column: list i receives first the rows above it of its own
    // column, then the later columns that hold it, in ascending order.
    for (int j = 0; j < n; ++j)
        for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
            const int i = Ai[p];
            if (i >= j) continue;
            adj[static_cast<std::size_t>(next[static_cast<std::size_t>(i)]++)] = j;
            adj[static_cast<std::size_t>(next[static_cast<std::size_t>(j)]++)] = i;
        }
    // Rows of a column in another order leave a list unsorted.
    for (std::size_t k = 0; k < un; ++k) {
        auto b = adj.begin() + xadj[k], e = adj.begin() + xadj[k + 1];
        if (!std::is_sorted(b, e)) std::sort(b, e);
    }
}

// Whether a and b (a < b) couple to each other and to the same equations
// besides: their lists equal once b is left out of a's and a out of b's.
bool same_Closed_Neighbourhood(const std::vector<int>& xadj, const std::vector<int>& adj, int a, int b) {
    const int* pa = adj.data() + xadj[static_cast<std::size_t>(a)];
    const int* ea = adj.data() + xadj[static_cast<std::size_t>(a) + 1];
    const int* pb = adj.data() + xadj[static_cast<std::size_t>(b)];
    const int* eb = adj.data() + xadj[static_cast<std::size_t>(b) + 1];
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
    std::vector<int> xadj, adj;
    full_Adjacency(n, Ap, Ai, xadj, adj);

    // The group of each equation: a run whose members share the first's
    // closed neighbourhood.
    std::vector<int> group(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        if (j > 0 && same_Closed_Neighbourhood(xadj, adj, g.first.back(), j)) {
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
    g.xadj.assign(ng + 1, 0);
    g.adjncy.reserve(adj.size() / 4);
    for (std::size_t q = 0; q < ng; ++q) {
        const int f = g.first[q];
        int last = -1;
        for (int p = xadj[static_cast<std::size_t>(f)]; p < xadj[static_cast<std::size_t>(f) + 1]; ++p) {
            const int h = group[static_cast<std::size_t>(adj[static_cast<std::size_t>(p)])];
            if (h == static_cast<int>(q) || h == last) continue;
            g.adjncy.push_back(h);
            last = h;
        }
        g.xadj[q + 1] = static_cast<int>(g.adjncy.size());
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
