#ifndef OLVEX_FEM_KERNEL_ELEMENTS_SHELL8_ELEMENTSHELL8_SMOOTHING_H
#define OLVEX_FEM_KERNEL_ELEMENTS_SHELL8_ELEMENTSHELL8_SMOOTHING_H

// The edge-smoothed membrane strain of a director-shell triangle.
//
// A three-node triangle has a constant membrane strain, too poor for a
// curved thin shell. Here the membrane strain of a triangle e is averaged
// with those of its edge neighbours, so that it depends on up to six nodes.
//
// Node set. Slots 0, 1, 2 are e's own nodes in its order; edge k joins the
// nodes k and (k + 1) % 3; slot 3 + k holds the node of the neighbour across
// edge k that is not on that edge. A neighbour enters with that node alone
// (its other two are the edge's), so the order in which the neighbour lists
// its own nodes cannot change the answer. An edge without a neighbour (a
// boundary, a quadrilateral, an element of another property) leaves its
// slot unused: its columns stay zero and its displacements are not read.
// Element vectors over the node set are node-major with the element's six
// DOFs per node (DISP_X..Z, DIR_DIFF_SHELL8_X..Z); only the displacements
// enter, the director-difference columns stay zero.
//
// Strain of one triangle t (e itself, or the neighbour n_k with the nodes
// k, k + 1, 3 + k): with reference base B_1 = X_1 - X_0, B_2 = X_2 - X_0 of
// its nodes and the changes d_a of those differences under the
// displacements, its Green-Lagrange mid-surface strain has the covariant
// components E_ab = (B_a . d_b + d_a . B_b + d_a . d_b) / 2, constant over
// the flat triangle. As a Cartesian tensor tangent to t it is
// eps_t = E_ab B^a (x) B^b (B^a: the contravariant base in t's plane), and in
// e's reference covariant components E^(e)_cd = A_c . eps_t . A_d with e's
// base A_1 = X_1 - X_0, A_2 = X_2 - X_0, i.e. E^(e) = T E T^T with the
// constant T_ca = A_c . B^a. For t = e, T is the identity. This projection
// drops the part of the neighbour's strain across the shared edge by
// cos^2 of the fold angle. The other transfer, unfolding, first turns the
// neighbour about the shared edge into e's plane (T_ca = A_c . R B^a, R the
// turn, which keeps the edge and takes the neighbour's in-plane normal to
// the edge into e's): it keeps that part.
//
// Edge domain k: e's third next to edge k (area A_e / 3) joined with the
// neighbour's third next to it (A_n / 3); its smoothed strain is the
// area-weighted mean
//     E_k = (A_e E^(e)(e) + A_n E^(e)(n_k)) / (A_e + A_n),
// reference areas (the smoothing is part of the total Lagrangian strain);
// without a neighbour E_k = e's own strain.
//
// The strain field over e: linear in (r, s) through the three edge
// mid-points, where it takes the domain values:
//     E(r, s) = (1 - 2 s) E_0 + (2 r + 2 s - 1) E_1 + (1 - 2 r) E_2.
// At the element's three-point rule (the edge mid-points (1/2, 0),
// (1/2, 1/2), (0, 1/2), weight A_e / 3 each) every point takes the value of
// the edge domain it lies on, so the element's membrane energy is the sum
// of its three domains' parts, each domain counted once by e and once by
// its neighbour, each in its own plane: on a flat mesh the energy of
// edge-based smoothing, exactly (the rule integrates the quadratic energy
// of the linear field exactly). The linear
// field is also defined at any other point (the one-point rule's centroid
// gets the mean of the three domains, stresses may be recovered anywhere),
// where a field piecewise constant over e's three sub-triangles would be
// ambiguous on their borders.
//
// Rows: E11, E12 (engineering, 2 E_12), E22, as the element's strain rows
// 0, 1, 3 (the part constant through the thickness). The strain is
// quadratic in the displacements; its first derivative is the B block, its
// second derivative is constant (the initial-stress matrix); the linear
// strain is the B block at zero displacement times the displacements.
//
// A flat patch under any linear displacement field gives every smoothed
// strain exactly the field's strain, with either transfer. On a curved
// patch the membrane strains of one linear field differ from facet to facet
// (a stretch along e's normal strains a tilted neighbour, not e), so no
// transfer keeps every linear field there. Projected, the smoothed strain
// is exact for fields whose strain tensor vanishes on every facet normal
// (any rigid motion; on facets of a cylinder that each have an edge along a
// generator, a stretch along the axis); a uniform expansion kappa I loses
// w_n kappa sin^2 phi across the edge (w_n the neighbour's weight, phi the
// fold angle). Unfolded, it is exact also for a uniform expansion of any
// patch and for any stretch along and across the axis of such a cylinder.

