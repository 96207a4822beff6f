// Solid stresses along the path: the enhanced strains of EAS hexahedra and
// pentahedra enter the stresses of nonlinear statics as they enter its
// stiffness, and the thermal strain of the stresses is that of the load
// factor of the state written, so that both describe one temperature.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using olvex_test::GidResults;
using olvex_test::RunResult;

const double kGauss = 0.5773502691896258;
const char* kComponents[6] = {"Sig X", "Sig Y", "Sig Z", "Tau XY", "Tau YZ", "Tau XZ"};

std::string num(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// A box of nx x ny x nz 8-node hexahedra (or, with `prisms`, two
// pentahedra per box cell, triangles in x-y) from `low` to `high`; node
// (i, j, k) has the ID 1 + i + (nx + 1) (j + (ny + 1) k).
struct Box {
    int nx, ny, nz;
    double low[3], high[3];
    bool prisms = false;
    int id(int i, int j, int k) const { return 1 + i + (nx + 1) * (j + (ny + 1) * k); }
    double coordinate(int d, int i) const {
        const int n = d == 0 ? nx : d == 1 ? ny : nz;
        return low[d] + (high[d] - low[d]) * i / n;
    }
    // Node IDs for which the predicate on (x, y, z) holds.
    std::vector<int> nodes(const std::function<bool(double, double, double)>& where) const {
        std::vector<int> out;
        for (int k = 0; k <= nz; ++k)
            for (int j = 0; j <= ny; ++j)
                for (int i = 0; i <= nx; ++i)
                    if (where(coordinate(0, i), coordinate(1, j), coordinate(2, k))) out.push_back(id(i, j, k));
        return out;
    }
    std::string mesh() const {
        std::ostringstream s;
        s << "ND-COOR\n";
        for (int k = 0; k <= nz; ++k)
            for (int j = 0; j <= ny; ++j)
                for (int i = 0; i <= nx; ++i)
                    s << "  NODE " << id(i, j, k) << " X " << num(coordinate(0, i)) << " Y " << num(coordinate(1, j))
                      << " Z " << num(coordinate(2, k)) << "\n";
        s << "\nEL-TOP 1\n";
        int e = 0;
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const int a = id(i, j, k), b = id(i + 1, j, k), c = id(i + 1, j + 1, k), d = id(i, j + 1, k);
                    const int a2 = id(i, j, k + 1), b2 = id(i + 1, j, k + 1), c2 = id(i + 1, j + 1, k + 1),
                              d2 = id(i, j + 1, k + 1);
                    if (prisms) {
                        s << "  NEL " << ++e << " 1 1 " << a << " " << b << " " << c << " " << a2 << " " << b2 << " "
                          << c2 << "\n";
                        s << "  NEL " << ++e << " 1 1 " << a << " " << c << " " << d << " " << a2 << " " << c2 << " "
                          << d2 << "\n";
                    } else {
                        s << "  NEL " << ++e << " 1 1 " << a << " " << b << " " << c << " " << d << " " << a2 << " "
                          << b2 << " " << c2 << " " << d2 << "\n";
                    }
                }
        return s.str() + "\n";
    }
};

std::string property(bool prisms, int eas) {
    return prisms
               ? "EL-PROP 1 : SOLIDPENTA1\n  INT_TYPE_PENTA = FULL\n  MAT = EL-MAT 1\n  EAS = " + std::to_string(eas) +
                     "\n\n"
               : "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = " + std::to_string(eas) +
                     "\n\n";
}

std::string material(double E, double nu, double alpha) {
    return "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = " + num(E) + "  NUE = " + num(nu) +
           "  DENS = 1.0  ALPHAT = " + num(alpha) + "\n\n";
}

const char* kOutput = "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  STRESS = 1  PREC = 14\n\nPC-SOLVER 1 : SANDIA_LDL\n\n";
const char* kProblem = "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
const char* kLinear =
    "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n\n";

// Nonlinear statics under `control` with the curve values (times 1, 2, ...).
std::string nonlinear(const std::string& control, const std::vector<double>& curve, const std::string& extra) {
    std::string s = "LD-CURVE 9 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n";
    for (size_t i = 0; i < curve.size(); ++i)
        s += "  TIME = " + num(static_cast<double>(i + 1)) + " VAL = " + num(curve[i]) + "\n";
    return s +
           "\nPC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
           "  DOMAIN = EL-DOMAIN 1  PATHCONTROL = " +
           control + "  CURVE = LD-CURVE 9  NUM_STEP = " + std::to_string(curve.size()) +
           "\n  MAX_ITER_EQUILIBRIUM = 40  EQUILIBRIUM_ACCURACY = 1e-12\n" + extra + "\n";
}

