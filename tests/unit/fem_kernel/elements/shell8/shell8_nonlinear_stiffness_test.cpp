// The director shell in displaced states: the geometric stiffness for
// linear buckling, the nonlinear tangent stiffness and internal forces (with
// central differences of the forces, a rigid rotation and the enhanced-strain
// iteration) and the forward-difference stiffness derivatives.

#include "unit/fem_kernel/elements/shell8/Shell8State.h"

#include "support/LogCapture.h"

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

using namespace shell8_test;
using namespace shell8_state;
namespace ublas = boost::numeric::ublas;

namespace {

// A doubly curved, distorted quadrilateral and a curved triangle, numbered
// counter-clockwise seen from +z.
const std::vector<std::array<double, 3>> kQuad = {
    {0.0, 0.0, 0.0}, {1.1, 0.1, 0.12}, {1.2, 0.9, 0.35}, {-0.1, 1.0, 0.1}};
const std::vector<std::array<double, 3>> kTriangle = {{0.0, 0.0, 0.0}, {1.0, 0.1, 0.1}, {0.2, 0.9, 0.08}};

struct Kind {
    const std::vector<std::array<double, 3>>* points;
    const char* ans;
    std::vector<int> eas;
};

const Kind kKinds[] = {{&kQuad, "NONE", {0, 0, 0, 0, 0}},
                       {&kQuad, "Q", {0, 0, 0, 0, 0}},
                       {&kQuad, "Q", {4, 0, 1, 0, 0}},
                       {&kQuad, "QT", {7, 7, 9, 4, 4}},
                       {&kTriangle, "Q", {0, 0, 0, 0, 0}},
                       {&kTriangle, "NONE", {0, 0, 0, 0, 0}}};

Options options(const Kind& k, double sdc = 1.0) {
    Options o;
    o.ans = k.ans;
    o.eas = k.eas;
    o.sdc = sdc;
    return o;
}

void nonlinear(ElementShell8* e, Matrix& K, Vector& f) { e->calc_Geo_Nln_Stiff(K, f); }

}  // namespace

TEST(Shell8GeometricStiffness, ZeroUndisplacedSymmetricAndIndependentOfAnsAndEas) {
    Matrix reference;
    for (const Kind& k : {kKinds[0], kKinds[2], kKinds[3]}) {
        Model m(options(k));
        ElementShell8* e = m.element_At(*k.points);
        Matrix K;
        e->calc_Geo_Lin_Stiff_Geo(K);
        ASSERT_EQ(K.size1(), 24u);
        EXPECT_EQ(max_Abs(K), 0.0);
        set_State(e, deformed(24, 1e-2, 1e-3));
        e->calc_Geo_Lin_Stiff_Geo(K);
        EXPECT_GT(max_Abs(K), 0.0);
        EXPECT_EQ(asymmetry(K), 0.0);
        if (reference.size1() == 0)
            reference = K;
        else
            EXPECT_LE(max_Abs(K - reference), 1e-14 * max_Abs(reference)) << k.ans;
        // The 3 x 3 blocks of every node pair are multiples of the unit matrix.
        for (size_t i = 0; i < 24; i += 3)
            for (size_t j = 0; j < 24; j += 3)
                for (size_t a = 0; a < 3; ++a)
                    for (size_t b = 0; b < 3; ++b)
                        EXPECT_NEAR(K(i + a, j + b), a == b ? K(i, j) : 0.0, 1e-12 * max_Abs(K));
    }
}

// The pre-load stresses of linear buckling are those of the linear strain:
// the geometric stiffness of lambda u is lambda times that of u (so that a
// buckling factor times its reference load does not depend on the size of
// that load), on the curved quadrilateral and the triangle alike.
TEST(Shell8GeometricStiffness, LinearInTheDisplacements) {
    for (const Kind& k : {kKinds[2], kKinds[4]}) {
        Model m(options(k));
        ElementShell8* e = m.element_At(*k.points);
        const size_t nd = 6 * k.points->size();
        const Vector u = deformed(nd, 5e-2, 1e-2);
        Matrix K1, K2;
        set_State(e, u);
        e->calc_Geo_Lin_Stiff_Geo(K1);
        for (double lambda : {1e-4, 1000.0}) {
            set_State(e, Vector(lambda * u));
            e->calc_Geo_Lin_Stiff_Geo(K2);
            ASSERT_GT(max_Abs(K1), 0.0);
            EXPECT_LE(max_Abs(Matrix(K2 / lambda - K1)), 1e-12 * max_Abs(K1)) << k.ans << ", lambda " << lambda;
        }
    }
}

