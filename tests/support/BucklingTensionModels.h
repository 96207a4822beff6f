#ifndef OLVEX_TESTS_SUPPORT_BUCKLINGTENSIONMODELS_H
#define OLVEX_TESTS_SUPPORT_BUCKLINGTENSIONMODELS_H

// Input files of shells whose buckling load puts part of them in tension (an
// indefinite geometric stiffness), each with a LINEAR_BUCKLING analysis 1 of
// 4 modes over EL-DOMAIN 1 (the whole model) as the masterjob.

#include <string>

namespace olvex_test {

// A strip of span 4 along x and width 1 (16 x 4 SHELL8, t = 0.1, E = 1000,
// nu = 0) arched to z = 4 h x (4 - x) / 16: clamped at x = 0, held in y and
// z at x = 4, compressed there by a total force 1 along -x. Flat (h = 0) it
// buckles as a clamped-pinned column, P = 20.19 E I / L^2 = 0.10514.
std::string arched_Strip(double h);

// A square plate a x a (a = 1, t = 0.01, E = 1e4, nu = 0.3) of n x n SHELL8,
// simply supported on all four edges (DISP_Z and the director difference
// along the edge), held in its plane only against rigid motion (the corner
// at the origin in x and y, the corner (a, 0) in y), loaded by a shear flow
// of 1 along every edge (tangential line forces, as nodal forces a / n).
// Its buckling factors come in pairs +-k pi^2 D / a^2, k = 9.325 for the
// lowest pair (D = E t^3 / (12 (1 - nu^2))).
std::string shear_Plate(int n);

}  // namespace olvex_test

#endif
