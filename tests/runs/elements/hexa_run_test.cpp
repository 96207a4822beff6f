// Whole-program runs on hexahedron models: bad input, and the cantilever
// brick 100 x 10 x 10 (E 210000, nu 0.3, tip load 100 along z shared by
// the end-face nodes) against CalculiX 2.20 on the identical meshes. The
// CalculiX inputs (*.inp) and what it printed (*.ccx_results.txt) are kept
// in tests/data/hexa; the meshes were written by benchmarks/gen_hexa_brick.py.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;

namespace {

std::string data(const std::string& name) { return olvex_test::read_file(olvex_test::test_data("data/hexa/" + name)); }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Node IDs with x = 100 (the loaded end) of an input file.
std::vector<int> tip_Nodes(const std::string& input) {
    std::vector<int> ids;
    std::regex node_line(R"(^\s*NODE (\d+) X (\S+) Y)");
    std::istringstream in(input);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, node_line) && std::fabs(std::stod(m[2]) - 100.0) < 1e-9)
            ids.push_back(std::stoi(m[1]));
    return ids;
}

// u_z of every node in the first displacement block of the GiD results.
std::map<int, double> tip_Uz(const RunResult& run) {
    std::map<int, double> uz;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
    if (results.all().empty()) return uz;
    for (const auto& row : results.all().front().nodes)
        if (row.second.size() >= 3) uz[row.first] = row.second[2];
    return uz;
}

// Mean u_z of the tip nodes.
double mean_Tip_Uz(const RunResult& run, const std::vector<int>& tip) {
    const std::map<int, double> uz = tip_Uz(run);
    double sum = 0.0;
    for (int id : tip) {
        EXPECT_TRUE(uz.count(id)) << "node " << id;
        if (uz.count(id)) sum += uz.at(id);
    }
    return tip.empty() ? 0.0 : sum / static_cast<double>(tip.size());
}

// Mean of the z column of the displacement table CalculiX printed.
double ccx_Mean_Uz(const std::string& results) {
    std::istringstream in(results);
    std::string line;
    double sum = 0.0;
    int count = 0;
    while (std::getline(in, line)) {
        int id;
        double x, y, z;
        if (std::sscanf(line.c_str(), " %d %lf %lf %lf", &id, &x, &y, &z) == 4) {
            sum += z;
            ++count;
        }
    }
    EXPECT_GT(count, 0);
    return sum / count;
}

double run_Mean_Tip_Uz(const std::string& input) {
    const RunResult run = olvex_test::run_olvex_on(input);
    EXPECT_EQ(run.exit_status, 0) << run.out_err;
    return mean_Tip_Uz(run, tip_Nodes(input));
}

// Whether some message holds the text.
bool logged(const std::vector<std::string>& messages, const std::string& text) {
    for (const std::string& m : messages)
        if (m.find(text) != std::string::npos) return true;
    return false;
}

// One cube [0, 2]^3 with the 27 nodes of the quadratic element and the
// record `nel`; `property` and `extra` blocks as given.
std::string cube_Model(const std::string& property, const std::string& nel, const std::string& extra = "",
                       const std::string& material = "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  "
                                                         "DENS = 1.0\n") {
    static const double r[27] = {-1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0, -1, 0, 0, 1, 0, -1, 0, 0};
    static const double s[27] = {-1, -1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0, 0, -1, 0, 1, 0, 0, 0};
    static const double t[27] = {-1, -1, -1, -1, 1, 1, 1, 1, -1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1, -1, 0, 0, 0, 0, 1, 0};
    std::ostringstream m;
    m << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\nPC-SOLVER 1 : SANDIA_LDL\n\n" << material << "\n"
      << property << "\nEL-PART 1 NAME = cube\n\nND-COOR\n";
    for (int a = 0; a < 27; ++a)
        m << "  NODE " << a + 1 << " X " << r[a] + 1.0 << ".0 Y " << s[a] + 1.0 << ".0 Z " << t[a] + 1.0 << ".0\n";
    m << "\nEL-TOP 1\n  " << nel << "\n\nBC-DIRICHLET 1 : SPC-ZERO\n";
    // The face z = 0 is held: its corners, and its mid-side and centre
    // nodes where the record has them.
    const int count = static_cast<int>(std::count(nel.begin(), nel.end(), ' ')) - 3;
    for (int a : {1, 2, 3, 4, 9, 10, 11, 12, 21})
        if (a <= count) m << "  NODE " << a << " DISP_X DISP_Y DISP_Z\n";
    m << "\nLD-NODE 1 TYPE = FORCE\n  NODE 7 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 1.0\n\n" << extra
      << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
      << (extra.empty() ? "" : "  TYPE = LD-ELEM 2 FAC = 1.0\n")
      << "\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\nPC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n"
         "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM\n"
         "  MASTERJOB = PC-ANALYSIS 1\n";
    return m.str();
}

