// The flattening compensation run by the program: compensated pattern sizes
// against closed forms, a developable strip unrolled without strain, the
// pattern fibres in the restart file and the log of the iterations.

#include "support/LogCapture.h"
#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"
#include "unit/control/cutting_pattern/CompensationModels.h"
#include "unit/control/formfinding/FormfindingModels.h"

#include "control/Part.h"
#include "control/analysis/cutting_pattern/AnalysisCuttingPattern.h"
#include "fem_kernel/elements/membrane1/ElementMembrane1.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "input/InputControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

using namespace compensation_test;
using namespace ff_test;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

// Arranged places: coordinates of the GiD mesh (the form) plus "Displacement".
std::map<int, Point> arranged(const RunResult& r) {
    const auto steps = displacement_Steps(r.file("out.post.res"));
    std::map<int, Point> form;
    static const std::regex line(R"(^\s*(\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s*$)");
    std::istringstream in(r.file("out.post.msh"));
    bool coordinates = false;
    for (std::string l; std::getline(in, l);) {
        if (l.find("Coordinates") != std::string::npos) coordinates = !coordinates && l.find("End") == std::string::npos;
        std::smatch m;
        if (coordinates && std::regex_match(l, m, line))
            form[std::stoi(m[1])] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    }
    std::map<int, Point> out;
    if (steps.empty()) return out;
    for (const auto& entry : steps.front()) {
        const Point& x = form[entry.first];
        out[entry.first] = {x[0] + entry.second[0], x[1] + entry.second[1], x[2] + entry.second[2]};
    }
    return out;
}

double distance(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

bool has(const RunResult& r, const std::string& text) {
    for (const std::string& m : r.log_messages())
        if (m == text) return true;
    return false;
}

int count_Rows(const RunResult& r) {
    static const std::regex row(R"(^\s+\d+\s+\|.*)");
    int n = 0;
    for (const std::string& m : r.log_messages()) n += std::regex_match(m, row) ? 1 : 0;
    return n;
}

double logged(const RunResult& r, const std::string& label) {
    const size_t at = r.out_log.find(label);
    if (at == std::string::npos) return NAN;
    return std::stod(r.out_log.substr(at + label.size()));
}

// Pattern stretches (l1, l2) of a flat pattern stretched onto a flat form by
// F = diag(1/l1, 1/l2), Green-Lagrange strain on the pattern, plane-stress
// St. Venant-Kirchhoff stress S, Cauchy stress (1/J) F S F^T = diag(s1, s2).
std::array<double, 2> pattern_Stretches(double s1, double s2, double E, double nu) {
    double l[2] = {1.0, 1.0};
    auto residual = [&](const double* x, double* f) {
        const double e1 = 0.5 * (1.0 / (x[0] * x[0]) - 1.0), e2 = 0.5 * (1.0 / (x[1] * x[1]) - 1.0);
        const double c = E / (1.0 - nu * nu);
        const double S1 = c * (e1 + nu * e2), S2 = c * (e2 + nu * e1);
        f[0] = x[1] / x[0] * S1 - s1;
        f[1] = x[0] / x[1] * S2 - s2;
    };
    for (int it = 0; it < 50; ++it) {
        double f[2], J[2][2];
        residual(l, f);
        for (int k = 0; k < 2; ++k) {
            double lp[2] = {l[0], l[1]}, fp[2];
            lp[k] += 1e-9;
            residual(lp, fp);
            for (int i = 0; i < 2; ++i) J[i][k] = (fp[i] - f[i]) / 1e-9;
        }
        const double det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
        l[0] -= (J[1][1] * f[0] - J[0][1] * f[1]) / det;
        l[1] -= (-J[1][0] * f[0] + J[0][0] * f[1]) / det;
    }
    return {l[0], l[1]};
}

}  // namespace

