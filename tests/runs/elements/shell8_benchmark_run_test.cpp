// Published shell benchmarks with assumed shear strains (ANS "Q") and
// enhanced strains (4, 0, 1, 0, 0): the Scordelis-Lo roof of the example
// folder, the pinched cylinder with diaphragms and the pinched hemisphere
// with an 18 degree hole.
//
// Diaphragms hold the displacements and director differences in their plane;
// symmetry planes hold the displacement and the director difference normal
// to them.

#include "runs/elements/Shell8RunModels.h"
#include "support/BucklingTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace shell8_run;

namespace {

// How the cells of a grid become elements: one quadrilateral each, or two
// triangles cut along the diagonal from the cell's first corner (i, j), along
// the one from its second corner (i + 1, j), or alternating between the two
// like a chessboard.
enum class Cut { kQuads, kFirstDiagonal, kSecondDiagonal, kAlternating };

const char* cut_Name(Cut cut) {
    switch (cut) {
        case Cut::kQuads: return "quadrilaterals";
        case Cut::kFirstDiagonal: return "first diagonal";
        case Cut::kSecondDiagonal: return "second diagonal";
        default: return "alternating diagonals";
    }
}

// An (n + 1) x (n + 1) grid of nodes, node (i, j) = j (n + 1) + i + 1, with
// the cells (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1) cut as `cut` says;
// every triangle's list starts `turn` (0, 1 or 2) places further on.
ShellInput grid(int n, const std::function<std::array<double, 3>(double u, double v)>& point, Cut cut = Cut::kQuads,
                int turn = 0) {
    ShellInput m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m.nodes.push_back(point(static_cast<double>(i) / n, static_cast<double>(j) / n));
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    auto triangle = [&m, turn](int a, int b, int c) {
        const int list[3] = {a, b, c};
        m.elements.push_back({list[turn % 3], list[(turn + 1) % 3], list[(turn + 2) % 3]});
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int p = id(i, j), q = id(i + 1, j), r = id(i + 1, j + 1), s = id(i, j + 1);
            const bool first = cut == Cut::kFirstDiagonal || (cut == Cut::kAlternating && (i + j) % 2 == 0);
            if (cut == Cut::kQuads) {
                m.elements.push_back({p, q, r, s});
            } else if (first) {
                triangle(p, q, r);
                triangle(p, r, s);
            } else {
                triangle(p, q, s);
                triangle(q, r, s);
            }
        }
    if (cut != Cut::kQuads) m.eas = "0, 0, 0, 0, 0";  // triangles take no enhanced-strain counts
    return m;
}

void hold(ShellInput& m, int node, std::vector<int> dofs) {
    std::vector<int>& list = m.held[node];
    for (int d : dofs)
        if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
}

std::array<double, 3> run_And_Read(const ShellInput& m, int node) {
    const olvex_test::RunResult run = olvex_test::run_olvex_on(m.statics());
    EXPECT_EQ(run.exit_status, 0) << run.out_err;
    return node_Block(run.file("out.post.res"), "Displacement").at(node);
}

// A benchmark model with the node and the displacement component it is
// read at and the published value there.
struct Benchmark {
    ShellInput model;
    int node = 0, component = 0;
    double reference = 0.0;
};

// The edges of a cylindrical grid (x along i, the arc along j from the
// crown j = 0): the diaphragm i = n holds the displacements and director
// differences in its plane, the symmetry planes x = 0 and y = 0 (the crown)
// the displacement and the director difference normal to them.
void hold_Cylinder_Edges(ShellInput& m, int n) {
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j <= n; ++j) {
        hold(m, id(n, j), {DISP_Y_, DISP_Z_, DIR_Y_, DIR_Z_});
        hold(m, id(0, j), {DISP_X_, DIR_X_});
    }
    for (int i = 0; i <= n; ++i) hold(m, id(i, 0), {DISP_Y_, DIR_Y_});
}