std::string hexa_Property(const std::string& integration, int eas) {
    return "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = " + integration + "\n  MAT = EL-MAT 1\n  EAS = " +
           std::to_string(eas) + "\n";
}

std::string nodes_Record(int count) {
    std::string line = "NEL 1 1 1";
    for (int a = 1; a <= count; ++a) line += " " + std::to_string(a);
    return line;
}

}  // namespace

TEST(HexaRun, OneCubeOfEachNodeCountSolves) {
    for (int count : {8, 20, 27}) {
        const RunResult run = olvex_test::run_olvex_on(cube_Model(hexa_Property("FULL", 0), nodes_Record(count)));
        EXPECT_EQ(run.exit_status, 0) << count << run.out_err;
        EXPECT_NE(run.file("out.post.msh").find("Hexahedra"), std::string::npos);
    }
}

TEST(HexaRun, BadInputEndsTheRunWithItsMessage) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> errors;
    };
    const std::string stvk = "EL-MAT 1 : ST_VENANT_KIRCHHOFF_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n";
    const std::string mirrored = "NEL 1 1 1 5 6 7 8 1 2 3 4";
    const Case cases[] = {
        {"12 nodes", cube_Model(hexa_Property("FULL", 0), nodes_Record(12)),
         {"ERROR in 'InputOlvex_inl_SpiritFunctors_elements':",
          "Element 'HEXA' was defined by an invalid number of nodes (12 nodes)"}},
        {"20 nodes with EAS", cube_Model(hexa_Property("FULL", 9), nodes_Record(20)),
         {"ERROR in 'InputOlvex_inl_SpiritFunctors_elements':", "EAS is only availible for hexahedrals with 8 nodes."}},
        {"nonlinear material", cube_Model(hexa_Property("FULL", 0), nodes_Record(8), "", stvk),
         {"The selected material is not suitable for a linear analysis."}},
        {"mirrored", cube_Model(hexa_Property("FULL", 0), mirrored),
         {"Error in ElementSolidHexa1::calc_Geo_Lin_Stiff:",
          "Element 1: Jacobian determinant -1 at the point (",
          "The element is degenerate or its node order is mirrored. Exit!"}},
        {"EAS with REDUCED", cube_Model(hexa_Property("REDUCED", 15), nodes_Record(8)),
         {"Error in Hexa::Hexa:",
          "Element 1: property 1 asks for enhanced strains (EAS = 15), which need the FULL integration;",
          "the REDUCED integration has only the centre point. Exit!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = olvex_test::run_olvex_on(c.input);
        EXPECT_EQ(run.exit_status, 255);
        for (const std::string& e : c.errors) EXPECT_TRUE(logged(run.err_messages(), e)) << e << "\n" << run.out_err;
    }
}

// The refusal is the reason the run fails, so it stands in out.err.
TEST(HexaRun, PressureAndSnowLoadsAreRefused) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"PRES", {"Error in Element Load setting: Function for element 'HEXA' not yet implemented."}},
        {"SNOW", {"calc_Load_Snow: Function for element 'HEXA' not yet implemented."}}};
    for (const auto& c : cases) {
        const std::string load =
            std::string("LD-ELEM 2 PART = 1\n  TYPE = ") + c.first + " D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 1.0\n\n";
        const RunResult run = olvex_test::run_olvex_on(cube_Model(hexa_Property("FULL", 9), nodes_Record(8), load));
        EXPECT_EQ(run.exit_status, 255) << c.first;
        EXPECT_EQ(run.err_messages(), c.second) << c.first << "\n" << run.out_err;
    }
}

namespace {

// The shared brick under its own weight in place of its tip loads (the
// model of brick_grav_c3d8.inp): the nine tip forces become a dead load of
// the part, 9810 along -z.
std::string self_Weight_Brick() {
    std::string tip_loads = "LD-NODE 1 TYPE = FORCE\n";
    for (int node = 21; node <= 189; node += 21)
        tip_loads += "  NODE " + std::to_string(node) + " D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 11.1111111111\n";
    const std::string text = olvex_test::replaced_once(
        olvex_test::model_text("brick_hexa8.dat"), tip_loads,
        "LD-ELEM 1 PART = 1\n  TYPE = DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 9810.0\n");
    return olvex_test::replaced_once(text, "TYPE = LD-NODE 1 FAC", "TYPE = LD-ELEM 1 FAC");
}

}  // namespace