TEST(FlatteningCompensation, PrestressedFlatSquareShrinksByTheClosedForm) {
    // Unit square of 4 x 4 quads in z = 0: the pattern is the form scaled by
    // l1 along x and l2 along y; equal prestress gives l^2 = 1/(1 + 2 s (1 - nu)/E).
    struct Case {
        double sig11;
        int relaxation;
    };
    for (const Case c : {Case{1.0, 0}, Case{1.0, 1}, Case{2.0, 0}}) {
        SCOPED_TRACE("SIG11 " + std::to_string(c.sig11) + " RELAXATION " + std::to_string(c.relaxation));
        std::map<int, Point> nodes;
        std::vector<Quad> quads;
        grid(4, 4, [](int i, int j) { return Point{0.25 * i, 0.25 * j, 0.0}; }, nodes, quads);
        Settings s;
        s.sig11 = c.sig11;
        s.relaxation = c.relaxation;
        const RunResult r = run_olvex_on(model(nodes, quads, s));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const auto l = pattern_Stretches(c.sig11, 1.0, 1000.0, 0.3);
        if (c.sig11 == 1.0) {
            EXPECT_NEAR(l[0], std::sqrt(1.0 / (1.0 + 2.0 * 0.7 / 1000.0)), 1e-12);
            EXPECT_TRUE(has(r, "Total Area_3D            :  1.000000"));
            EXPECT_TRUE(has(r, "Total Area_2D            :  0.998602"));
        } else {
            EXPECT_NEAR(l[0], 0.998307, 1e-6);
            EXPECT_NEAR(l[1], 0.999598, 1e-6);
        }
        EXPECT_NEAR(logged(r, "Total Area_2D            :  "), l[0] * l[1], 1e-6);
        EXPECT_EQ(has(r, "RELAXATION OF THE INITIAL FLATTENING"), c.relaxation == 1);
        EXPECT_EQ(has(r, "  Iter |       ||dU||       |       ||RHS||       "), c.relaxation == 1);
        // Every edge: along x on the form (ids differ by 1) l1, along y l2.
        const auto x = arranged(r);
        ASSERT_EQ(x.size(), 25u);
        int checked = 0;
        for (const Quad& q : quads)
            for (int k = 0; k < 4; ++k) {
                const int a = q.nodes[k], b = q.nodes[(k + 1) % 4];
                const double ratio = distance(x.at(a), x.at(b)) / distance(nodes.at(a), nodes.at(b));
                EXPECT_NEAR(ratio, std::abs(a - b) == 1 ? l[0] : l[1], 1e-6) << a << "-" << b;
                ++checked;
            }
        EXPECT_EQ(checked, 64);
        // Fibres of the pattern in the restart file: fibre 1 along the form's
        // first local axis B x n = x, fibre 2 = fibre 1 x e_z = -y, both
        // turned with the pattern: BC_CONFIGURATION 1 turns the line from
        // node 1 (0, 0) to node 25 (1, 1) onto +x, by -45 degrees; the
        // arrangement's principal-axes turn keeps a square as it is and
        // turns the rectangle of SIG11 = 2 back onto its sides (0 degrees).
        // The last property of the restart text is the pattern's copy (the
        // original keeps the input's fibres x and y).
        const std::string restart = r.file("CutPat_restart_file_0.dat");
        static const std::regex fib(R"(FIB([12])_X = (\S+) FIB[12]_Y = (\S+) FIB[12]_Z = (\S+))");
        std::map<int, Point> fibres;
        int found = 0;
        for (std::sregex_iterator it(restart.begin(), restart.end(), fib), end; it != end; ++it, ++found)
            fibres[std::stoi((*it)[1])] = {std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])};
        ASSERT_EQ(found, 4) << restart;
        const double turn = c.sig11 == 1.0 ? -std::acos(-1.0) / 4.0 : 0.0;
        const double co = std::cos(turn), si = std::sin(turn);
        const Point expected[2] = {{co, si, 0}, {si, -co, 0}};
        for (int k = 0; k < 2; ++k)
            for (int d = 0; d < 3; ++d) EXPECT_NEAR(fibres[k + 1][d], expected[k][d], 1e-6) << k << " " << d;
    }
}