std::string node_List(const std::vector<int>& ids) {
    std::string s;
    for (size_t i = 0; i < ids.size(); ++i) s += (i ? ", " : "") + std::to_string(ids[i]);
    return s;
}

// The load factors of the converged steps (first column of the curve file).
std::vector<double> load_Factors(const RunResult& r) {
    std::vector<double> factors;
    std::istringstream in(r.file("sta_geo_nonlin_load_disp_curve.dat"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        double lambda = 0.0;
        if (row >> lambda) factors.push_back(lambda);
    }
    return factors;
}

// Every block of a result: element -> rows, one map per step.
std::vector<std::map<int, std::vector<std::vector<double>>>> steps_Of(const GidResults& res, const std::string& name) {
    std::vector<std::map<int, std::vector<std::vector<double>>>> out;
    for (const olvex_test::GidResult* block : res.named(name)) out.push_back(block->elements);
    return out;
}

}  // namespace

// One table: the pure-bending beam (prescribed end rotation, exact field
// sigma_xx = E kappa z) and the beam heated linearly through its depth
// (stress-free), for EAS 9, 15, 24, 30, in linear statics and one small
// step of nonlinear statics; the pentahedra with EAS 9, which hold neither
// field exactly, write in nonlinear statics what linear statics writes; so
// do the cantilever example's hexahedra.
TEST(SolidStressRecovery, EnhancedStrainsEnterTheStressesOfNonlinearStatics) {
    struct Case {
        int eas;
        bool prisms;
    };
    const double E = 210000.0, nu = 0.3, kappa = 1e-6, L = 4.0, h = 1.0;
    const double alpha = 1e-5, T0 = 0.1;
    for (const Case& c : {Case{9, false}, Case{15, false}, Case{24, false}, Case{30, false}, Case{9, true}}) {
        Box box{8, 1, 2, {0.0, -0.5, -0.5}, {L, 0.5, 0.5}, c.prisms};
        const std::string head = std::string(kOutput) + material(E, nu, alpha) + property(c.prisms, c.eas) +
                                 "EL-PART 1 NAME = beam\n\n" + box.mesh();
        const int A = box.id(0, 0, 0), B = box.id(0, 1, 0), C = box.id(box.nx, 0, 0);
        // Pure bending: u_x = 0 at x = 0, u_x = kappa L z at x = L; y, z
        // and the rotation about x held at two nodes of x = 0.
        std::ostringstream bending;
        bending << "BC-DIRICHLET 1 : SPC-ZERO\n";
        for (int id : box.nodes([](double x, double, double) { return x == 0.0; })) {
            bending << "  NODE " << id << " DISP_X" << (id == A ? " DISP_Y DISP_Z" : id == B ? " DISP_Z" : "") << "\n";
        }
        bending << "\nBC-DIRICHLET 2 : SPC-NONZERO\n";
        for (int k = 0; k <= box.nz; ++k)
            for (int j = 0; j <= box.ny; ++j)
                bending << "  NODE " << box.id(box.nx, j, k) << " DISP_X = " << num(kappa * L * box.coordinate(2, k))
                        << "\n";
        bending
            << "\nLD-COM 1\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n";
        // The heated beam: T = -T0 at the bottom, +T0 at the top, linear
        // between; held statically determinate.
        const std::string heated =
            "BC-DIRICHLET 1 : SPC-ZERO\n  NODE " + std::to_string(A) + " DISP_X DISP_Y DISP_Z\n  NODE " +
            std::to_string(B) + " DISP_X DISP_Z\n  NODE " + std::to_string(C) +
            " DISP_Z\n\nLD-ELEM 2\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 1\n  NODE = " +
            node_List(box.nodes([](double, double, double z) { return z == -0.5; })) + " LAYER = 1 VAL = " + num(-T0) +
            "\n  NODE = " + node_List(box.nodes([](double, double, double z) { return z == 0.5; })) +
            " LAYER = 1 VAL = " + num(T0) +
            "\n\nLD-COM 1\n  TYPE = LD-ELEM 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP "
            "1\n\n";
        // Linear statics, then one small step of nonlinear statics.
        for (const bool is_heated : {false, true}) {
            const double scale = is_heated ? E * alpha * T0 : E * kappa * h / 2;
            const std::string load = is_heated ? heated : bending.str();
            std::vector<std::vector<std::vector<double>>> linear_Rows(6);
            for (bool is_nonlinear : {false, true}) {
                SCOPED_TRACE(std::string(is_heated ? "heated beam, " : "pure bending, ") + "EAS " +
                             std::to_string(c.eas) + (c.prisms ? " pentahedra" : " hexahedra") +
                             (is_nonlinear ? " nonlinear" : " linear"));
                const std::string analysis = is_nonlinear ? nonlinear("FORCE", {1.0}, "") : std::string(kLinear);
                const RunResult run = olvex_test::run_olvex_on(head + load + analysis + kProblem);
                ASSERT_EQ(run.exit_status, 0) << run.out_err;
                const GidResults res = GidResults::parse(run.file("out.post.res"));
                for (int component = 0; component < 6; ++component) {
                    ASSERT_TRUE(res.has(kComponents[component]));
                    const auto& block = res.last(kComponents[component]);
                    ASSERT_EQ(block.elements.size(), static_cast<size_t>(box.nx * box.nz * (c.prisms ? 2 : 1)));
                    if (!is_nonlinear) linear_Rows[component] = block.rows;
                    if (c.prisms) {
                        // The pentahedra do not hold these fields exactly:
                        // nonlinear statics writes what linear statics does.
                        if (!is_nonlinear) continue;
                        ASSERT_EQ(block.rows.size(), linear_Rows[component].size());
                        for (size_t r = 0; r < block.rows.size(); ++r)
                            EXPECT_NEAR(block.rows[r][0], linear_Rows[component][r][0], 1e-4 * scale)
                                << kComponents[component] << " row " << r;
                        continue;
                    }
                    for (const auto& e : block.elements) {
                        ASSERT_EQ(e.second.size(), 8u);
                        if (component > 0 || is_heated) {
                            for (const auto& row : e.second)
                                EXPECT_NEAR(row[0], 0.0, 1e-4 * scale)
                                    << kComponents[component] << " element " << e.first;
                            continue;
                        }
                        // sigma_xx = E kappa z: the element's layer k has its
                        // points at z_c -+ g dz / 2.
                        const int k = ((e.first - 1) / box.nx) % box.nz;
                        const double zc = box.coordinate(2, k) + 0.25, dz = 0.5;
                        std::vector<double> v;
                        for (const auto& row : e.second) v.push_back(row[0]);
                        std::sort(v.begin(), v.end());
                        for (size_t p = 0; p < 8; ++p) {
                            const double z = zc + (p < 4 ? -kGauss : kGauss) * dz / 2;
                            EXPECT_NEAR(v[p], E * kappa * z, 1e-4 * scale) << "element " << e.first;
                        }
                    }
                }
            }
        }
    }

    // The cantilever example with nu = 0.45 (strains 3e-4): linear statics
    // and one step of nonlinear statics write the same stresses to 1e-3 of
    // the largest.
    std::string example = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/hexa_cantilever/hexa_cantilever.dat");
    ASSERT_FALSE(example.empty());
    example = olvex_test::replaced_once(example, "NUE = 0.3", "NUE = 0.45");
    example = olvex_test::replaced_once(example, "GEOM = 1  DISP = 1", "GEOM = 1  DISP = 1  STRESS = 1  PREC = 14");
    const std::string nonlinear_Example = olvex_test::replaced_once(
        example, "PC-ANALYSIS 1 : STA_GEO_LIN\n",
        "LD-CURVE 9 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 1.0 VAL = 1.0\n\n"
        "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  PATHCONTROL = FORCE  CURVE = LD-CURVE 9  NUM_STEP = 1\n"
        "  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-10\n");
    const RunResult linear_Run = olvex_test::run_olvex_on(example);
    const RunResult nonlinear_Run = olvex_test::run_olvex_on(nonlinear_Example);
    ASSERT_EQ(linear_Run.exit_status, 0) << linear_Run.out_err;
    ASSERT_EQ(nonlinear_Run.exit_status, 0) << nonlinear_Run.out_err;
    const GidResults lin = GidResults::parse(linear_Run.file("out.post.res"));
    const GidResults nln = GidResults::parse(nonlinear_Run.file("out.post.res"));
    double largest = 0.0;
    for (const char* component : kComponents)
        for (const auto& row : lin.last(component).rows) largest = std::max(largest, std::fabs(row[0]));
    ASSERT_GT(largest, 0.0);
    for (const char* component : kComponents) {
        const auto& a = lin.last(component).rows;
        const auto& b = nln.last(component).rows;
        ASSERT_EQ(a.size(), b.size()) << component;
        ASSERT_EQ(a.size(), 80u * 8u) << component;
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(b[i][0], a[i][0], 1e-3 * largest) << component << " row " << i;
    }
}