// The Scordelis-Lo roof: quarter 0 <= x <= 25 (midspan x = 0, diaphragm
// x = 25), arc 0 .. 40 degrees of R 25 from the crown, t 0.25, E 4.32e8,
// nu 0, weight 90 per unit area (density 360); vertical displacement at
// the midpoint of the free edge -0.3024.
Benchmark scordelis_Lo_Roof(int n, Cut cut, int turn = 0) {
    const double R = 25.0, arc = 40.0 * M_PI / 180.0;
    Benchmark b{grid(n,
                     [R, arc](double u, double v) {
                         return std::array<double, 3>{25.0 * u, R * std::sin(arc * v), R * std::cos(arc * v)};
                     },
                     cut, turn),
                n * (n + 1) + 1, 2, -0.3024};
    ShellInput& m = b.model;
    m.E = 4.32e8;
    m.nu = 0.0;
    m.t = 0.25;
    m.rho = 360.0;
    hold_Cylinder_Edges(m, n);
    m.load_blocks = "LD-ELEM 2 PART = 1\n  TYPE = DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 1.0\n\n";
    m.load_case_lines = "  TYPE = LD-ELEM 2 FAC = 1.0\n";
    return b;
}

// The pinched cylinder with diaphragms: octant 0 <= x <= 300 (midspan x = 0,
// diaphragm x = 300), quarter arc of R 300 from the loaded crown (y = 0) to
// the plane z = 0, t 3, E 3e6, nu 0.3; a quarter of the unit load at the
// crown, which moves by -1.8248e-5.
Benchmark pinched_Cylinder(int n, Cut cut, int turn = 0) {
    const double R = 300.0;
    Benchmark b{grid(n,
                     [R](double u, double v) {
                         const double theta = 0.5 * M_PI * v;
                         return std::array<double, 3>{300.0 * u, R * std::sin(theta), R * std::cos(theta)};
                     },
                     cut, turn),
                1, 2, -1.8248e-5};
    ShellInput& m = b.model;
    m.E = 3e6;
    m.nu = 0.3;
    m.t = 3.0;
    hold_Cylinder_Edges(m, n);
    for (int i = 0; i <= n; ++i) hold(m, n * (n + 1) + i + 1, {DISP_Z_, DIR_Z_});  // the plane z = 0
    m.node_loads = {{1, {0.0, 0.0, -0.25}}};  // the crown at midspan
    return b;
}

// The pinched hemisphere with an 18 degree hole, quarter: longitude
// 0 .. 90 degrees, latitude from the equator to 72 degrees of R 10; the
// equator and the hole are free; t 0.04, E 6.825e7, nu 0.3. The quarter
// carries the loads of the full shell's convention at its two equator
// points: outward 1 at (R, 0, 0), inward 1 at (0, R, 0); each moves by
// 0.0924 along its load (the published 0.094 is the figure of the same
// problem in the older literature).
Benchmark pinched_Hemisphere(int n, Cut cut, int turn = 0) {
    const double R = 10.0, top = 72.0 * M_PI / 180.0;
    Benchmark b{grid(n,
                     [R, top](double u, double v) {
                         const double phi = 0.5 * M_PI * u, theta = top * v;
                         return std::array<double, 3>{R * std::cos(theta) * std::cos(phi),
                                                      R * std::cos(theta) * std::sin(phi), R * std::sin(theta)};
                     },
                     cut, turn),
                1, 0, 0.0924};
    ShellInput& m = b.model;
    m.E = 6.825e7;
    m.nu = 0.3;
    m.t = 0.04;
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j <= n; ++j) {
        hold(m, id(0, j), {DISP_Y_, DIR_Y_});
        hold(m, id(n, j), {DISP_X_, DIR_X_});
    }
    // The loads have no vertical resultant: one vertical support takes no force.
    hold(m, id(0, 0), {DISP_Z_});
    m.node_loads = {{id(0, 0), {1.0, 0.0, 0.0}}, {id(n, 0), {0.0, -1.0, 0.0}}};
    return b;
}

}  // namespace

TEST(Shell8Benchmarks, ScordelisLoRoofExample) {
    // The example's quarter roof of 16 x 16 elements: the vertical
    // displacement at the midpoint of the free edge (node 273).
    const std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/shell_roof/shell_roof.dat");
    ASSERT_FALSE(input.empty());
    const olvex_test::RunResult run = olvex_test::run_olvex_on(input);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const auto u = node_Block(run.file("out.post.res"), "Displacement");
    ASSERT_EQ(u.size(), 289u);
    EXPECT_NEAR(u.at(273)[2], -0.3024, 0.02 * 0.3024);
}