TEST(FlatteningCompensation, CylinderStripUnrollsWithoutStrain) {
    // Axis y, radius 1, arc from -45 to +45 degrees in 8 segments, length 1,
    // no prestress: planar rectangles, the unrolled strip keeps every length.
    const double pi = std::acos(-1.0);
    std::map<int, Point> nodes;
    std::vector<Quad> quads;
    grid(8, 1, [pi](int i, int j) {
        const double t = -pi / 4 + i * pi / 16;
        return Point{std::sin(t), double(j), std::cos(t)};
    }, nodes, quads);
    Settings s;
    s.sig11 = s.sig22 = 0.0;
    s.accuracy = 1e-12;
    s.bc = 3;
    const RunResult r = run_olvex_on(model(nodes, quads, s));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_TRUE(has(r, "Total Area_2D            :  1.568274"));
    EXPECT_NEAR(logged(r, "Total Area_2D            :  "), 16.0 * std::sin(pi / 32.0), 1e-6);
    const auto x = arranged(r);
    ASSERT_EQ(x.size(), 18u);
    for (const Quad& q : quads)
        for (int k = 0; k < 4; ++k) {
            const int a = q.nodes[k], b = q.nodes[(k + 1) % 4];
            EXPECT_NEAR(distance(x.at(a), x.at(b)), distance(nodes.at(a), nodes.at(b)), 1e-8) << a << "-" << b;
        }
}

TEST(FlatteningCompensation, SphericalCapKeepsItsArea) {
    // Cap of radius 4 over [-1, 1]^2, 8 x 8 quads: without prestress the
    // free flattening keeps the area to first order; with SIG 1, E 100,
    // nu 0.3 the area shrinks by 1 + 2 s (1 - nu) / E = 1.014.
    struct Case {
        double sig, E, ratio;
    };
    for (const Case c : {Case{0.0, 1000.0, 1.0}, Case{1.0, 100.0, 1.0 / 1.014}}) {
        std::map<int, Point> nodes;
        std::vector<Quad> quads;
        grid(8, 8, [](int i, int j) {
            const double x = -1.0 + 0.25 * i, y = -1.0 + 0.25 * j;
            return Point{x, y, std::sqrt(16.0 - x * x - y * y)};
        }, nodes, quads);
        Settings s;
        s.sig11 = s.sig22 = c.sig;
        s.E = c.E;
        s.accuracy = 1e-9;
        const RunResult r = run_olvex_on(model(nodes, quads, s));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const double ratio = logged(r, "Total Area_2D            :  ") / logged(r, "Total Area_3D            :  ");
        EXPECT_NEAR(ratio, c.ratio, 2e-3) << c.sig;
        EXPECT_LT(logged(r, "2D-Configuration:             Area_2D= ") /
                      logged(r, "3D-Configuration:             Area_3D= "),
                  0.985);
    }
}

TEST(FlatteningCompensation, LogsOfTheIterations) {
    std::map<int, Point> nodes;
    std::vector<Quad> quads;
    grid(4, 4, [](int i, int j) { return Point{0.25 * i, 0.25 * j, 0.0}; }, nodes, quads);
    // No iteration with an accuracy bound of 1.0, nor with a limit of 0 or less.
    struct NoIteration {
        double accuracy;
        int max_iter;
    };
    for (const NoIteration c : {NoIteration{1.0, 20}, NoIteration{1e-10, 0}, NoIteration{1e-10, -1}}) {
        SCOPED_TRACE(std::to_string(c.accuracy) + ", " + std::to_string(c.max_iter));
        Settings s;
        s.accuracy = c.accuracy;
        s.max_iter = c.max_iter;
        const RunResult r = run_olvex_on(model(nodes, quads, s));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        for (const char* line : {"COMPUTATION OF THE OPTIMIZED PATTERNING",
                                 "Iteration terminated. ---------------------------------------------",
                                 "Iteration Steps          :  0", "Part 1 : Area_2D = 0.000000"})
            EXPECT_TRUE(has(r, line)) << line;
        EXPECT_FALSE(has(r, "RELAXATION OF THE INITIAL FLATTENING"));
        EXPECT_EQ(count_Rows(r), 0);
        EXPECT_TRUE(r.has_file("CutPat_restart_file_0.dat"));
    }
    {
        // One iteration allowed: one row, "sucessful" and the warning; the
        // patterning stopped short of the accuracy then ends the run, after
        // the summary, the patterns and the restart data are written.
        Settings s;
        s.max_iter = 1;
        const RunResult r = run_olvex_on(model(nodes, quads, s));
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        EXPECT_EQ(count_Rows(r), 1);
        EXPECT_TRUE(has(r, "Iteration sucessful. ----------------------------------------------"));
        EXPECT_NE(r.out_err.find("Warning in AnalysisCuttingPattern::comp_OptimizedFlattening: accuracy not reached "
                                 "after 1 iterations"),
                  std::string::npos);
        EXPECT_TRUE(has(r, "Iteration Steps          :  1"));
        // The part areas add up to the total (one part).
        EXPECT_DOUBLE_EQ(logged(r, "Part 1 : Area_2D = "), logged(r, "Total Area_2D            :  "));
        const auto errors = r.err_messages();
        ASSERT_GE(errors.size(), 3u) << r.out_err;
        EXPECT_EQ(errors[errors.size() - 3], "Error in AnalysisCuttingPattern::solve_Yourself:");
        EXPECT_TRUE(std::regex_match(
            errors[errors.size() - 2],
            std::regex(R"(Analysis 1: the optimized patterning did not converge to EQUILIBRIUM_ACCURACY = 1e-10 )"
                       R"(within MAX_ITER_EQUILIBRIUM = 1 iterations: \|\|dU\|\| = \S+ and \|\|RHS\|\| = \S+ in )"
                       R"(iteration 1 \(the accuracy bounds \|\|dU\|\|\)\.)")))
            << errors[errors.size() - 2];
        EXPECT_EQ(errors.back(), "The patterns reached are written, and the restart data. Exit!");
        EXPECT_TRUE(r.has_file("CutPat_restart_file_0.dat"));
        EXPECT_EQ(displacement_Steps(r.file("out.post.res")).size(), 1u);
    }
}

