#ifndef OLVEX_TESTS_UNIT_SOLIDS_SECOND_SECONDFIXTURES_H
#define OLVEX_TESTS_UNIT_SOLIDS_SECOND_SECONDFIXTURES_H

// Ten-node tetrahedra and pentahedra beside the hexahedron and tetrahedron
// fixtures, and the checks every solid kind goes through: homogeneous
// stretch and rigid rotation of the internal forces, the tangent against a
// central difference, the load of a uniform temperature.

#include "fem_kernel/elements/3d_solid_1/ElementSolidPenta1.h"
#include "fem_kernel/property/PropertySolidPenta1.h"
#include "unit/fem_kernel/elements/solid/TetraFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace second_test {

using namespace tetra_test;
namespace ublas = boost::numeric::ublas;
using Tet10 = ElementSolidTetra1<10>;

constexpr double kE = 1000.0, kNu = 0.25, kAlpha = 1e-5, kT = 100.0;

struct Model2 : tetra_test::Model {
    std::vector<std::unique_ptr<PropertySolidPenta1>> penta_properties;

    // Straight-sided: the edge nodes at the midpoints of the corners.
    Tet10* tetra10(const std::vector<Point>& corners, MaterialBasis* mat, PropertySolidTetra1* prop = nullptr) {
        static const int edge[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
        std::vector<Node*> list;
        for (const Point& p : corners) list.push_back(node(p));
        for (const auto& e : edge) {
            const Point& a = corners[static_cast<size_t>(e[0])];
            const Point& b = corners[static_cast<size_t>(e[1])];
            list.push_back(node({0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])}));
        }
        if (!prop) {
            tetra_properties.emplace_back(
                new PropertySolidTetra1(static_cast<int>(tetra_properties.size()) + 1, "FULL", 10));
            prop = tetra_properties.back().get();
        }
        auto* e = new Tet10(static_cast<int>(elements.size()) + 1, nullptr, list, mat, prop);
        elements.emplace_back(e);
        return e;
    }
    // The prism A, B, C (z = z0) below D, E, F (z = z0 + h).
    template <int M>
    ElementSolidPenta1<M>* penta(const std::vector<Point>& six, MaterialBasis* mat, int eas = 0) {
        std::vector<Node*> list;
        for (const Point& p : six) list.push_back(node(p));
        penta_properties.emplace_back(
            new PropertySolidPenta1(static_cast<int>(penta_properties.size()) + 1, "FULL", eas));
        auto* e = new ElementSolidPenta1<M>(static_cast<int>(elements.size()) + 1, nullptr,
                                            ElementSolidPenta1<M>::node_List(list), mat, penta_properties.back().get());
        elements.emplace_back(e);
        return e;
    }
};

// The unit cube as two prisms along z.
inline std::vector<Point> prism_1() { return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}}; }
inline std::vector<Point> prism_2() { return {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 1, 1}}; }



// Sum over the nodes of X_j f_i: the integral of the first Piola-Kirchhoff
// stress P_ij over the reference volume, for a homogeneous state.
struct Moments {
    double P[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double resultant[3] = {0, 0, 0};
};

inline Moments moments(ElementBasis* e, const Vector& f) {
    Moments m;
    for (size_t a = 0; a < e->get_Nodes().size(); ++a) {
        const Node* n = e->get_Nodes()[a];
        const double X[3] = {n->get_X(), n->get_Y(), n->get_Z()};
        for (int i = 0; i < 3; ++i) {
            m.resultant[i] += f(3 * a + i);
            for (int j = 0; j < 3; ++j) m.P[i][j] += X[j] * f(3 * a + i);
        }
    }
    return m;
}

template <class Element>
inline void apply_Field(Element* e, const std::function<Point(const Point&)>& u) {
    set_Displacements(e->get_Nodes(), solids_test::nodal_Field(e, u));
}

// Stretch d = 0.1 X e_x: P11 V = lambda (lambda_L + 2 mu) (lambda^2 - 1) / 2 V,
// P22 = P33 = lambda_L E11, no shear and no resultant; a rigid rotation of 30 degrees
// about z gives no forces.
inline void check_Homogeneous(ElementBasis* e, double volume, double rel = 1e-10) {
    ElementBasis* el = e;
    apply_Field(el, [](const Point& x) { return Point{0.1 * x[0], 0.0, 0.0}; });
    Matrix K;
    Vector f;
    e->calc_Geo_Nln_Stiff(K, f);
    ASSERT_EQ(static_cast<int>(f.size()), e->get_Nmb_Element_Dofs());
    const double lambda_L = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double P11 = 1.1 * (lambda_L + 2 * mu) * (1.1 * 1.1 - 1.0) / 2.0;
    EXPECT_NEAR(P11, 138.6, 1e-12);
    const Moments m = moments(e, f);
    EXPECT_NEAR(m.P[0][0], P11 * volume, rel * P11 * volume);
    // Lateral stresses of the uniaxial strain: P22 = P33 = lambda_L E11.
    const double P22 = lambda_L * (1.1 * 1.1 - 1.0) / 2.0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m.resultant[i], 0.0, rel * P11);
        for (int j = 0; j < 3; ++j) {
            const double expected = i != j ? 0.0 : i == 0 ? P11 : P22;
            EXPECT_NEAR(m.P[i][j], expected * volume, rel * P11) << i << j;
        }
    }
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    apply_Field(el, [c, s](const Point& x) {
        return Point{c * x[0] - s * x[1] - x[0], s * x[0] + c * x[1] - x[1], 0.0};
    });
    e->calc_Geo_Nln_Stiff(K, f);
    EXPECT_LE(ublas::norm_2(f), 1e-10);
}