TEST(Shell8Benchmarks, PinchedCylinderWithDiaphragms) {
    const Benchmark b = pinched_Cylinder(32, Cut::kQuads);
    EXPECT_NEAR(run_And_Read(b.model, b.node)[2], b.reference, 0.04 * 1.8248e-5);
}

TEST(Shell8Benchmarks, PinchedHemisphereWithAnEighteenDegreeHole) {
    const int n = 16;
    const Benchmark b = pinched_Hemisphere(n, Cut::kQuads);
    const olvex_test::RunResult run = olvex_test::run_olvex_on(b.model.statics());
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const auto u = node_Block(run.file("out.post.res"), "Displacement");
    EXPECT_NEAR(u.at(1)[0], 0.094, 0.03 * 0.094);
    EXPECT_NEAR(u.at(n + 1)[1], -0.094, 0.03 * 0.094);
}

// Triangles on curved thin shells: the three benchmarks on meshes of every
// cut, each within its bound of the published value; and the same mesh
// with every triangle listed from its next vertex gives the same answer
// (1e-6 of it), as the element does not depend on where its list starts.
// The published values: the roof 0.3024 and the cylinder 1.8248e-5 of
// MacNeal and Harder's standard set of problems, the hemisphere 0.0924 of
// the later literature (see pinched_Hemisphere). The roof and the cylinder
// work by membrane action. A triangle on its own carries it at constant
// strain (then the roof is 13 % to 15 % short at 8 x 8 and 4 % to 5 % at
// 16 x 16); smoothed with its edge neighbours' strains it comes within 6 %
// at 8 x 8 and 2 % at 16 x 16 (the bounds here leave a little room). The coarse
// bounds of the cylinder still catch a triangle that locks (a locking one is
// 63 % to 68 % short on the cylinder of 8 x 8).
TEST(Shell8Benchmarks, CurvedThinShellsOfTrianglesOfEveryCut) {
    struct Case {
        const char* shell;
        Benchmark (*build)(int, Cut, int);
        int n;
        double bound;  // relative to the published value
    };
    const Case cases[] = {
        {"pinched hemisphere", pinched_Hemisphere, 8, 0.06},
        {"pinched hemisphere", pinched_Hemisphere, 16, 0.03},
        {"pinched hemisphere", pinched_Hemisphere, 32, 0.02},
        {"Scordelis-Lo roof", scordelis_Lo_Roof, 8, 0.07},
        {"Scordelis-Lo roof", scordelis_Lo_Roof, 16, 0.025},
        {"Scordelis-Lo roof", scordelis_Lo_Roof, 24, 0.015},
        {"Scordelis-Lo roof", scordelis_Lo_Roof, 32, 0.01},
        {"pinched cylinder", pinched_Cylinder, 8, 0.40},
        {"pinched cylinder", pinched_Cylinder, 16, 0.16},
        {"pinched cylinder", pinched_Cylinder, 32, 0.05},
    };
    for (const Case& c : cases)
        for (Cut cut : {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating}) {
            const Benchmark b = c.build(c.n, cut, 0);
            const double value = run_And_Read(b.model, b.node)[b.component];
            EXPECT_NEAR(value, b.reference, c.bound * std::fabs(b.reference))
                << c.shell << " " << c.n << " x " << c.n << ", " << cut_Name(cut);
            if (c.n != 16) continue;
            const Benchmark turned = c.build(c.n, cut, 1);
            EXPECT_NEAR(run_And_Read(turned.model, turned.node)[turned.component], value, 1e-6 * std::fabs(value))
                << c.shell << " " << c.n << " x " << c.n << ", " << cut_Name(cut) << ", lists turned";
        }
}

// On the curved mesh of triangles the nonlinear element under a thousandth
// of the load moves a thousandth as far as the linear one (to 1e-4: the
// geometric change of so small a load is far below), so its tied shear and
// thickness stretch and its condensed bubble are the linear element's.
TEST(Shell8Benchmarks, CurvedTrianglesInNonlinearStaticsStartAsTheLinearElement) {
    for (Cut cut : {Cut::kFirstDiagonal, Cut::kAlternating}) {
        Benchmark b = pinched_Hemisphere(8, cut);
        const double linear = run_And_Read(b.model, b.node)[b.component];
        EXPECT_NEAR(linear, b.reference, 0.06 * b.reference) << cut_Name(cut);
        for (auto& load : b.model.node_loads)
            for (double& component : load.second) component *= 1e-3;
        const olvex_test::RunResult run = olvex_test::run_olvex_on(b.model.nonlinear_Statics_In_One_Step());
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
        const auto u = results.last("Displacement").node(b.node);
        EXPECT_NEAR(u[b.component] / 1e-3, linear, 1e-4 * linear) << cut_Name(cut);
    }
}