// ---------------------------------------------------------------- a curved, prestressed strip

namespace {

// Cylinder strip of radius 1.1 about the y axis, the arc from `from` degrees
// over 80 degrees about +z in 6 planar facets, 0.8 long in 3; hoop prestress
// 1.2 (SIG11: B = y gives the hoop as first local axis), axial 2.5, E 300,
// nu 0.25, support type 4.
std::string cylinder_Strip(double from, int relaxation, std::map<int, Point>& nodes, std::vector<Quad>& quads) {
    const double pi = std::acos(-1.0);
    grid(6, 3, [&](int i, int j) {
        const double t = (from + 80.0 * i / 6.0) * pi / 180.0;
        return Point{1.1 * std::sin(t), 0.8 * j / 3.0, 1.1 * std::cos(t)};
    }, nodes, quads);
    Settings s;
    s.sig11 = 1.2;
    s.sig22 = 2.5;
    s.E = 300.0;
    s.nu = 0.25;
    s.relaxation = relaxation;
    s.max_iter = 60;
    s.bc = 4;
    return model(nodes, quads, s);
}

}  // namespace

TEST(FlatteningCompensation, PrestressedCylinderStripMeetsTheScaledDevelopment) {
    // The facets develop isometrically into a 6 c x 0.8 rectangle (c the
    // chord of 80/6 degrees); the pattern is that scaled by the prestress
    // stretches: Area_2D = 6 c 0.8 l1 l2 = 1.214743, with or without the
    // relaxation first.
    const double pi = std::acos(-1.0);
    const double chord = 2.0 * 1.1 * std::sin(80.0 / 12.0 * pi / 180.0);
    const auto l = pattern_Stretches(1.2, 2.5, 300.0, 0.25);
    const double area = 6.0 * chord * 0.8 * l[0] * l[1];
    EXPECT_NEAR(area, 1.214743, 1e-6);
    for (int relaxation : {0, 1}) {
        SCOPED_TRACE("RELAXATION " + std::to_string(relaxation));
        std::map<int, Point> nodes;
        std::vector<Quad> quads;
        const RunResult r = run_olvex_on(cylinder_Strip(-40.0, relaxation, nodes, quads));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err.find("accuracy not reached"), std::string::npos) << r.out_err;
        EXPECT_NEAR(logged(r, "Total Area_3D            :  "), 6.0 * chord * 0.8, 1e-6);
        EXPECT_NEAR(logged(r, "Total Area_2D            :  "), area, 1e-6);
        // Every hoop edge is the chord times l1, every axial edge 0.8 / 3 times l2.
        const auto x = arranged(r);
        ASSERT_EQ(x.size(), 28u);
        for (const Quad& q : quads)
            for (int k = 0; k < 4; ++k) {
                const int a = q.nodes[k], b = q.nodes[(k + 1) % 4];
                const bool hoop = std::abs(a - b) == 1;
                EXPECT_NEAR(distance(x.at(a), x.at(b)), hoop ? chord * l[0] : 0.8 / 3.0 * l[1], 1e-6) << a << "-" << b;
            }
    }
}