// K symmetric and the central difference of f; two calls identical.
inline void check_Tangent(ElementBasis* e, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-0.05, 0.05);
    const int nd = e->get_Nmb_Element_Dofs();
    Vector u(nd);
    for (int i = 0; i < nd; ++i) u(i) = dist(gen);
    set_Displacements(e->get_Nodes(), u);
    Matrix K, K2;
    Vector f, f2;
    e->calc_Geo_Nln_Stiff(K, f);
    e->calc_Geo_Nln_Stiff(K2, f2);
    double scale = 0.0;
    for (int i = 0; i < nd; ++i)
        for (int j = 0; j < nd; ++j) scale = std::max(scale, std::fabs(K(i, j)));
    for (int i = 0; i < nd; ++i) {
        EXPECT_EQ(f(i), f2(i));
        for (int j = 0; j < nd; ++j) {
            EXPECT_EQ(K(i, j), K2(i, j));
            EXPECT_NEAR(K(i, j), K(j, i), 1e-12 * scale);
        }
    }
    const double h = 1e-6;
    Matrix Kp;
    Vector fp, fm;
    for (int j = 0; j < nd; ++j) {
        Vector up = u, um = u;
        up(j) += h;
        um(j) -= h;
        set_Displacements(e->get_Nodes(), up);
        e->calc_Geo_Nln_Stiff(Kp, fp);
        set_Displacements(e->get_Nodes(), um);
        e->calc_Geo_Nln_Stiff(Kp, fm);
        for (int i = 0; i < nd; ++i) EXPECT_NEAR((fp(i) - fm(i)) / (2 * h), K(i, j), 1e-6 * scale) << i << " " << j;
    }
    set_Displacements(e->get_Nodes(), u);
}



// Uniform T on every node, one load of factor 1: sum over the nodes of
// X_j f_i is the integral of the thermal stress E alpha T / (1 - 2 nu)
// delta_ij over the volume, and every direction sums to zero.
inline void check_Uniform(ElementBasis* e, solids_test::FactorLoad& load, double rel = 1e-10) {
    for (Node* n : e->get_Nodes()) n->set_Node_Vector(NODAL_TEMPERATURE, Vector(1, kT));
    e->add_Load_Temperature(&load);
    Vector f;
    e->calc_Load_Temperature(&load, f);
    ASSERT_EQ(static_cast<int>(f.size()), e->get_Nmb_Element_Dofs());
    const double sigma = kE * kAlpha * kT / (1.0 - 2.0 * kNu);
    EXPECT_NEAR(sigma, 2.0, 1e-14);
    const double V = e->comp_Volume_Ref();
    double moment[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, sum[3] = {0, 0, 0};
    for (size_t a = 0; a < e->get_Nodes().size(); ++a) {
        const Node* n = e->get_Nodes()[a];
        const double X[3] = {n->get_X(), n->get_Y(), n->get_Z()};
        for (int i = 0; i < 3; ++i) {
            sum[i] += f(3 * a + i);
            for (int j = 0; j < 3; ++j) moment[i][j] += X[j] * f(3 * a + i);
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sum[i], 0.0, rel * sigma);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(moment[i][j], i == j ? sigma * V : 0.0, rel * sigma) << i << j;
    }
}

}  // namespace second_test

#endif
