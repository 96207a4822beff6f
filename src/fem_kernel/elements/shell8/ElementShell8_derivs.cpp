// Derivatives of the director shell's nonlinear stiffness and internal
// forces with respect to its DOFs, by forward differences.

#include "fem_kernel/elements/shell8/ElementShell8.h"

#include "fem_kernel/property/PropertyShell8.h"
#include "math/MathTools.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <cmath>

namespace ublas = boost::numeric::ublas;

std::vector<double> ElementShell8::dof_Scales() const {
    NodalArray X;
    s8_node_coordinates(X);
    const size_t n = nodes.size();
    double edges = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const size_t l = (k + 1) % n;
        double d2 = 0.0;
        for (int i = 0; i < 3; ++i) d2 += (X[i][l] - X[i][k]) * (X[i][l] - X[i][k]);
        edges += std::sqrt(d2);
    }
    double h[9];
    s8_nodal_thickness(h);
    double mean_h = 0.0;
    for (size_t k = 0; k < n; ++k) mean_h += h[k] / static_cast<double>(n);
    const size_t count = get_Nmb_Assembly_Nodes();
    std::vector<double> scales(6 * count);
    for (size_t k = 0; k < count; ++k)
        for (size_t j = 0; j < 6; ++j)
            scales[6 * k + j] =
                j < 3 ? edges / static_cast<double>(n) : 0.5 * (k < n ? h[k] : mean_h) * property->get_SDC();
    return scales;
}

void ElementShell8::comp_Nln_Stiff_Displ_Derivs(Matrix& K, Vector& u, Matrix& G, Vector& g, Matrix& T,
                                                 double step) {
    if (std::fabs(step) <= MATH_TOOLS_EPS) {
        OLVEX_FAIL_LINES("ElementShell8::comp_Nln_Stiff_Displ_Deriv: analytical derivative not",
                         "implemented yet! Exit!");
    }
    // Every evaluation runs without enhanced strains: the element's enhanced
    // parameters stay as they are.
    without_Enhanced = true;

    // The tangent and internal forces of the nodes' state span the DOFs the
    // nonlinear kernel couples: the own nodes' first, then, where the
    // kernel takes them, the support nodes'. The derivatives span the same.
    Vector f;
    calc_Geo_Nln_Stiff(K, f);
    const size_t nd = K.size1();
    u = ublas::zero_vector<double>(nd);
    for (size_t k = 0; 6 * k < nd && k < get_Nmb_Assembly_Nodes(); ++k) {
        double v[6];
        node_Results(get_Assembly_Node(k), v);
        for (size_t j = 0; j < 6; ++j) u(6 * k + j) = v[j];
    }
    const Vector zero(nd, 0.0);
    Matrix mass;

    G = ublas::zero_matrix<double>(nd, nd);
    T = ublas::zero_matrix<double>(nd, nd);
    g = ublas::zero_vector<double>(nd);
    Matrix H(nd, nd, 0.0);
    Vector work = u;
    // A DOF whose relative step would be too small (a zero value) takes a
    // step relative to its size in the element instead: no column is dropped.
    const std::vector<double> scales = dof_Scales();
    for (size_t i = 0; i < nd; ++i) {
        double delta = step * u(i);
        if (std::fabs(delta) < 1e-8) delta = step * scales[i];
        work(i) = u(i) + delta;
        Matrix Kp(nd, nd, 0.0);
        Vector fp(nd, 0.0);
        s8_nlnstiffmass_ublas(work, zero, Kp, mass, fp, false, true);
        work(i) = u(i);
        const Matrix dK = (Kp - K) / delta;
        const Vector h = ublas::prod(dK, u);
        ublas::column(H, i) = h;
        g(i) = ublas::inner_prod(h, u);
        ublas::column(T, i) = (fp - f) / delta;
    }
    G = 0.5 * (H + ublas::trans(H));
    without_Enhanced = false;
}