TEST(FlatteningCompensation, DivergingCompensationEndsTheRunWithoutAPattern) {
    // The same strip from 0 to 80 degrees: its plane projection shrinks the
    // last facet to a sixth of its width, and the optimized patterning from
    // there runs away (||RHS|| from 9.3e2 beyond 1e4 times that).
    std::map<int, Point> nodes;
    std::vector<Quad> quads;
    const RunResult r = run_olvex_on(cylinder_Strip(0.0, 0, nodes, quads));
    EXPECT_EQ(r.exit_status, 255);
    const auto messages = r.err_messages();
    ASSERT_GE(messages.size(), 4u) << r.out_err;
    EXPECT_EQ(messages[0], "Error in AnalysisCuttingPattern::comp_OptimizedFlattening!");
    EXPECT_EQ(messages[1], "In Part with ID 1");
    EXPECT_TRUE(std::regex_match(messages[2], std::regex(R"(The optimized patterning diverges: \|\|RHS\|\| = (\S+) in )"
                                                         R"(iteration \d+, from 9\.345\d+e\+02 in iteration 1; no )"
                                                         R"(pattern is written\.)")))
        << messages[2];
    EXPECT_EQ(messages[3], "Exit!!");
    EXPECT_FALSE(r.has_file("CutPat_restart_file_0.dat"));
    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    EXPECT_TRUE(res.all().empty()) << r.file("out.post.res");
    EXPECT_FALSE(has(r, "AnalysisCuttingPattern: Flattening and Compensation finished!"));
}

// ---------------------------------------------------------------- folded and unfinished patterns

namespace {

// Cylinder strip about the y axis: radius r, the arc from `from` to `to`
// degrees about +z in nx planar facets, `length` long in ny; TOTAL membrane
// of thickness 1 with A = x, B = y (the hoop is the first local axis, SIG11).
// `reversed` lists every quad's nodes the other way round, so that the
// element normals point into the cylinder, against A x B on the crown.
struct Strip {
    double r, from, to, length;
    int nx, ny;
    bool reversed = false;
};

std::string strip_Model(const Strip& g, const Settings& s, std::vector<Quad>& quads) {
    const double pi = std::acos(-1.0);
    std::map<int, Point> nodes;
    grid(g.nx, g.ny, [&](int i, int j) {
        const double t = (g.from + (g.to - g.from) * i / g.nx) * (pi / 180.0);
        return Point{g.r * std::sin(t), g.length * j / g.ny, g.r * std::cos(t)};
    }, nodes, quads);
    if (g.reversed)
        for (Quad& q : quads) std::swap(q.nodes[1], q.nodes[3]);
    return model(nodes, quads, s);
}

// Settings of the strips: SIG11 3.0, SIG22 1.5, E 500, nu 0.3, relaxation
// first, 60 iterations to 1e-10.
Settings strip_Settings(int bc) {
    Settings s;
    s.sig11 = 3.0;
    s.sig22 = 1.5;
    s.E = 500.0;
    s.nu = 0.3;
    s.relaxation = 1;
    s.max_iter = 60;
    s.accuracy = 1e-10;
    s.bc = bc;
    return s;
}

// z component of g1 x g2 of the bilinear quad on the written places at the
// Gauss points (+-1/sqrt 3)^2, with the quad's node order.
std::array<double, 4> gauss_Orientations(const std::map<int, Point>& x, const Quad& q) {
    const double a = 1.0 / std::sqrt(3.0);
    const double points[4][2] = {{-a, -a}, {a, -a}, {a, a}, {-a, a}};
    const double corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::array<double, 4> out{};
    for (int p = 0; p < 4; ++p) {
        double g1[2] = {0, 0}, g2[2] = {0, 0};
        for (int k = 0; k < 4; ++k) {
            const Point& at = x.at(q.nodes[k]);
            const double dxi = 0.25 * corner[k][0] * (1 + corner[k][1] * points[p][1]);
            const double deta = 0.25 * corner[k][1] * (1 + corner[k][0] * points[p][0]);
            for (int c = 0; c < 2; ++c) {
                g1[c] += dxi * at[c];
                g2[c] += deta * at[c];
            }
        }
        out[p] = g1[0] * g2[1] - g1[1] * g2[0];
    }
    return out;
}

}  // namespace