TEST(HexaRun, BrickOfEightNodeElementsMatchesCalculix) {
    // Regular mesh and the same mesh with moved interior nodes (C3D8).
    EXPECT_NEAR(run_Mean_Tip_Uz(olvex_test::model_text("brick_hexa8.dat")), ccx_Mean_Uz(data("brick_c3d8.ccx_results.txt")), 5e-7);
    EXPECT_NEAR(ccx_Mean_Uz(data("brick_c3d8.ccx_results.txt")), 0.166823, 5e-7);
    const double moved = run_Mean_Tip_Uz(data("brick_moved_hexa8.dat"));
    EXPECT_NEAR(moved, ccx_Mean_Uz(data("brick_moved_c3d8.ccx_results.txt")), 5e-7);
    EXPECT_GT(std::fabs(moved - 0.166823), 1e-3);  // the moved nodes do change the answer
    // Self weight (GRAV 9810 along -z).
    EXPECT_NEAR(run_Mean_Tip_Uz(self_Weight_Brick()), ccx_Mean_Uz(data("brick_grav_c3d8.ccx_results.txt")),
                5e-7 * 4.8e-4);
}

TEST(HexaRun, BrickOfTwentyNodeElementsMatchesCalculix) {
    const std::string full = data("brick_hexa20.dat");
    EXPECT_NEAR(run_Mean_Tip_Uz(full), ccx_Mean_Uz(data("brick_c3d20.ccx_results.txt")), 5e-7);
    // Reduced integration on a 10 x 2 x 2 brick: every tip node as printed.
    const std::string reduced = data("brick_hexa20r.dat");
    const RunResult run = olvex_test::run_olvex_on(reduced);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::map<int, double> uz = tip_Uz(run);
    std::istringstream printed(data("brick_c3d20r.ccx_results.txt"));
    std::string line;
    int compared = 0;
    while (std::getline(printed, line)) {
        int id;
        double x, y, z;
        if (std::sscanf(line.c_str(), " %d %lf %lf %lf", &id, &x, &y, &z) != 4) continue;
        ASSERT_TRUE(uz.count(id)) << "node " << id;
        EXPECT_NEAR(uz.at(id), z, 1e-6) << "node " << id;
        ++compared;
    }
    EXPECT_EQ(compared, 21);
    // One element through the cross-section: the reduced rule leaves each
    // element a zero-energy mode that the column does not restrain, so the
    // model is a mechanism and the solver refuses it.
    const RunResult column = olvex_test::run_olvex_on(replaced(full, "INT_TYPE_HEXA = FULL", "INT_TYPE_HEXA = REDUCED"));
    EXPECT_EQ(column.exit_status, 255);
    EXPECT_NE(column.out_err.find("has no stiffness"), std::string::npos) << column.out_err;
}

TEST(HexaRun, EnhancedStrainsRemoveTheBendingStiffening) {
    // Beam value P L^3 / 3 E I = 100 * 100^3 / (3 * 210000 * 10^4 / 12).
    const double beam = 0.190476;
    const std::string plain = olvex_test::model_text("brick_hexa8.dat");
    EXPECT_LT(run_Mean_Tip_Uz(plain), 0.89 * beam);  // the plain element is too stiff
    for (int m : {9, 15, 24, 30}) {
        SCOPED_TRACE(m);
        const double uz = run_Mean_Tip_Uz(replaced(plain, "EAS = 0", "EAS = " + std::to_string(m)));
        EXPECT_NEAR(uz, beam, 0.02 * beam);
        // Nine enhanced modes reproduce CalculiX's incompatible-mode C3D8I here.
        if (m == 9) {
            EXPECT_NEAR(uz, ccx_Mean_Uz(data("brick_c3d8i.ccx_results.txt")), 5e-7);
        }
    }
}