// Nonlinear statics under a small load moves the curved shells of triangles
// by that fraction of the linear solution at every node, to 1e-6 of the
// largest displacement: the tangent at zero displacement is the linear
// element's, smoothed membrane strain included, and the internal forces are
// its integral (a Newton step from zero lands on the linear solution, the
// next ones correct only the far smaller geometric change, which grows with
// the load: on the roof 2e-6 at a hundred-thousandth of its load, on the
// hemisphere 6e-8). A far smaller load would measure the rounding of the
// total-Lagrangian strain instead, a difference of metrics of the elements'
// size: relative to the strain it grows as the load shrinks (on the
// hemisphere 1e-6 at a ten-millionth of its load). Each shell takes a
// fraction of its load between the two. The von Mises stresses written on
// both faces are that fraction of the linear ones, to 1e-5 of the largest
// (1e-6 and less measured): the Green-Lagrange stresses rest on the
// smoothed membrane strain and on the condensed thickness strain the
// stiffness solved with it (on the hemisphere, Poisson's ratio 0.3, a
// thickness strain solved from the element's own membrane strain puts
// them up to 4e-4 apart).
TEST(Shell8Benchmarks, CurvedTrianglesInNonlinearStaticsUnderASmallLoadMatchLinearStatics) {
    // The input with the Gauss points' stresses written too.
    const auto with_Stresses = [](std::string input) {
        const std::string output = "GEOM = 1  DISP = 1\n";
        const size_t at = input.find(output);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) input.replace(at, output.size(), "GEOM = 1  DISP = 1  STRESS = 1\n");
        return input;
    };
    struct Case {
        const char* shell;
        Benchmark (*build)(int, Cut, int);
        double factor;  // of the load
    };
    const Case cases[] = {{"Scordelis-Lo roof", scordelis_Lo_Roof, 1e-6},
                          {"pinched hemisphere", pinched_Hemisphere, 1e-5}};
    for (const Case& c : cases)
        for (Cut cut : {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating}) {
            const double factor = c.factor;
            Benchmark b = c.build(16, cut, 0);
            const olvex_test::RunResult linear = olvex_test::run_olvex_on(with_Stresses(b.model.statics()));
            ASSERT_EQ(linear.exit_status, 0) << linear.out_err;
            const auto expected = node_Block(linear.file("out.post.res"), "Displacement");
            for (auto& load : b.model.node_loads)
                for (double& component : load.second) component *= factor;
            const std::string all = "FAC = 1.0";
            const size_t at = b.model.load_case_lines.find(all);
            if (at != std::string::npos) b.model.load_case_lines.replace(at, all.size(), "FAC = " + num(factor));
            const olvex_test::RunResult run =
                olvex_test::run_olvex_on(with_Stresses(b.model.nonlinear_Statics_In_One_Step()));
            ASSERT_EQ(run.exit_status, 0) << run.out_err;
            const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
            const olvex_test::GidResult& last = results.last("Displacement");
            double largest = 0.0, difference = 0.0;
            for (const auto& node : expected)
                for (int i = 0; i < 3; ++i) {
                    largest = std::max(largest, std::fabs(node.second[i]));
                    difference = std::max(difference, std::fabs(last.node(node.first)[i] / factor - node.second[i]));
                }
            ASSERT_GT(largest, 0.0);
            EXPECT_LE(difference, 1e-6 * largest) << c.shell << ", " << cut_Name(cut);
            const olvex_test::GidResults linear_results = olvex_test::GidResults::parse(linear.file("out.post.res"));
            for (const char* name : {"von Mises Top", "von Mises Bottom"}) {
                const olvex_test::GidResult& lin = linear_results.last(name);
                const olvex_test::GidResult& nln = results.last(name);
                ASSERT_EQ(lin.rows.size(), nln.rows.size());
                double top = 0.0, apart = 0.0;
                for (size_t r = 0; r < lin.rows.size(); ++r) {
                    top = std::max(top, std::fabs(lin.rows[r][0]));
                    apart = std::max(apart, std::fabs(nln.rows[r][0] / factor - lin.rows[r][0]));
                }
                ASSERT_GT(top, 0.0) << name;
                EXPECT_LE(apart, 1e-5 * top) << c.shell << ", " << cut_Name(cut) << ", " << name;
            }
        }
}