TEST(FlatteningCompensation, SoundStripsEndWithTheClosedFormWhateverTheirOrientation) {
    // The strip over -50 to 50 degrees: its 8 planar facets develop
    // isometrically into a rectangle of 8 chords c = 2 R sin(100/16 degrees)
    // by 1.5; the pattern is that rectangle scaled by the prestress stretches
    // l1, l2 of a pattern that, stretched onto the form, carries SIG11 and
    // SIG22: Area_2D = 8 c 1.5 l1 l2 = 5.192974. Listed with its nodes the
    // other way round, A x B points against the element normals: every facet
    // of that pattern is negative in z = 0, and it is just as sound.
    const double pi = std::acos(-1.0);
    const double chord = 2.0 * 2.0 * std::sin(100.0 / 16.0 * pi / 180.0);
    const auto l = pattern_Stretches(3.0, 1.5, 500.0, 0.3);
    const double area = 8.0 * chord * 1.5 * l[0] * l[1];
    EXPECT_NEAR(area, 5.192974, 1e-6);
    for (bool reversed : {false, true})
        for (int bc : {1, 4}) {
            SCOPED_TRACE(std::string(reversed ? "reversed" : "as meshed") + ", TYPE " + std::to_string(bc));
            std::vector<Quad> quads;
            const RunResult r = run_olvex_on(strip_Model({2.0, -50.0, 50.0, 1.5, 8, 4, reversed}, strip_Settings(bc), quads));
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            EXPECT_NEAR(logged(r, "Total Area_2D            :  "), area, 1e-6 * area);
            const auto x = arranged(r);
            for (const Quad& q : quads)
                for (double o : gauss_Orientations(x, q)) EXPECT_EQ(o < 0.0, reversed) << q.id;
        }
    // The settings without compensation: no iteration, the plane projection
    // of the strip, and the run ends with 0.
    for (const auto& c : {std::make_pair(1.0, 60), std::make_pair(1e-10, 0)}) {
        Settings s = strip_Settings(1);
        s.accuracy = c.first;
        s.max_iter = c.second;
        std::vector<Quad> quads;
        const RunResult r = run_olvex_on(strip_Model({2.0, -50.0, 50.0, 1.5, 8, 4}, s, quads));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_TRUE(has(r, "Iteration terminated. ---------------------------------------------"));
        EXPECT_EQ(count_Rows(r), 0);
    }
}

TEST(FlatteningCompensation, AFoldedPatternEndsTheRunNamingItsTurnedFacets) {
    // The strip over -20 to 80 degrees converges, but the pattern it reaches
    // is folded: some facets lie turned over the others (Total Area_2D 5.348,
    // above the 5.192974 of any sound development of this strip). The run
    // ends with 255 naming exactly the facets whose orientation in the
    // written pattern is against the one most of its area has; the patterns
    // and the restart data stay written.
    for (int bc : {1, 4}) {
        SCOPED_TRACE("TYPE " + std::to_string(bc));
        std::vector<Quad> quads;
        const RunResult r = run_olvex_on(strip_Model({2.0, -20.0, 80.0, 1.5, 8, 4}, strip_Settings(bc), quads));
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        EXPECT_GT(logged(r, "Total Area_2D            :  "), 5.3);
        EXPECT_TRUE(r.has_file("CutPat_restart_file_0.dat"));
        const auto x = arranged(r);
        ASSERT_EQ(x.size(), 45u);
        // The pattern's own orientation and the facets against it, from the
        // written places.
        double signed_area = 0.0;
        for (const Quad& q : quads)
            for (double o : gauss_Orientations(x, q)) signed_area += o;
        std::string turned;
        int n_turned = 0;
        for (const Quad& q : quads) {
            bool against = false;
            for (double o : gauss_Orientations(x, q)) against = against || o * signed_area < 0.0;
            if (against) turned += (n_turned++ ? ", " : "") + std::to_string(q.id);
        }
        ASSERT_GT(n_turned, 0);
        const auto errors = r.err_messages();
        ASSERT_GE(errors.size(), 3u) << r.out_err;
        EXPECT_EQ(errors[errors.size() - 3], "Error in AnalysisCuttingPattern::solve_Yourself:");
        EXPECT_EQ(errors[errors.size() - 2], "Pattern of Part 1 is folded: of its 32 facets, turned against the rest: " +
                                                 std::to_string(n_turned) + " (elements " + turned + ").");
        EXPECT_EQ(errors.back(), "The patterns reached are written, and the restart data. Exit!");
    }
    {
        // A step in a strip: its middle facet stands on the plane the
        // pattern is projected onto (normal A x B = z) and has no area there.
        // Without compensation that projection is the pattern.
        std::map<int, Point> nodes;
        std::vector<Quad> quads;
        const double x[4] = {0.0, 1.0, 1.0, 2.0}, z[4] = {0.0, 0.0, 1.0, 1.0};
        grid(3, 1, [&](int i, int j) { return Point{x[i], double(j), z[i]}; }, nodes, quads);
        Settings s;
        s.accuracy = 1.0;
        s.bc = 4;
        const RunResult r = run_olvex_on(model(nodes, quads, s));
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        const auto errors = r.err_messages();
        ASSERT_GE(errors.size(), 3u) << r.out_err;
        EXPECT_EQ(errors[errors.size() - 3], "Error in AnalysisCuttingPattern::solve_Yourself:");
        EXPECT_EQ(errors[errors.size() - 2], "Pattern of Part 1 is folded: of its 3 facets, without area: 1 (elements 2).");
        EXPECT_TRUE(r.has_file("CutPat_restart_file_0.dat"));
    }
}