TEST(HexaRun, EigenfrequenciesMatchCalculix) {
    // The model has density 1; CalculiX's has 7.85e-9. The eigenvalues scale
    // with 1 / density, the frequencies with 1 / sqrt(density).
    const RunResult run = olvex_test::run_olvex_on(data("brick_freq_hexa8.dat"));
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    std::vector<double> olvex, ccx;
    const std::vector<std::string> log = run.log_messages();
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == "  Number |   Eigenfrequency    |      Eigenvalue   ")
            for (size_t k = i + 2; k < log.size(); ++k) {
                int n;
                double f, lambda;
                if (std::sscanf(log[k].c_str(), "%d %lf %lf", &n, &f, &lambda) != 3) break;
                olvex.push_back(f / std::sqrt(7.85e-9));
            }
    std::istringstream in(data("brick_freq_c3d8.ccx_results.txt"));
    std::string line;
    bool table = false;
    while (std::getline(in, line)) {
        if (line.find("E I G E N V A L U E   O U T P U T") != std::string::npos) table = true;
        if (line.find("P A R T I C I P A T I O N") != std::string::npos) break;
        int n;
        double lambda, omega, f, im;
        if (table && std::sscanf(line.c_str(), " %d %lf %lf %lf %lf", &n, &lambda, &omega, &f, &im) == 5)
            ccx.push_back(f);
    }
    ASSERT_EQ(ccx.size(), 5u);
    ASSERT_EQ(olvex.size(), 5u) << run.out_log;
    for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(olvex[k], ccx[k], 1e-5 * ccx[k]) << "mode " << k + 1;
}

TEST(HexaRun, CantileverExampleGivesTheIncompatibleModeDeflection) {
    const std::string example = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/hexa_cantilever/hexa_cantilever.dat");
    ASSERT_FALSE(example.empty());
    // The GiD file holds the default precision here: agreement to 5 digits.
    EXPECT_NEAR(run_Mean_Tip_Uz(example), ccx_Mean_Uz(data("brick_c3d8i.ccx_results.txt")), 5e-6);
}

// Nonlinear statics writes the second Piola-Kirchhoff stress of the
// Green-Lagrange strain for solids, not the Cauchy stress. A unit cube
// (E 1000, nu 0.3) on three symmetry planes, pulled along z by 264 on its
// top face: with the stretch s = 1.2, E_zz = (s^2 - 1) / 2 = 0.22 and the
// uniaxial S_zz = E E_zz = 220, whose first Piola-Kirchhoff stress s S_zz =
// 264 is the load per reference area. The Cauchy stress would be s S_zz / q^2
// = 304.1 with the lateral stretch q^2 = 1 - 2 nu E_zz = 0.868.
TEST(HexaRun, NonlinearStaticsWritesTheSecondPiolaKirchhoffStress) {
    std::ostringstream m;
    m << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  STRESS = 1  PREC = 16\n\nPC-SOLVER 1 : CROUT_SKYLINE\n\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n\n"
      << hexa_Property("FULL", 0) << "\nEL-PART 1 NAME = cube\n\nND-COOR\n";
    const int x[8] = {0, 1, 1, 0, 0, 1, 1, 0}, y[8] = {0, 0, 1, 1, 0, 0, 1, 1}, z[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (int a = 0; a < 8; ++a) m << "  NODE " << a + 1 << " X " << x[a] << " Y " << y[a] << " Z " << z[a] << "\n";
    m << "\nEL-TOP 1\n  NEL 1 1 1 1 2 3 4 5 6 7 8\n\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int a = 0; a < 8; ++a) {
        std::string dofs = std::string(x[a] == 0 ? " DISP_X" : "") + (y[a] == 0 ? " DISP_Y" : "") +
                           (z[a] == 0 ? " DISP_Z" : "");
        if (!dofs.empty()) m << "  NODE " << a + 1 << dofs << "\n";
    }
    m << "\nLD-NODE 1 TYPE = FORCE\n";
    for (int a = 5; a <= 8; ++a) m << "  NODE " << a << " D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 66.0\n";
    m << "\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 1.0 VAL = 0.25\n  TIME = 2.0 VAL = 0.5\n  TIME = 3.0 VAL = 0.75\n"
         "  TIME = 4.0 VAL = 1.0\n\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\nPC-ANALYSIS 1 : STA_GEO_NONLIN\n"
         "  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE  OUTPUT = PC-OUT 1\n"
         "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
         "  NUM_STEP = 4  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-10\n"
         "  TRACED_NODE = 7  TRACED_NODAL_DOF = DISP_Z\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    const RunResult run = olvex_test::run_olvex_on(m.str());
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const olvex_test::GidResults res = olvex_test::GidResults::parse(run.file("out.post.res"));
    EXPECT_NEAR(res.last("Displacement").node(7)[2], 0.2, 1e-8);
    const olvex_test::GidResult& sz = res.last("Sig Z");
    ASSERT_EQ(sz.rows.size(), 8u);
    for (const std::vector<double>& point : sz.rows) EXPECT_NEAR(point[0], 220.0, 1e-5);
    for (const std::vector<double>& point : res.last("Sig X").rows) EXPECT_NEAR(point[0], 0.0, 1e-6);
}
