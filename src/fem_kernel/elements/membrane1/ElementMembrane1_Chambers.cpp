// The membrane as the wall of a gas chamber: enclosed volume by the
// divergence theorem, V = (1/3) * closed integral of x . n dA, so each element
// adds (1/3) * integral of x . a dxi deta with the area vector a = g1 x g2;
// its derivatives with respect to the wall displacements; and the gas law.

#include "fem_kernel/elements/membrane1/ElementMembrane1.h"

#include "math/MathTools.h"

#include <cmath>

namespace ublas = boost::numeric::ublas;

using Matrix = ElementMembrane1::Matrix;
using Vector = ElementMembrane1::Vector;
using Vector3 = ElementMembrane1::Vector3;

namespace {

double side_Sign(const std::string& projection) { return projection == "BOTTOM" ? -1.0 : 1.0; }

}  // namespace

Vector3 ElementMembrane1::area_Vector_Variation(const Matrix& dN, const Vector3& g1, const Vector3& g2, size_t r) {
    // dN_i/dxi (e_c x g2) + dN_i/deta (g1 x e_c), e_c the unit vector of direction c.
    const size_t node = r / 3, c = r % 3;
    const double a = dN(node, 0), b = dN(node, 1);
    const size_t c1 = (c + 1) % 3, c2 = (c + 2) % 3;
    Vector3 v;
    v(c) = 0.0;
    v(c1) = -a * g2(c2) + b * g1(c2);
    v(c2) = a * g2(c1) - b * g1(c1);
    return v;
}

double ElementMembrane1::chamber_Volume(const Matrix& coords, const std::string& projection) const {
    const double sign = side_Sign(projection);
    double sum = 0.0;
    for (const RulePoint& p : rule_Points()) {
        const Vector N = comp_Shape_Function(p.xi, p.eta);
        const Matrix base = comp_Base_Vectors(coords, p.xi, p.eta);
        const Vector3 a = sign * cross_product(column_3(base, 0), column_3(base, 1));
        const Vector x = ublas::prod(coords, N);
        sum += p.weight * (x(0) * a(0) + x(1) * a(1) + x(2) * a(2));
    }
    return sum / 3.0;
}

void ElementMembrane1::comp_Chamber_Volume_Act(const std::string& projection, double& V) {
    V += chamber_Volume(get_Act_Node_Coords(), projection);
}

void ElementMembrane1::comp_Chamber_Volume_Ref(const std::string& projection, double& V) {
    V += chamber_Volume(get_Ref_Node_Coords(), projection);
}

void ElementMembrane1::comp_Chamber_Volume_Gradient(const std::string& projection, double p, Vector& f) {
    const double sign = side_Sign(projection);
    integrate_Node_Load(get_Act_Node_Coords(), [&](const Matrix& gc, double w, Vector3& v) {
        v = sign * cross_product(column_3(gc, 0), column_3(gc, 1));
        return p * w;
    }, f);
}

void ElementMembrane1::comp_Chamber_Volume_Derivs(const std::string& projection, double p, Matrix& K, Vector& dV) {
    const double sign = side_Sign(projection);
    const size_t d = 3 * nodes.size();
    K = ublas::zero_matrix<double>(d, d);
    dV = ublas::zero_vector<double>(d);
    const Matrix x = get_Act_Node_Coords();
    for (const RulePoint& pt : rule_Points()) {
        const Vector N = comp_Shape_Function(pt.xi, pt.eta);
        const Matrix dN = comp_Shape_Function_Deriv(pt.xi, pt.eta);
        const Matrix gc = ublas::prod(x, dN);
        const Vector3 g1 = column_3(gc, 0), g2 = column_3(gc, 1);
        const Vector3 a = sign * cross_product(g1, g2);
        for (size_t j = 0; j < d; ++j) dV(j) += pt.weight * N(j / 3) * a(j % 3);
        // The gas-pressure load p N_j a_c(j) depends on the wall through a:
        // its negative derivative, with the factor of the follower pressure.
        const double f = sign * p * pt.weight;
        for (size_t k = 0; k < d; ++k) {
            const Vector3 da = area_Vector_Variation(dN, g1, g2, k);
            for (size_t j = 0; j < d; ++j) K(j, k) -= f * N(j / 3) * da(j % 3);
        }
    }
}

void ElementMembrane1::comp_Gas_Pressure(double kappa, double Ta, double Tb, double& V, double& V0, double& p,
                                         double& dpdV) {
    if (V == 0.0) {
        dpdV = 0.0;
        return;
    }
    p = std::pow(V0 / V, kappa) * p * Tb / Ta;
    dpdV = -kappa * p / V;
}