// Nonlinear dynamics of the curved triangles under a small load ramped up
// from rest (the hemisphere of 8 x 8 with density 0.01: in 16 steps of
// Newmark's rule it moves by about a sixteenth of its static displacement)
// moves as the linear integrator does, to 1e-6 of the largest displacement
// (3e-7 and less measured, the rounding of strains that small):
// the tangent and internal forces over the neighbours' nodes meet the mass
// over the own nodes as in the linear system.
TEST(Shell8Benchmarks, CurvedTrianglesInNonlinearDynamicsUnderASmallLoadMoveAsTheLinearIntegrator) {
    for (Cut cut : {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating}) {
        Benchmark b = pinched_Hemisphere(8, cut);
        b.model.rho = 0.01;
        for (auto& load : b.model.node_loads)
            for (double& component : load.second) component *= 1e-5;
        b.model.load_curve_points = "  TIME = 0.0 VAL = 0.0\n  TIME = 0.004 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n";
        std::map<int, std::array<double, 3>> last[2];
        for (int nonlinear = 0; nonlinear < 2; ++nonlinear) {
            const olvex_test::RunResult run =
                olvex_test::run_olvex_on(b.model.newmark(nonlinear ? "NEWMARK_NLN" : "NEWMARK_LIN", 0.008, 0.0005));
            ASSERT_EQ(run.exit_status, 0) << run.out_err;
            const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
            ASSERT_EQ(results.named("Displacement").size(), 16u) << cut_Name(cut);
            const olvex_test::GidResult& block = results.last("Displacement");
            for (const auto& row : block.nodes) last[nonlinear][row.first] = block.node(row.first);
        }
        double largest = 0.0, difference = 0.0;
        for (const auto& node : last[0])
            for (int i = 0; i < 3; ++i) {
                largest = std::max(largest, std::fabs(node.second[i]));
                difference = std::max(difference, std::fabs(last[1].at(node.first)[i] - node.second[i]));
            }
        ASSERT_GT(largest, 0.0);
        EXPECT_LE(difference, 1e-6 * largest) << cut_Name(cut);
    }
}

namespace {

// A simply supported square plate of side 1 in the plane z = 0 (n x n cells
// cut as `cut`), t 0.01, E 1.2e7, nu 0.3, under a compressive force of 1 per
// unit length along x on the edge x = 1 (consistent nodal forces: 1 / n,
// halved at the corners). The edges hold the deflection; x = 0 holds u_x,
// its corner y = 0 also u_y: a uniform membrane state N_xx = -1.
ShellInput compressed_Plate(int n, Cut cut) {
    auto plane = [](double u, double v) { return std::array<double, 3>{u, v, 0.0}; };
    ShellInput m = grid(n, plane, cut);
    m.E = 1.2e7;
    m.nu = 0.3;
    m.t = 0.01;
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    for (int k = 0; k <= n; ++k) {
        hold(m, id(k, 0), {DISP_Z_});
        hold(m, id(k, n), {DISP_Z_});
        hold(m, id(0, k), {DISP_Z_, DISP_X_});
        hold(m, id(n, k), {DISP_Z_});
        const double share = (k == 0 || k == n ? 0.5 : 1.0) / n;
        m.node_loads.push_back({id(n, k), {-share, 0.0, 0.0}});
    }
    hold(m, id(0, 0), {DISP_Y_});
    return m;
}

}  // namespace