TEST(Shell8NonlinearStiffness, UndisplacedStateGivesTheLinearStiffnessAndNoForces) {
    for (const Kind& k : kKinds)
        for (double sdc : {1.0, 2.0}) {
            Model m(options(k, sdc));
            ElementShell8* e = m.element_At(*k.points);
            Matrix K, KL;
            Vector f;
            nonlinear(e, K, f);
            e->calc_Geo_Lin_Stiff(KL);
            EXPECT_EQ(max_Abs(f), 0.0) << k.ans;
            EXPECT_LE(max_Abs(K - KL), 1e-12 * max_Abs(KL)) << k.ans << " EAS " << k.eas[0] << " sdc " << sdc;
            EXPECT_EQ(asymmetry(K), 0.0);
        }
}

TEST(Shell8NonlinearStiffness, TangentIsTheDerivativeOfTheInternalForces) {
    for (const Kind& k : kKinds) {
        if (k.eas[0] != 0) continue;  // the enhanced parameters move between calls
        Model m(options(k));
        ElementShell8* e = m.element_At(*k.points);
        // The triangle under ANS condenses its own thickness strain: at
        // every state its parameters are driven to their root first, where
        // the condensed tangent is the derivative of the condensed forces.
        const int calls = e->get_EAS_Modes() > 0 ? 8 : 1;
        auto nonlinear = [&](ElementShell8* element, Matrix& K, Vector& f) {
            for (int call = 0; call < calls; ++call) element->calc_Geo_Nln_Stiff(K, f);
        };
        const size_t nd = 6 * e->get_Nodes().size();
        const Vector u = deformed(nd, 5e-2, 5e-3);
        set_State(e, u);
        Matrix K;
        Vector f;
        nonlinear(e, K, f);
        EXPECT_EQ(asymmetry(K), 0.0);
        Matrix D(nd, nd, 0.0);
        for (size_t i = 0; i < nd; ++i) {
            const double h = (i % 6 < 3 ? 1e-6 : 1e-7);
            Vector up = u, um = u;
            up(i) += h;
            um(i) -= h;
            Matrix Kp, Km;
            Vector fp, fm;
            set_State(e, up);
            nonlinear(e, Kp, fp);
            set_State(e, um);
            nonlinear(e, Km, fm);
            ublas::column(D, i) = (fp - fm) / (2.0 * h);
        }
        EXPECT_LE(max_Abs(D - K), 1e-6 * max_Abs(K)) << k.ans << " nodes " << nd / 6;
    }
}

