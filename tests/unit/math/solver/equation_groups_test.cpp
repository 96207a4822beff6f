// Runs of equations with one pattern (a node's DOFs): the groups, their
// weights and the groups' graph, on small patterns worked out by hand, and
// the equation order an order of the groups gives.

#include "math/solver/EquationGroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

// A symmetric pattern by the couplings (i, j), i != j, zero-based; stored
// as its upper triangle by columns with the diagonal, rows of a column
// ascending or, with reversed, descending.
struct Pattern {
    std::vector<int> Ap, Ai;
};

Pattern upper_Pattern(int n, const std::vector<std::pair<int, int>>& couplings, bool reversed) {
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) rows[static_cast<std::size_t>(j)].push_back(j);
    for (const auto& c : couplings)
        rows[static_cast<std::size_t>(std::max(c.first, c.second))].push_back(std::min(c.first, c.second));
    Pattern p;
    p.Ap.push_back(0);
    for (auto& r : rows) {
        std::sort(r.begin(), r.end());
        if (reversed) std::reverse(r.begin(), r.end());
        p.Ai.insert(p.Ai.end(), r.begin(), r.end());
        p.Ap.push_back(static_cast<int>(p.Ai.size()));
    }
    return p;
}

// Every coupling between the equations of the listed nodes (a node: its
// first equation and its count), within a node and between neighbours.
std::vector<std::pair<int, int>> node_Couplings(const std::vector<std::pair<int, int>>& nodes,
                                                const std::vector<std::pair<int, int>>& neighbours) {
    std::vector<std::pair<int, int>> c;
    auto couple = [&c](std::pair<int, int> a, std::pair<int, int> b, bool same) {
        for (int i = a.first; i < a.first + a.second; ++i)
            for (int j = b.first; j < b.first + b.second; ++j)
                if (!same || i < j) c.emplace_back(i, j);
    };
    for (const auto& a : nodes) couple(a, a, true);
    for (const auto& e : neighbours)
        couple(nodes[static_cast<std::size_t>(e.first)], nodes[static_cast<std::size_t>(e.second)], false);
    return c;
}

struct Case {
    const char* name;
    int n;
    std::vector<std::pair<int, int>> couplings;
    std::vector<int> first;   // expected: first equation of each group, then n
    std::vector<int> xadj;    // expected groups' graph
    std::vector<int> adjncy;
};

}  // namespace

TEST(EquationGroups, GroupsAndTheirGraphAsWorkedOutByHand) {
    const Case cases[] = {
        // Three nodes of two DOFs in a chain 0 - 1 - 2: equations 0 1 | 2 3
        // | 4 5, the groups' graph a path.
        {"chain of 2-DOF nodes",
         6,
         node_Couplings({{0, 2}, {2, 2}, {4, 2}}, {{0, 1}, {1, 2}}),
         {0, 2, 4, 6},
         {0, 1, 3, 4},
         {1, 0, 2, 1}},
        // A node with one DOF held (the middle one has 2 equations of 3):
        // groups of 3, 2 and 3 equations.
        {"held DOF",
         8,
         node_Couplings({{0, 3}, {3, 2}, {5, 3}}, {{0, 1}, {1, 2}}),
         {0, 3, 5, 8},
         {0, 1, 3, 4},
         {1, 0, 2, 1}},
        // Equation 2 of node 0 couples to node 1 besides its own node, the
        // others do not: it falls out of the run of equations 0 1.
        {"one DOF with an extra coupling",
         5,
         [] {
             auto c = node_Couplings({{0, 3}, {3, 2}}, {});
             c.emplace_back(2, 3);
             c.emplace_back(2, 4);
             return c;
         }(),
         {0, 2, 3, 5},
         {0, 1, 3, 4},
         {1, 0, 2, 1}},
        // Two uncoupled equations with no neighbours are not a group: each
        // couples to nothing, not to the other.
        {"uncoupled equations",
         2,
         {},
         {0, 1, 2},
         {0, 0, 0},
         {}},
        // Two nodes of three DOFs all coupled: six equations with one
        // closed neighbourhood, a single group of six.
        {"dense block",
         6,
         node_Couplings({{0, 3}, {3, 3}}, {{0, 1}}),
         {0, 6},
         {0, 0},
         {}},
        // Equations 0 and 2 have one closed neighbourhood {0, 1, 2}, but
        // equation 1 between them couples to 3 as well: only runs of
        // consecutive equations are grouped, so all four stay apart.
        {"twins apart",
         4,
         {{0, 1}, {0, 2}, {1, 2}, {1, 3}},
         {0, 1, 2, 3, 4},
         {0, 2, 5, 7, 8},
         {1, 2, 0, 2, 3, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            const Pattern p = upper_Pattern(c.n, c.couplings, reversed);
            const EquationGroups g = group_Equations(c.n, p.Ap.data(), p.Ai.data());
            const char* order = reversed ? "rows descending" : "rows ascending";
            EXPECT_EQ(g.first, c.first) << c.name << ", " << order;
            EXPECT_EQ(g.xadj, c.xadj) << c.name << ", " << order;
            EXPECT_EQ(g.adjncy, c.adjncy) << c.name << ", " << order;
            ASSERT_EQ(g.size() + 1, static_cast<int>(c.first.size())) << c.name;
            for (int q = 0; q < g.size(); ++q)
                EXPECT_EQ(g.weight[static_cast<std::size_t>(q)], c.first[q + 1] - c.first[q]) << c.name << ", " << q;
        }
    }
}

TEST(EquationGroups, AnOrderOfTheGroupsOrdersTheirEquationsInTurn) {
    // Groups 0 1 | 2 3 4 | 5: the groups in the order 2, 0, 1.
    const Pattern p = upper_Pattern(6, node_Couplings({{0, 2}, {2, 3}, {5, 1}}, {{0, 1}, {1, 2}}), false);
    const EquationGroups g = group_Equations(6, p.Ap.data(), p.Ai.data());
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(equation_Order(g, {2, 0, 1}), (std::vector<int>{5, 0, 1, 2, 3, 4}));
}
