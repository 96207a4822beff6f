#ifndef OLVEX_FEM_KERNEL_ELEMENTS_SHELL8_ELEMENTSHELL8_SMOOTHED_H
#define OLVEX_FEM_KERNEL_ELEMENTS_SHELL8_ELEMENTSHELL8_SMOOTHED_H

#include "fem_kernel/elements/shell8/ElementShell8.h"
#include "fem_kernel/elements/shell8/ElementShell8_smoothing.h"

#include <vector>

// The smoothed membrane strain of a triangle (undeformed, or at the state
// at_Displacements made) and where its derivative goes in the element's DOFs
// over the assembly nodes.
struct ElementShell8::SmoothingRows {
    S8SmoothedMembrane membrane;
    // The reference data of the element and its neighbours.
    S8SmoothingGeometry geometry;
    // First element DOF of each slot of the node set (-1: absent).
    int column[kS8SmoothNodes];
    // Element DOFs over the assembly nodes.
    int dofs = 0;
    // Rows 0, 1, 3 of B (12 x dofs) at (r, s): the smoothed membrane strain
    // E11, E12 (engineering), E22; the other rows stay as they are.
    void fill(double r, double s, Matrix& B) const;
    // The metric changes g11, g12, g22 (twice the strain rows) of the
    // smoothed membrane strain at (r, s) minus those of the element's own,
    // for the displacements u over the assembly DOFs; `arrays` hold the
    // element's reference positions X and displacements u. `linear`: the
    // changes linear in u; otherwise those of the Green-Lagrange strains at
    // u. With `derivative` (3 x dofs) also their derivatives with respect
    // to u.
    void membrane_Change(double r, double s, const Vector& u, const StressArrays& arrays, double change[3],
                         bool linear = true, Matrix* derivative = nullptr) const;

    // `membrane` at the displacements u over the assembly DOFs (`dofs`
    // entries), with its derivative: B rows and strains of that state.
    void at_Displacements(const Vector& u);
    // The smoothed linear membrane strain (rows E11, E12 eng., E22) at (r, s)
    // of the displacements u over the assembly DOFs; `membrane` must be that
    // of the undeformed state.
    void linear_Strain(double r, double s, const Vector& u, double E[3]) const;
    // Adds to K (over the assembly DOFs) the initial-stress matrix of the
    // domains' resultants n (see s8_smoothed_membrane_initial_stress).
    void add_Initial_Stress(const double n[3][3], Matrix& K) const;
};

// Finds the edge neighbours of every SHELL8 triangle under ANS among the
// elements: the other triangle of the same property on an edge that exactly
// two of them share. Sets each such triangle's neighbours (and with them its
// support nodes); a triangle without any keeps none.
void s8_set_triangle_neighbours(const std::vector<ElementBasis*>& elements);

// Finds the edge neighbours anew, a neighbour only where the two triangles
// lie in the same domains (every domain that holds one holds the other), so
// that no triangle of a domain takes nodes from elements outside it: an
// edge whose other triangle lies elsewhere is an edge without a neighbour.
void s8_keep_neighbours_within(const std::vector<ElementBasis*>& elements,
                               const std::vector<const std::vector<ElementBasis*>*>& domains);

#endif