TEST(FlatteningCompensation, APatterningStoppedShortOfTheAccuracyEndsTheRun) {
    // Eight iterations leave these strips far from balance (Area_2D 364.6,
    // 1,301,053.7 and 1,874.5 where the developments give 5.19 and 1.1188):
    // the run ends with 255 naming the residual reached and the limit, after
    // writing what it has. The relaxation before only warns.
    struct Case {
        Strip strip;
        Settings settings;
    };
    Settings wide = strip_Settings(1);
    wide.max_iter = 8;
    Settings narrow = wide;
    narrow.sig11 = 0.8;
    narrow.sig22 = 2.0;
    narrow.E = 200.0;
    narrow.nu = 0.35;
    Settings narrow4 = narrow;
    narrow4.bc = 4;
    const Strip arc{2.0, -20.0, 80.0, 1.5, 8, 4}, small{0.9, 10.0, 130.0, 0.6, 10, 2};
    for (const Case& c : {Case{arc, wide}, Case{small, narrow}, Case{small, narrow4}}) {
        SCOPED_TRACE("R " + std::to_string(c.strip.r) + ", TYPE " + std::to_string(c.settings.bc));
        std::vector<Quad> quads;
        const RunResult r = run_olvex_on(strip_Model(c.strip, c.settings, quads));
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        EXPECT_TRUE(has(r, "Iteration Steps          :  8"));
        EXPECT_TRUE(has(r, "Iteration sucessful. ----------------------------------------------"));
        EXPECT_TRUE(r.has_file("CutPat_restart_file_0.dat"));
        EXPECT_EQ(displacement_Steps(r.file("out.post.res")).size(), 1u);
        const auto errors = r.err_messages();
        const auto heading = std::find(errors.begin(), errors.end(), "Error in AnalysisCuttingPattern::solve_Yourself:");
        ASSERT_NE(heading, errors.end()) << r.out_err;
        ASSERT_NE(heading + 1, errors.end());
        std::smatch m;
        ASSERT_TRUE(std::regex_match(
            heading[1], m,
            std::regex(R"(Analysis 1: the optimized patterning did not converge to EQUILIBRIUM_ACCURACY = 1e-10 )"
                       R"(within MAX_ITER_EQUILIBRIUM = 8 iterations: \|\|dU\|\| = (\S+) and \|\|RHS\|\| = \S+ in )"
                       R"(iteration 8 \(the accuracy bounds \|\|dU\|\|\)\.)")))
            << heading[1];
        EXPECT_GT(std::stod(m[1]), 1e-10);
        EXPECT_EQ(errors.back(), "The patterns reached are written, and the restart data. Exit!");
    }
}