// Nodes of the set and entries of an element vector over it.
constexpr int kS8SmoothNodes = 6;
constexpr int kS8SmoothDofs = 6 * kS8SmoothNodes;

// The reference data of one triangle and its neighbours, made once for the
// element (they do not change with the displacements).
struct S8SmoothingGeometry {
    // The neighbour across edge k is present.
    bool present[3];
    // Reference nodal positions of the set (unused slots zero).
    double X[kS8SmoothNodes][3];
    // Reference areas of e and of the neighbours (0 where absent).
    double area_own;
    double area_neighbour[3];
    // Domain k takes own_weight[k] times e's strain (rows E11, E12 eng.,
    // E22 of its tensor components) plus Q[k] times the neighbour's tensor
    // components (E_11, E_12, E_22 on its own base): Q holds the transfer
    // T E T^T into e's rows and the weight A_n / (A_e + A_n).
    double own_weight[3];
    double Q[3][3][3];
};

// The membrane strain of the three edge domains at given displacements.
struct S8SmoothedMembrane {
    // E[k]: rows E11, E12 (engineering), E22 of domain k in e's reference
    // covariant components.
    double E[3][3];
    // B[k][row][j]: derivative of E[k][row] with respect to entry j of the
    // element vector over the node set (filled only when asked for).
    double B[3][3][kS8SmoothDofs];
};

// How a neighbour's strain tensor enters e's components: projected onto
// e's base as it stands, or unfolded into e's plane about the shared edge.
enum class S8SmoothingTransfer { kProjection, kUnfolding };

// Reference data from the positions X of the node set (slot 3 + k read only
// where present[k]) with the given transfer. False when e (which = -1) or
// the neighbour across edge k (which = k) is degenerate, |B_1 x B_2| <=
// 1e-14 (the element's own limit for its mid-surface); g is then unusable.
// which = -2 when true.
bool s8_smoothing_geometry(const double X[kS8SmoothNodes][3], const bool present[3], S8SmoothingGeometry& g, int& which,
                           S8SmoothingTransfer transfer = S8SmoothingTransfer::kProjection);

// The three domains' strains at the displacements u (an element vector over
// the node set, kS8SmoothDofs entries; null: zero displacements), with
// `with_derivative` also their B blocks.
void s8_smoothed_membrane_domains(const S8SmoothingGeometry& g, const double* u, bool with_derivative,
                                  S8SmoothedMembrane& m);

// The factors of the three domains in the strain field at (r, s):
// L = (1 - 2 s, 2 r + 2 s - 1, 1 - 2 r).
void s8_smoothing_factors(double r, double s, double L[3]);

// The strain (rows E11, E12 eng., E22) at (r, s) and, when B is not null,
// its derivative (3 x kS8SmoothDofs); B needs domains made with derivatives.
void s8_smoothed_membrane_at(const S8SmoothedMembrane& m, double r, double s, double E[3], double (*B)[kS8SmoothDofs]);

// Adds into G the second derivative of sum_k n[k] . E_k (n[k]: resultants
// conjugate to the rows of domain k; for a point (r, s) of weight w with the
// resultants N, n[k] = w L_k(r, s) N, see s8_smoothing_domain_resultants).
// The derivative does not depend on the displacements. G[I][J] is a scalar
// per node pair: the initial-stress matrix has G[I][J] times the 3 x 3
// identity in the displacement block of the nodes I, J (entries 6 I + i,
// 6 J + i) and zeros elsewhere.
void s8_smoothed_membrane_initial_stress(const S8SmoothingGeometry& g, const double n[3][3],
                                         double G[kS8SmoothNodes][kS8SmoothNodes]);

// Adds the resultants N (rows n11, n12, n22) of the point (r, s) with the
// weight w to the domains' resultants n: n[k] += w L_k(r, s) N.
void s8_smoothing_domain_resultants(double r, double s, double w, const double N[3], double n[3][3]);

#endif
