#ifndef OLVEX_TESTS_SUPPORT_ROTATIONMATRIX_H
#define OLVEX_TESTS_SUPPORT_ROTATIONMATRIX_H

// The matrix of a finite rotation, for rigid motions of test models.

#include <cmath>

namespace olvex_test {

// The rotation by `angle` about the unit axis n (Rodrigues).
inline void rotation_Matrix(double angle, const double n[3], double R[3][3]) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) R[i][j] = (i == j ? c : 0.0) + (1.0 - c) * n[i] * n[j];
    R[0][1] -= s * n[2];
    R[0][2] += s * n[1];
    R[1][0] += s * n[2];
    R[1][2] -= s * n[0];
    R[2][0] -= s * n[1];
    R[2][1] += s * n[0];
}

}  // namespace olvex_test

#endif
