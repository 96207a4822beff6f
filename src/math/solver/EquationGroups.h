#ifndef OLVEX_MATH_SOLVER_EQUATIONGROUPS_H
#define OLVEX_MATH_SOLVER_EQUATIONGROUPS_H

#include <vector>

// Runs of consecutive equations with the same couplings: the DOFs of one node
// (three of a solid's node, six of a shell's) are numbered one after the
// other and couple to the same equations, so their rows of the matrix have
// one pattern. A nested-dissection ordering of the graph of these groups
// (each weighted by its number of equations) orders the matrix as well as
// one of the equations' graph, whose vertices it would otherwise find the
// same groups of itself; the groups' graph has about a ninth of the edges
// of the equations' graph of a solid (cube of 32 x 32 x 32 hexahedra: 34,848
// groups and 0.85 million edges against 104,544 equations and 7.9 million).
//
// Two equations a < b fall in one group when b = a + 1 (or b follows a's
// group without a gap) and their closed neighbourhoods are equal: each
// couples to the other and to the same equations besides.
struct EquationGroups {
    std::vector<int> first;   // first equation of each group, then n
    std::vector<int> xadj;    // the groups' graph: neighbours of group g at
    std::vector<int> adjncy;  //   adjncy[xadj[g] .. xadj[g + 1]), ascending
    std::vector<int> weight;  // equations of each group

    int size() const { return static_cast<int>(weight.size()); }
};

// The groups of the n x n symmetric pattern given by its upper triangle by
// columns (Ap, Ai; entries below the diagonal and the diagonal itself are
// ignored; rows within a column in any order).
EquationGroups group_Equations(int n, const int* Ap, const int* Ai);

// The equation ordering of an ordering of the groups: group_Order[q] is the
// group placed q-th; its equations follow one another in their own order.
std::vector<int> equation_Order(const EquationGroups& groups, const std::vector<int>& group_Order);

#endif