// Linear buckling of the compressed plate: N_cr = k pi^2 D / b^2 with k = 4
// for the square (one half-wave each way) and D = E t^3 / (12 (1 - nu^2)),
// the first load factor 4 pi^2 D = 43.38 (thin plate theory; the shear
// deformation of t / b = 0.01 lowers it by about 0.01 %). Quadrilaterals and
// triangles of every cut, whose smoothed membrane strain enters the stiffness
// and the initial-stress matrix alike, come within their bounds of it.
TEST(Shell8Benchmarks, CompressedSquarePlateBucklesAtFourTimesTheEulerLoadOfItsWidth) {
    const double D = 1.2e7 * 1e-6 / (12.0 * (1.0 - 0.09));
    const double closed_form = 4.0 * M_PI * M_PI * D;
    struct Case {
        Cut cut;
        double bound;
    };
    const Case cases[] = {
        {Cut::kQuads, 0.01}, {Cut::kFirstDiagonal, 0.03}, {Cut::kSecondDiagonal, 0.03}, {Cut::kAlternating, 0.03}};
    for (const Case& c : cases) {
        const olvex_test::RunResult run = olvex_test::run_olvex_on(compressed_Plate(12, c.cut).linear_Buckling(2));
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        const std::map<int, double> factors = olvex_test::buckling_Factors(run);
        ASSERT_EQ(factors.count(1), 1u) << cut_Name(c.cut) << "\n" << run.out_log;
        EXPECT_NEAR(factors.at(1), closed_form, c.bound * closed_form) << cut_Name(c.cut);
    }
}

// The roof of 8 x 8 squares cut into triangles, its crown's half (the squares
// next to the crown, EL-TOP 1) apart from the free edge's half (EL-TOP 2),
// loaded at the middle of the cut, a linear analysis over the crown's half
// (whether another domain holds the whole mesh or none holds the other
// half): the triangles along the cut take no nodes of elements outside
// their domains. So the run writes the displacements of the same file with
// the other half on a second property of the same values (triangles of
// another property are no neighbours; the directors at the cut stay those
// of the whole mesh).
TEST(Shell8Benchmarks, AnAnalysisOverPartOfTheMeshTakesNoNodesOfTheRest) {
    const int n = 8;
    const int middle = (n / 2) * (n + 1) + 1;  // node (0, n/2): the middle of the cut
    for (Cut cut : {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating})
        for (bool whole_domain : {false, true}) {
            Benchmark b = scordelis_Lo_Roof(n, cut);
            ShellInput& m = b.model;
            m.load_blocks.clear();
            m.load_case_lines.clear();
            m.node_loads = {{middle, {0.0, 0.0, -1.0}}};
            // The crown's half: the first n x n/2 squares, two triangles each.
            const size_t half = static_cast<size_t>(n * n);
            std::string split = m.statics();
            const size_t at = split.find("  NEL " + std::to_string(half + 1) + " ");
            ASSERT_NE(at, std::string::npos);
            split.insert(at, "\nEL-TOP 2\n");
            if (whole_domain) {
                const std::string domain = "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n";
                split.insert(split.find(domain) + domain.size(), "\nEL-DOMAIN 2\n  ELEMENTS = EL-TOP 1, 2\n");
            }
            // The other half on property 2, a copy of property 1.
            std::string apart = split;
            const size_t property = apart.find("EL-PROP 1 : SHELL8");
            const size_t property_end = apart.find("\n\n", property) + 2;
            std::string copy = apart.substr(property, property_end - property);
            copy.replace(0, std::string("EL-PROP 1").size(), "EL-PROP 2");
            apart.insert(property_end, copy);
            for (size_t k = half + 1; k <= 2 * half; ++k) {
                const std::string line = "  NEL " + std::to_string(k) + " 1 1 ";
                const size_t where = apart.find(line);
                ASSERT_NE(where, std::string::npos);
                apart.replace(where, line.size(), "  NEL " + std::to_string(k) + " 1 2 ");
            }

            const olvex_test::RunResult part = olvex_test::run_olvex_on(split);
            const olvex_test::RunResult reference = olvex_test::run_olvex_on(apart);
            const std::string name = std::string(cut_Name(cut)) + (whole_domain ? ", whole mesh in a domain" : "");
            ASSERT_EQ(part.exit_status, 0) << name << "\n" << part.out_err;
            ASSERT_EQ(reference.exit_status, 0) << name << "\n" << reference.out_err;
            const auto u = node_Block(part.file("out.post.res"), "Displacement");
            const auto expected = node_Block(reference.file("out.post.res"), "Displacement");
            ASSERT_EQ(u.size(), expected.size()) << name;
            const double size = std::fabs(expected.at(middle)[2]);
            ASSERT_GT(size, 0.0) << name;
            for (const auto& entry : expected)
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(u.at(entry.first)[i], entry.second[i], 1e-7 * size)
                        << name << ", node " << entry.first << ", component " << i;
        }
}