TEST(Shell8NonlinearStiffness, RigidRotationLeavesNoInternalForces) {
    // 30 degrees about the axis (1, 2, 2) / 3 and a translation.
    const double n[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
    double R[3][3];
    olvex_test::rotation_Matrix(M_PI / 6, n, R);
    for (const Kind& k : kKinds) {
        Model m(options(k, 2.0));
        ElementShell8* e = m.element_At(*k.points);
        const Vector u = rigid_Motion(e->get_Nodes(), R, 0.5 * m.o.t * 2.0);
        set_State(e, u);
        Matrix K;
        Vector f;
        nonlinear(e, K, f);
        EXPECT_LE(ublas::norm_2(f), 1e-10 * max_Abs(K) * ublas::norm_2(u)) << k.ans << " EAS " << k.eas[0];
    }
}

TEST(Shell8NonlinearStiffness, EnhancedParametersConvergeAtAFixedState) {
    for (const Kind& k : {kKinds[2], kKinds[3]}) {
        Model m(options(k));
        ElementShell8* e = m.element_At(*k.points);
        set_State(e, deformed(24, 5e-2, 5e-3));
        Matrix K, K1;
        Vector f, f1;
        nonlinear(e, K, f);
        double first = 0.0, last = 0.0;
        for (double r : e->get_EAS_Data()->eas_residual) first = std::max(first, std::fabs(r));
        EXPECT_GT(first, 0.0);
        for (int call = 0; call < 8; ++call) nonlinear(e, K, f);
        for (double r : e->get_EAS_Data()->eas_residual) last = std::max(last, std::fabs(r));
        EXPECT_LE(last, 1e-12 * first) << k.eas[0];
        // Stored as used: the next call repeats the results.
        EXPECT_EQ(e->get_EAS_Data()->alpha, e->get_EAS_Data()->alpha_stored);
        nonlinear(e, K1, f1);
        EXPECT_LE(max_Abs(K1 - K), 1e-12 * max_Abs(K));
        EXPECT_LE(max_Abs(f1 - f), 1e-10 * max_Abs(f));
    }
}

// ---------------------------------------------------------------- derivatives

TEST(Shell8StiffnessDerivatives, ForwardDifferencesAgreeWithTheTangentAndCentralDifferences) {
    const Kind k = kKinds[2];  // enhanced strains in the property: switched off here
    Model m(options(k));
    ElementShell8* e = m.element_At(*k.points);
    Model plain(options(kKinds[1]));  // the same element without enhanced strains
    ElementShell8* ep = plain.element_At(*k.points);

    // At u = 0 every column comes from a step relative to the element size.
    {
        Matrix K, G, T;
        Vector u, g;
        e->comp_Nln_Stiff_Displ_Derivs(K, u, G, g, T, 1e-6);
        EXPECT_LE(max_Abs(T - K), 1e-4 * max_Abs(K));
        EXPECT_EQ(max_Abs(G), 0.0);
        EXPECT_EQ(max_Abs(g), 0.0);
    }
    const Vector u0 = deformed(24, 5e-2, 5e-3, 7);  // every seventh value 0
    set_State(e, u0);
    set_State(ep, u0);
    Matrix Kc;
    Vector fc;
    e->calc_Geo_Nln_Stiff(Kc, fc);
    e->calc_Geo_Nln_Stiff(Kc, fc);
    const auto alpha = e->get_EAS_Data()->alpha;
    double alpha_size = 0.0;
    for (double a : alpha) alpha_size = std::max(alpha_size, std::fabs(a));
    ASSERT_GT(alpha_size, 0.0);

    Matrix K, G, T;
    Vector u, g(3, 7.0);
    e->comp_Nln_Stiff_Displ_Derivs(K, u, G, g, T, 1e-6);
    Matrix Kp;
    Vector fp;
    ep->calc_Geo_Nln_Stiff(Kp, fp);
    EXPECT_LE(max_Abs(K - Kp), 1e-12 * max_Abs(Kp));
    EXPECT_EQ(max_Abs(u - u0), 0.0);
    EXPECT_LE(max_Abs(T - K), 1e-4 * max_Abs(K));
    EXPECT_EQ(asymmetry(G), 0.0);
    ASSERT_EQ(g.size(), 24u);
    // g_i = u^T (dK / du_i) u by central differences.
    const double h = 1e-6;
    Vector gc(24);
    for (size_t i = 0; i < 24; ++i) {
        Vector up = u0, um = u0;
        up(i) += h;
        um(i) -= h;
        Matrix Kpl, Kmi;
        Vector f1;
        set_State(ep, up);
        ep->calc_Geo_Nln_Stiff(Kpl, f1);
        set_State(ep, um);
        ep->calc_Geo_Nln_Stiff(Kmi, f1);
        const Vector Ku = ublas::prod((Kpl - Kmi) / (2.0 * h), u0);
        gc(i) = ublas::inner_prod(u0, Ku);
    }
    EXPECT_LE(max_Abs(g - gc), 1e-4 * max_Abs(gc));
    // The property's counts and the element's parameters are as before.
    EXPECT_EQ(m.property->get_EAS(), k.eas);
    EXPECT_EQ(e->get_EAS_Data()->alpha, alpha);
}

TEST(Shell8NonlinearStiffness, EnhancedCountsWithoutEnhancedDataEndTheRun) {
    // Counts given to the property after the element was built without them.
    OLVEX_EXPECT_FATAL(
        ([] {
            Model m;
            ElementShell8* e = m.element_At(kQuad);
            m.property->set_EAS({4, 0, 1, 0, 0});
            Matrix K;
            Vector f;
            e->calc_Geo_Nln_Stiff(K, f);
        })(),
        "s8_nlnstiffmass:Missing data");
}

// The enhanced-strain state is made by the first nonlinear call. Whatever
// the element did before (linear stiffness, mass, stresses, the geometric
// stiffness, the derivatives that switch the modes off), its nonlinear
// forces and tangent are those of an element whose first call is
// nonlinear, bit for bit, at the first call and once the parameters have
// converged; and in a uniform stretch they are its closed form at both: a flat
// element, u = eps x, v = w = 0, director differences 0. Green's strain
// E_xx = eps + eps^2 / 2, every other component 0 (the director
// differences hold the thickness; the enhanced modes have no share in a
// uniform state), so S_xx = (lambda + 2 mu) E_xx = E (1 - nu) / ((1 + nu)
// (1 - 2 nu)) E_xx, the first Piola stress P = (1 + eps) S_xx, and the
// nodes 2 and 3 at x = 2 take t A P d(N2 + N3)/dx: P t for the 2 x 1
// rectangle (N2 + N3 = x / 2, A = 2), P t / 2 for the triangle (0, 0),
// (2, 0), (2, 1) (N2 + N3 = x / 2, A = 1). Undisplaced, the first call's
// tangent is the linear stiffness and its forces are zero.
TEST(Shell8NonlinearStiffness, LinearUseBeforeTheFirstNonlinearCallChangesNothing) {
    const std::vector<std::array<double, 3>> rectangle = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    const std::vector<std::array<double, 3>> triangle = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    struct Case {
        const char* name;
        const std::vector<std::array<double, 3>>* points;
        const char* ans;
        std::vector<int> eas;
        double edge_share;  // t A d(N2 + N3)/dx / t
    };
    const Case cases[] = {{"quadrilateral Q, EAS 4 0 1 0 0", &rectangle, "Q", {4, 0, 1, 0, 0}, 1.0},
                          {"quadrilateral QT, EAS 7 7 9 4 4", &rectangle, "QT", {7, 7, 9, 4, 4}, 1.0},
                          {"triangle Q, its own thickness modes", &triangle, "Q", {0, 0, 0, 0, 0}, 0.5}};
    using Use = void (*)(ElementShell8*);
    struct Before {
        const char* name;
        Use use;
    };
    const Before befores[] = {
        {"nothing", [](ElementShell8*) {}},
        {"linear stiffness",
         [](ElementShell8* e) {
             Matrix K;
             e->calc_Geo_Lin_Stiff(K);
         }},
        {"linear stiffness and mass",
         [](ElementShell8* e) {
             Matrix K, M;
             e->calc_Geo_Lin_Stiff_Mass(K, M, 0);
         }},
        {"linear stresses",
         [](ElementShell8* e) {
             Matrix S;
             std::vector<int> codes;
             e->comp_Stress(S, codes, ElementBasis::StressStrain::Linear);
         }},
        {"geometric stiffness",
         [](ElementShell8* e) {
             Matrix K;
             e->calc_Geo_Lin_Stiff_Geo(K);
         }},
        {"stiffness derivatives",
         [](ElementShell8* e) {
             Matrix K, G, T;
             Vector u, g;
             e->comp_Nln_Stiff_Displ_Derivs(K, u, G, g, T, 1e-6);
         }},
    };
    const double eps = 0.02, E = 1.2e7, nu = 0.3, t = 0.1;
    const double P = (1.0 + eps) * E * (1.0 - nu) / ((1.0 + nu) * (1.0 - 2.0 * nu)) * (eps + eps * eps / 2.0);
    for (const Case& c : cases) {
        Options o;
        o.ans = c.ans;
        o.eas = c.eas;
        o.E = E;
        o.nu = nu;
        o.t = t;
        const size_t nd = 6 * c.points->size();
        Vector stretch(nd, 0.0);
        for (size_t k = 0; k < c.points->size(); ++k) stretch(6 * k) = eps * (*c.points)[k][0];
        const Vector general = deformed(nd, 5e-2, 5e-3), undisplaced(nd, 0.0);
        for (const Vector* u : std::vector<const Vector*>{&stretch, &general, &undisplaced}) {
            const char* state = u == &stretch ? "stretch" : u == &general ? "general state" : "undisplaced";
            Matrix K_first[2];
            Vector f_first[2];
            for (const Before& before : befores) {
                Model m(o);
                ElementShell8* e = m.element_At(*c.points);
                ASSERT_GT(e->get_EAS_Modes(), 0) << c.name;
                set_State(e, *u);
                before.use(e);
                Matrix K[2];
                Vector f[2];
                for (int call = 0; call < 8; ++call) e->calc_Geo_Nln_Stiff(K[call > 0], f[call > 0]);
                if (u == &undisplaced) {
                    // The tangent of the reference state, with the state's
                    // parameters at zero, is the linear stiffness.
                    Matrix KL;
                    e->calc_Geo_Lin_Stiff(KL);
                    EXPECT_LE(max_Abs(K[0] - KL), 1e-12 * max_Abs(KL)) << c.name << ", before: " << before.name;
                    EXPECT_EQ(max_Abs(f[0]), 0.0) << c.name << ", before: " << before.name;
                }
                for (int i = 0; i < 2; ++i) {
                    if (u == &stretch) {
                        EXPECT_NEAR(f[i](6) + f[i](12), c.edge_share * P * t, 1e-9 * P * t)
                            << c.name << ", call " << (i == 0 ? 1 : 8) << ", before: " << before.name;
                    }
                    if (K_first[i].size1() == 0) {
                        K_first[i] = K[i];
                        f_first[i] = f[i];
                        continue;
                    }
                    const char* when = i == 0 ? "first call" : "eighth call";
                    EXPECT_EQ(max_Abs(K[i] - K_first[i]), 0.0)
                        << c.name << ", " << state << ", " << when << ", before: " << before.name;
                    EXPECT_EQ(max_Abs(f[i] - f_first[i]), 0.0)
                        << c.name << ", " << state << ", " << when << ", before: " << before.name;
                }
            }
        }
    }
}

// The stiffness keeps its work arrays from call to call on a thread, sized and
// zeroed on each use: what an element gets must not depend on the elements
// computed before it. Every kind computes its matrices alone on a thread of
// its own (fresh work arrays), and a twin of it (the same element and state in
// a model of its own) computes them on this thread, each call between calls of
// every other kind (other node counts, enhanced-strain sets and condensed
// modes; the order of the kinds reversed from call to call): linear stiffness and mass,
// linear stresses, the geometric stiffness and two tangents with their forces
// at a displaced state (the second call updates the enhanced parameters from
// the first). Both must give the same bits.
TEST(Shell8NonlinearStiffness, MatricesDoNotDependOnTheElementsComputedBefore) {
    struct Results {
        std::vector<Matrix> matrices;
        std::vector<Vector> vectors;
    };
    using Call = void (*)(ElementShell8*, Results&);
    const Call tangent = [](ElementShell8* e, Results& r) {
        Matrix K;
        Vector f;
        e->calc_Geo_Nln_Stiff(K, f);
        r.matrices.push_back(K);
        r.vectors.push_back(f);
    };
    const Call calls[] = {
        [](ElementShell8* e, Results& r) {
            Matrix K, M;
            e->calc_Geo_Lin_Stiff_Mass(K, M, 0);
            r.matrices.push_back(K);
            r.matrices.push_back(M);
        },
        [](ElementShell8* e, Results& r) {
            Matrix S;
            std::vector<int> codes;
            e->comp_Stress(S, codes, ElementBasis::StressStrain::Linear);
            r.matrices.push_back(S);
        },
        [](ElementShell8* e, Results& r) {
            Matrix K;
            e->calc_Geo_Lin_Stiff_Geo(K);
            r.matrices.push_back(K);
        },
        tangent,
        tangent,
    };
    const size_t kinds = std::size(kKinds);
    std::vector<std::unique_ptr<Model>> alone, twins;
    std::vector<ElementShell8*> alone_Elements, twin_Elements;
    for (const Kind& k : kKinds)
        for (auto* list : {&alone, &twins}) {
            list->emplace_back(new Model(options(k)));
            ElementShell8* e = list->back()->element_At(*k.points);
            set_State(e, deformed(6 * e->get_Nodes().size(), 5e-2, 5e-3));
            (list == &alone ? alone_Elements : twin_Elements).push_back(e);
        }
    std::vector<Results> expected(kinds), got(kinds);
    for (size_t i = 0; i < kinds; ++i) {
        std::thread own([&, i] {
            for (Call call : calls) call(alone_Elements[i], expected[i]);
        });
        own.join();
    }
    for (size_t c = 0; c < std::size(calls); ++c)
        for (size_t j = 0; j < kinds; ++j) {
            const size_t i = c % 2 == 0 ? j : kinds - 1 - j;
            calls[c](twin_Elements[i], got[i]);
        }
    auto same_Bits = [](const double* a, const double* b, size_t n) {
        return std::memcmp(a, b, n * sizeof(double)) == 0;
    };
    for (size_t i = 0; i < kinds; ++i) {
        const Kind& k = kKinds[i];
        const std::string name = std::string(k.points == &kQuad ? "quadrilateral " : "triangle ") + k.ans + ", EAS " +
                                 std::to_string(k.eas[0]) + " " + std::to_string(k.eas[1]) + " " +
                                 std::to_string(k.eas[2]);
        ASSERT_EQ(got[i].matrices.size(), expected[i].matrices.size()) << name;
        for (size_t m = 0; m < got[i].matrices.size(); ++m) {
            const Matrix &a = got[i].matrices[m], &b = expected[i].matrices[m];
            ASSERT_TRUE(a.size1() == b.size1() && a.size2() == b.size2()) << name << ", matrix " << m;
            EXPECT_TRUE(same_Bits(&a.data()[0], &b.data()[0], a.size1() * a.size2())) << name << ", matrix " << m;
        }
        for (size_t v = 0; v < got[i].vectors.size(); ++v) {
            const Vector &a = got[i].vectors[v], &b = expected[i].vectors[v];
            ASSERT_EQ(a.size(), b.size()) << name << ", forces " << v;
            EXPECT_TRUE(same_Bits(&a.data()[0], &b.data()[0], a.size())) << name << ", forces " << v;
        }
    }
}