TEST(FlatteningCompensation, AGoreProjectedOntoThePlaneAtOneEndFoldsAndOntoItsMiddlePlaneRuns) {
    // A gore of the unit sphere 6 deg wide (across, x) from latitude 0 to
    // 60 deg (along, y and z), membrane quads, E 1000, nu 0.3, prestress 1.
    // FLATTENING_AREA = 0 projects it onto the plane normal to A x B = z,
    // its tangent plane at the equator, which shortens its end at 60 deg to
    // half: the patterning diverges, or with RELAXATION = 1 ends folded, its
    // four facets at that end turned; more elements across (4 x 40, facets
    // of aspect near 1) diverge as well. Projected onto a plane near the
    // whole gore, by FLATTENING_AREA = 1 (normal to the sum of the node
    // directors) or by B turned so that A x B is the normal at latitude 30
    // deg, (0, sin 30, cos 30), every mesh runs, and the compensated pattern
    // is 1 / (1 + 2 sigma (1 - nu) / E) = 1 / 1.0014 of the form's area.
    const double deg = std::acos(-1.0) / 180.0;
    auto gore = [&](int nx, int ny, std::map<int, Point>& nodes, std::vector<Quad>& quads) {
        grid(nx, ny, [&](int i, int j) {
            const double lon = (-3.0 + 6.0 * i / nx) * deg, lat = 60.0 * deg * j / ny;
            return Point{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
        }, nodes, quads);
    };
    enum class End { Diverges, Folded, Runs };
    struct Case {
        const char* name;
        int nx, ny, relaxation;
        std::string plane;  // the change of the input that picks the plane
        End end;
    };
    const std::string middle_B = "B_X = 0.0  B_Y = 0.8660254037844387  B_Z = -0.5";
    const Case cases[] = {
        {"2 x 20, plane at the equator", 2, 20, 0, "", End::Diverges},
        {"2 x 20, plane at the equator, relaxed", 2, 20, 1, "", End::Folded},
        {"4 x 40, plane at the equator", 4, 40, 0, "", End::Diverges},
        {"2 x 20, FLATTENING_AREA = 1", 2, 20, 0, "FLATTENING_AREA", End::Runs},
        {"4 x 40, FLATTENING_AREA = 1", 4, 40, 0, "FLATTENING_AREA", End::Runs},
        {"2 x 20, A x B at the middle", 2, 20, 0, middle_B, End::Runs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, Point> nodes;
        std::vector<Quad> quads;
        gore(c.nx, c.ny, nodes, quads);
        Settings s;
        s.relaxation = c.relaxation;
        std::string input = model(nodes, quads, s);
        if (c.plane == "FLATTENING_AREA")
            input = olvex_test::replaced_once(input, "  RELAXATION = 0\n", "  RELAXATION = 0\n  FLATTENING_AREA = 1\n");
        else if (!c.plane.empty())
            input = olvex_test::replaced_once(input, "B_X = 0.0  B_Y = 1.0  B_Z = 0.0", c.plane);
        const RunResult r = run_olvex_on(input);
        const std::vector<std::string> errors = r.err_messages();
        switch (c.end) {
            case End::Diverges:
                EXPECT_EQ(r.exit_status, 255);
                ASSERT_GE(errors.size(), 2u) << r.out_err;
                EXPECT_NE(r.out_err.find("The optimized patterning diverges: ||RHS|| = "), std::string::npos)
                    << r.out_err;
                break;
            case End::Folded: {
                EXPECT_EQ(r.exit_status, 255);
                // The turned facets lie at the steep end: quads of the last
                // two rows (latitude 54 to 60 deg), IDs above nx (ny - 2).
                const int n = c.nx * c.ny;
                std::smatch m;
                const std::regex folded("Pattern of Part 1 is folded: of its " + std::to_string(n) +
                                        R"( facets, turned against the rest: (\d+) \(elements ([\d, ]+)\)\.)");
                const auto line = std::find_if(errors.begin(), errors.end(),
                                               [&](const std::string& e) { return std::regex_match(e, m, folded); });
                ASSERT_NE(line, errors.end()) << r.out_err;
                std::regex_match(*line, m, folded);
                std::istringstream ids(std::regex_replace(m[2].str(), std::regex(","), " "));
                int count = 0;
                for (int id; ids >> id; ++count) EXPECT_GT(id, c.nx * (c.ny - 2)) << *line;
                EXPECT_EQ(count, std::stoi(m[1]));
                EXPECT_GT(count, 0);
                break;
            }
            case End::Runs:
                ASSERT_EQ(r.exit_status, 0) << r.out_err;
                EXPECT_EQ(r.out_err, "");
                EXPECT_NEAR(logged(r, "Total Area_2D            :  ") / logged(r, "Total Area_3D            :  "),
                            1.0 / 1.0014, 1e-4);
                break;
        }
    }
}