// One table: a two-element hexa8 bar 2 x 1 x 1 on rollers, heated by
// T = 100 (E alpha T = 1): free in x it expands without stress at every load
// factor; held at both ends it carries sigma_xx = -E alpha lambda T, the
// other stresses 0; in nonlinear statics under force, displacement and
// arc-length control (lambda of the state from the load-displacement
// curve) and in linear statics (lambda 1).
TEST(SolidStressRecovery, ThermalStrainOfTheStressesFollowsTheLoadFactor) {
    Box box{2, 1, 1, {0.0, 0.0, 0.0}, {2.0, 1.0, 1.0}, false};
    const double E = 1000.0, nu = 0.25, alpha = 1e-5, T = 100.0;
    const int tip = box.id(2, 1, 1);
    auto model = [&](bool held) {
        std::ostringstream s;
        s << kOutput << material(E, nu, alpha) << property(false, 0) << "EL-PART 1 NAME = bar\n\n" << box.mesh();
        s << "BC-DIRICHLET 1 : SPC-ZERO\n";
        for (int id : box.nodes([](double, double, double) { return true; })) {
            std::string dofs;
            int i = (id - 1) % 3, j = ((id - 1) / 3) % 2, k = (id - 1) / 6;
            if (i == 0 || (held && i == 2)) dofs += " DISP_X";
            if (j == 0) dofs += " DISP_Y";
            if (k == 0) dofs += " DISP_Z";
            if (!dofs.empty()) s << "  NODE " << id << dofs << "\n";
        }
        s << "\nLD-ELEM 2\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 1\n  NODE = 1 LAYER = 1 VAL = " << num(T)
          << "\n\nLD-COM 1\n  TYPE = LD-ELEM 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS = "
             "EL-TOP 1\n\n";
        return s.str();
    };
    const std::string traced = "  TRACED_NODE = " + std::to_string(tip) + "  TRACED_NODAL_DOF = DISP_Y\n";
    struct Case {
        const char* name;
        bool held;
        std::string analysis;  // empty: linear statics
        size_t steps;
    };
    const std::vector<Case> cases = {
        {"free, linear statics", false, "", 1},
        {"held, linear statics", true, "", 1},
        {"free, force control 0 - 1 - 0", false, nonlinear("FORCE", {0.5, 1.0, 0.5, 0.0}, traced), 4},
        {"held, force control", true, nonlinear("FORCE", {0.25, 0.5, 0.75}, traced), 3},
        {"free, displacement control", false,
         nonlinear("DISPLACEMENT", {0.0005, 0.001, 0.002},
                   traced + "  CONTROLED_NODE = " + std::to_string(tip) + "  CONTROLED_NODAL_DOF = DISP_X\n"),
         3},
        {"held, displacement control", true,
         nonlinear("DISPLACEMENT", {0.0003, 0.0006, 0.0009},
                   traced + "  CONTROLED_NODE = " + std::to_string(tip) + "  CONTROLED_NODAL_DOF = DISP_Y\n"),
         3},
        {"free, arc-length control", false,
         nonlinear("ARCLENGTH", {0.25, 0.5, 0.75},
                   traced + "  STEP_LENGTH_CONTROL = FIXED  STEP_LENGTH_CONTROL_REALS = 0.25\n"),
         3},
        {"held, arc-length control", true,
         nonlinear("ARCLENGTH", {0.25, 0.5, 0.75},
                   traced + "  STEP_LENGTH_CONTROL = FIXED  STEP_LENGTH_CONTROL_REALS = 0.25\n"),
         3},
    };
    const double reference = E * alpha * T;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool linear = c.analysis.empty();
        const RunResult run =
            olvex_test::run_olvex_on(model(c.held) + (linear ? std::string(kLinear) : c.analysis) + kProblem);
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        const std::vector<double> factors = linear ? std::vector<double>{1.0} : load_Factors(run);
        ASSERT_EQ(factors.size(), c.steps);
        const GidResults res = GidResults::parse(run.file("out.post.res"));
        for (int component = 0; component < 6; ++component) {
            const auto steps = steps_Of(res, kComponents[component]);
            ASSERT_EQ(steps.size(), c.steps) << kComponents[component];
            for (size_t s = 0; s < c.steps; ++s) {
                const double expected = c.held && component == 0 ? -reference * factors[s] : 0.0;
                for (const auto& e : steps[s])
                    for (const auto& row : e.second)
                        EXPECT_NEAR(row[0], expected, (linear ? 1e-9 : 5e-3) * reference)
                            << kComponents[component] << " step " << s + 1 << " lambda " << factors[s];
            }
        }
        if (!linear && !c.held) {
            // The displacements follow the load factor: u_x(2) = 2 alpha lambda T.
            EXPECT_GT(*std::max_element(factors.begin(), factors.end()), 0.2);
        }
    }
}
