// Whole-program runs of the subspace iteration on the supernodal factor of
// K: eigenvalues of a clamped cube of hexahedra against the skyline solver
// of the earlier program and CalculiX, buckling factors and a nonlinear
// stability check with the LDL solver against CROUT_SKYLINE, statics of
// mixed models against CROUT_SKYLINE, and the refusal of an unsupported
// model.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <suitesparse/cholmod.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    for (; at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// The model that benchmarks/gen_hexa_brick.py n n n --freq 10 writes: a cube
// of n^3 8-node hexahedra of unit edge (E 210000, nu 0.3, density 7.85e-9),
// every node of the face x = 0 held, the 10 lowest eigenfrequencies. With
// clamped = false only node 1 is held, along x.
std::string cube_Model(int n, bool clamped = true, int num_root = 10) {
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n"
      << "PC-SOLVER 1 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 500  REL_TOLERANCE = 1e-12\n\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 210000.0  NUE = 0.3  DENS = 7.85e-9\n\n"
      << "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n\n"
      << "EL-PART 1 NAME = brick\n\nND-COOR\n";
    auto id = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                s << "  NODE " << id(i, j, k) << " X " << i << ".0 Y " << j << ".0 Z " << k << ".0\n";
    s << "\nEL-TOP 1\n";
    int e = 0;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                s << "  NEL " << ++e << " 1 1 " << id(i, j, k) << " " << id(i + 1, j, k) << " " << id(i + 1, j + 1, k)
                  << " " << id(i, j + 1, k) << " " << id(i, j, k + 1) << " " << id(i + 1, j, k + 1) << " "
                  << id(i + 1, j + 1, k + 1) << " " << id(i, j + 1, k + 1) << "\n";
    s << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    if (clamped)
        for (int k = 0; k <= n; ++k)
            for (int j = 0; j <= n; ++j) s << "  NODE " << id(0, j, k) << " DISP_X DISP_Y DISP_Z\n";
    else
        s << "  NODE 1 DISP_X\n";
    s << "\nLD-COM 1\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << "PC-ANALYSIS 1 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
      << "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = " << num_root << "\n\n"
      << "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return s.str();
}

// name -> the 10 eigenvalues of a line "name v1 ... v10" of the data file.
std::map<std::string, std::vector<double>> reference_Eigenvalues() {
    std::map<std::string, std::vector<double>> table;
    std::istringstream in(olvex_test::read_file(olvex_test::test_data("data/eigen/cube_hexa8_eigenvalues.txt")));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        double v;
        while (fields >> v) table[name].push_back(v);
    }
    return table;
}

TEST(SupernodalEigenRuns, CubeEigenvaluesMatchTheSkylineSolverAndCalculix) {
    const std::map<std::string, std::vector<double>> reference = reference_Eigenvalues();
    for (int n : {8, 16}) {
        SCOPED_TRACE(n);
        const RunResult run = run_olvex_on(cube_Model(n));
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        EXPECT_NE(run.out_log.find("supernodal LL' factorization of " + std::to_string(3 * n * (n + 1) * (n + 1)) +
                                   " equations"),
                  std::string::npos);
        const std::vector<double> olvex = run.final_eigenvalues();
        const std::vector<double>& skyline = reference.at("skyline_n" + std::to_string(n));
        const std::vector<double>& ccx = reference.at("ccx_n" + std::to_string(n));
        ASSERT_EQ(olvex.size(), 10u) << run.out_log;
        ASSERT_EQ(skyline.size(), 10u);
        ASSERT_EQ(ccx.size(), 10u);
        for (size_t k = 0; k < 10; ++k) {
            EXPECT_NEAR(olvex[k], skyline[k], 1e-9 * skyline[k]) << "mode " << k + 1;
            EXPECT_NEAR(olvex[k], ccx[k], 1e-6 * ccx[k]) << "mode " << k + 1;
        }
    }
}

// The block solve of the iteration over the family of NUM_ROOT (blocks of
// 2 to 23 vectors) on cubes of 4, 6 and 8 elements a side: the lowest
// NUM_ROOT eigenvalues against CalculiX's on the identical mesh (7 digits),
// pairs and a pair cut by the block among them, each run complete by the
// count of the shifted matrix.
TEST(SupernodalEigenRuns, CubeEigenvaluesMatchCalculixForEveryNumRoot) {
    const std::map<std::string, std::vector<double>> reference = reference_Eigenvalues();
    for (const int n : {4, 6, 8})
        for (const int num_root : {1, 4, 10, 15}) {
            SCOPED_TRACE("cube " + std::to_string(n) + ", NUM_ROOT " + std::to_string(num_root));
            const RunResult run = run_olvex_on(cube_Model(n, true, num_root));
            ASSERT_EQ(run.exit_status, 0) << run.out_err;
            EXPECT_NE(run.out_log.find("eigenvalues lie below the shift"), std::string::npos) << run.out_log;
            const std::vector<double> olvex = run.final_eigenvalues();
            const std::vector<double>& ccx = reference.at("ccx15_n" + std::to_string(n));
            ASSERT_EQ(olvex.size(), static_cast<std::size_t>(std::min(num_root, 10))) << run.out_log;
            for (std::size_t k = 0; k < olvex.size(); ++k) EXPECT_NEAR(olvex[k], ccx[k], 1e-6 * ccx[k]) << "mode " << k + 1;
            // All NUM_ROOT values from the table of the analysis ("%e":
            // 7 digits, as CalculiX's: both roundings within 1.1e-6).
            std::vector<double> listed;
            const std::size_t table = run.out_log.find("Number |");
            ASSERT_NE(table, std::string::npos) << run.out_log;
            std::istringstream rows(run.out_log.substr(table));
            std::string line;
            while (std::getline(rows, line)) {
                int number = 0;
                double frequency = 0.0, eigenvalue = 0.0;
                const std::size_t at = line.find(") ");
                if (std::sscanf(line.c_str() + (at == std::string::npos ? 0 : at + 2), "%d %lf %lf", &number,
                                &frequency, &eigenvalue) == 3 &&
                    number == static_cast<int>(listed.size()) + 1)
                    listed.push_back(eigenvalue);
            }
            ASSERT_EQ(listed.size(), static_cast<std::size_t>(num_root)) << run.out_log;
            for (std::size_t k = 0; k < listed.size(); ++k)
                EXPECT_NEAR(listed[k], ccx[k], 1.1e-6 * ccx[k]) << "mode " << k + 1;
        }
}

// The cube held at one node along x has five rigid-body motions: the
// factorization of K meets a pivot lost in rounding, and the run ends naming
// the node and the DOF, as a static run does.
TEST(SupernodalEigenRuns, AnUnsupportedCubeIsRefusedNamingNodeAndDof) {
    const RunResult run = run_olvex_on(cube_Model(3, false));
    EXPECT_EQ(run.exit_status, 255);
    const std::vector<std::string> err = run.err_messages();
    ASSERT_GE(err.size(), 3u) << run.out_err;
    EXPECT_EQ(err[0], "Error in SolverEigenSubspaceIt::solve_Eigen_System:");
    EXPECT_NE(err[1].find("is lost in rounding"), std::string::npos) << err[1];
    // "Equation 97 (node 33, DISP_Y) has no stiffness: ..."
    int equation = 0, node = 0;
    char dof[32] = "";
    ASSERT_EQ(std::sscanf(err[2].c_str(), "Equation %d (node %d, %31[A-Z_])", &equation, &node, dof), 3) << err[2];
    EXPECT_GE(node, 1);
    EXPECT_LE(node, 64);
    EXPECT_EQ(err[2].substr(err[2].find(')')),
              ") has no stiffness: the model is not supported against rigid-body motion or is a mechanism.");
}

// The processors OpenBLAS itself counts for this process (it follows the
// process's affinity, which a run started from here inherits), or 0 where
// the system's BLAS is not OpenBLAS. Looked up as the program does: through
// the CHOLMOD library that loads it.
int blas_Processors() {
    const std::string soname = "libcholmod.so." + std::to_string(CHOLMOD_MAIN_VERSION);
    void* cholmod = dlopen(soname.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (cholmod == nullptr) return 0;
    using GetIntFn = int (*)();
    auto procs = reinterpret_cast<GetIntFn>(dlsym(cholmod, "openblas_get_num_procs"));
    return procs != nullptr ? procs() : 0;
}

// The factorization runs on one BLAS thread unless the user sets the number
// through OpenBLAS's environment variables; its log line says how many: the
// number asked for, and never more than the processors OpenBLAS counts.
TEST(SupernodalEigenRuns, FactorizationThreadsFollowTheEnvironment) {
    const int processors = blas_Processors();
    if (processors < 1) GTEST_SKIP() << "the system's BLAS is not OpenBLAS: it reports no thread count";
    struct Saved {
        std::string name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v != nullptr, v != nullptr ? v : ""});
        unsetenv(name);
    }
    const std::string model = cube_Model(2);
    auto threads_Of = [&model](const char* name, const char* value) {
        if (name != nullptr) setenv(name, value, 1);
        const RunResult run = run_olvex_on(model);
        if (name != nullptr) unsetenv(name);
        EXPECT_EQ(run.exit_status, 0) << run.out_err;
        const std::size_t at = run.out_log.find("BLAS threads: ");
        return at == std::string::npos ? -1 : std::atoi(run.out_log.c_str() + at + 14);
    };
    EXPECT_EQ(threads_Of(nullptr, ""), 1);
    EXPECT_EQ(threads_Of("OPENBLAS_NUM_THREADS", "2"), std::min(2, processors));
    EXPECT_EQ(threads_Of("OMP_NUM_THREADS", "3"), std::min(3, processors));
    for (const Saved& s : saved)
        if (s.set) setenv(s.name.c_str(), s.value.c_str(), 1);
}

// The buckling strip of the examples (Euler's cantilever, load factor 24.674
// under a unit tip load) under a tip load of 1e-8: load factors of about
// 2.5e9, whose fixed-notation table in out.log holds 16 digits.
std::string strip_Model(const std::string& linear_solver) {
    std::string model =
        olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/shell_buckling/shell_buckling.dat");
    model = replaced(model, "VAL = 0.5\n", "VAL = 0.5e-8\n");
    return replaced(model, "PC-SOLVER 2 : CROUT_SKYLINE", "PC-SOLVER 2 : " + linear_solver);
}

TEST(SupernodalEigenRuns, ShellBucklingWithEveryLinearSolverGivesTheFactorsOfCrout) {
    const RunResult crout = run_olvex_on(strip_Model("CROUT_SKYLINE"));
    ASSERT_EQ(crout.exit_status, 0) << crout.out_err;
    const std::vector<double> expected = crout.final_eigenvalues();
    ASSERT_EQ(expected.size(), 3u) << crout.out_log;
    // Euler: P = (2k - 1)^2 pi^2 E I / (4 L^2), E I = 1.2e7 * 0.1^3 / 12 = 1000.
    EXPECT_NEAR(expected[0], M_PI * M_PI * 1000.0 / 400.0 * 1e8, 2e-3 * expected[0]);
    for (const char* solver : {"SANDIA_LDL", "MKL_CG MAX_NUM_ITER = 2000  REL_TOLERANCE = 1e-14"}) {
        SCOPED_TRACE(solver);
        const RunResult run = run_olvex_on(strip_Model(solver));
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        const std::vector<double> factors = run.final_eigenvalues();
        ASSERT_EQ(factors.size(), 3u) << run.out_log;
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(factors[k], expected[k], 1e-9 * expected[k]) << "mode " << k + 1;
    }
}

// The strip under nonlinear statics, loaded in three steps to 3/4 of its
// buckling load, with the eigenvalue check of the tangent after every step:
// the LDL solver ends with the estimated critical load factor of
// CROUT_SKYLINE.
std::string nonlinear_Strip(const std::string& solver) {
    std::string model =
        olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/shell_buckling/shell_buckling.dat");
    model = replaced(model, "PC-SOLVER 2 : CROUT_SKYLINE", "PC-SOLVER 2 : " + solver);
    const std::size_t analysis = model.find("PC-ANALYSIS 1 : LINEAR_BUCKLING");
    return model.substr(0, analysis) +
           "LD-CURVE 2 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 3.0 VAL = 18.0\n\n"
           "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 2\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
           "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 2\n  NUM_STEP = 3\n"
           "  MAX_ITER_EQUILIBRIUM = 30\n  EQUILIBRIUM_ACCURACY = 1e-10\n"
           "  SIMULTANEOUS_EIGENVALUE_ANALYSIS = 1\n  EIGEN_SOLVER = PC-SOLVER 1\n\n"
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

std::vector<double> critical_Factors(const RunResult& run) {
    std::vector<double> factors;
    for (const std::string& line : run.log_messages()) {
        double f;
        if (std::sscanf(line.c_str(), "Estimated critical load factor: %lf", &f) == 1) factors.push_back(f);
    }
    return factors;
}

TEST(SupernodalEigenRuns, NonlinearStabilityCheckWithLdlEndsWithTheCriticalFactorOfCrout) {
    const RunResult crout = run_olvex_on(nonlinear_Strip("CROUT_SKYLINE"));
    ASSERT_EQ(crout.exit_status, 0) << crout.out_err;
    const RunResult ldl = run_olvex_on(nonlinear_Strip("SANDIA_LDL"));
    ASSERT_EQ(ldl.exit_status, 0) << ldl.out_err;
    const std::vector<double> expected = critical_Factors(crout);
    const std::vector<double> factors = critical_Factors(ldl);
    ASSERT_EQ(expected.size(), 2u) << crout.out_log;  // estimated from the second step on
    ASSERT_EQ(factors.size(), expected.size()) << ldl.out_log;
    for (size_t k = 0; k < factors.size(); ++k) EXPECT_NEAR(factors[k], expected[k], 1e-6 * expected[k]) << k;
    const std::vector<double> crout_Last = crout.final_eigenvalues();
    const std::vector<double> ldl_Last = ldl.final_eigenvalues();
    ASSERT_EQ(ldl_Last.size(), crout_Last.size());
    // The table holds six decimals: the smallest eigenvalue (about 0.08)
    // compares to them.
    ASSERT_EQ(ldl_Last.size(), 5u);
    for (size_t k = 0; k < ldl_Last.size(); ++k)
        EXPECT_NEAR(ldl_Last[k], crout_Last[k], 1e-9 * std::fabs(crout_Last[k]) + 1.5e-6) << k;
}

}  // namespace

namespace {

// A cube of n^3 unit hexahedra (x slightly sheared, z slightly warped so
// that no symmetry hides an error), clamped at z = 0, with the features of
// `kind`: "shell" a SHELL8 skin on the face x = n sharing its nodes (six
// unknowns at its nodes, three at the others) and TRUSS1 braces on the top;
// "ties" the face y = 0 held in y (and its edge x = 0 in x too) and
// MPC-COUPLING of DISP_Z along the top edge y = n and of DISP_X over the
// face x = n; "rbe" an RBE of the top face's nodes with i + j < n, j >= 1,
// to its middle node. Forces on the top edge x = n and at one corner.
std::string mixed_Cube(int n, const std::string& kind, const std::string& solver) {
    const int m = n + 1;
    const auto id = [m](int i, int j, int k) { return 1 + i + m * (j + m * k); };
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 15\nPC-SOLVER 1 : " << solver << "\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
      << "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n";
    if (kind == "shell")
        s << "EL-PROP 2 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
          << "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n"
          << "EL-PROP 3 : TRUSS1\n  AREA = 0.01\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n";
    s << "EL-PART 1 NAME = block\nND-COOR\n";
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i)
                s << "  NODE " << id(i, j, k) << " X " << i + 0.01 * j << " Y " << j << " Z " << k + 0.013 * i * j / n
                  << "\n";
    s << "EL-TOP 1\n";
    int e = 1;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                s << "  NEL " << e++ << " 1 1 " << id(i, j, k) << " " << id(i + 1, j, k) << " " << id(i + 1, j + 1, k)
                  << " " << id(i, j + 1, k) << " " << id(i, j, k + 1) << " " << id(i + 1, j, k + 1) << " "
                  << id(i + 1, j + 1, k + 1) << " " << id(i, j + 1, k + 1) << "\n";
    if (kind == "shell") {
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                s << "  NEL " << e++ << " 1 2 " << id(n, j, k) << " " << id(n, j + 1, k) << " " << id(n, j + 1, k + 1)
                  << " " << id(n, j, k + 1) << "\n";
        for (int j = 0; j < n; ++j) s << "  NEL " << e++ << " 1 3 " << id(0, j, n) << " " << id(n, j + 1, n) << "\n";
    }
    s << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) s << "  NODE " << id(i, j, 0) << " DISP_X DISP_Y DISP_Z\n";
    if (kind == "shell")
        for (int j = 0; j < m; ++j)
            s << "  NODE " << id(n, j, 0) << " DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n";
    std::string cases = "  TYPE = BC-DIRICHLET 1\n";
    if (kind == "ties") {
        for (int k = 1; k < m; ++k)
            for (int i = 0; i < m; ++i) s << "  NODE " << id(i, 0, k) << (i == 0 ? " DISP_X DISP_Y\n" : " DISP_Y\n");
        s << "BC-DIRICHLET 2 : MPC-COUPLING\n  DOFS = DISP_Z NODES = ";
        for (int i = 0; i < m; ++i) s << (i ? ", " : "") << id(i, n, n);
        s << "\n  DOFS = DISP_X NODES = ";
        for (int j = 1; j < m; j += 2) s << (j > 1 ? ", " : "") << id(n, j, n - 1) << ", " << id(n, j, n);
        s << "\n";
        cases += "  TYPE = BC-DIRICHLET 2\n";
    }
    if (kind == "rbe") {
        s << "BC-DIRICHLET 2 : RBE\n  MASTERNODE = NODE " << id(n / 2, n / 2, n)
          << "\n  DOFS = DISP_X DISP_Y DISP_Z NODES = ";
        bool first = true;
        for (int j = 1; j < m; ++j)
            for (int i = 0; i + j < n; ++i)
                if (i != n / 2 || j != n / 2) {
                    s << (first ? "" : ", ") << id(i, j, n);
                    first = false;
                }
        s << "\n";
        cases += "  TYPE = BC-DIRICHLET 2\n";
    }
    s << "LD-NODE 1 TYPE = FORCE\n";
    for (int j = 0; j < m; ++j) s << "  NODE " << id(n, j, n) << " D1 = 0.3 D2 = -0.2 D3 = 1.0 VAL = 1.0\n";
    s << "  NODE " << id(0, n, n) << " D1 = 1.0 D2 = 0.5 D3 = 0.0 VAL = 2.0\n"
      << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n"
      << cases << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
      << "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
      << "  DOMAIN = EL-DOMAIN 1\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return s.str();
}

}  // namespace

// Statics of cubes of 15^3 hexahedra (11,000 to 12,300 equations: the LDL
// solver orders them with METIS over the groups of equations with one
// pattern) whose nodes carry three or six unknowns, some of them held,
// shared by ties or tied to a master: every displacement equals the skyline
// solver's (a factorization of its own, in the node order) to 1e-12 of the
// largest.
TEST(SupernodalStaticRuns, MixedModelsOnTheGroupOrderingEqualTheSkylineSolver) {
    for (const std::string kind : {"shell", "ties", "rbe"}) {
        SCOPED_TRACE(kind);
        const RunResult ldl = run_olvex_on(mixed_Cube(15, kind, "SANDIA_LDL"));
        const RunResult sky = run_olvex_on(mixed_Cube(15, kind, "CROUT_SKYLINE"));
        ASSERT_EQ(ldl.exit_status, 0) << ldl.out_err;
        ASSERT_EQ(sky.exit_status, 0) << sky.out_err;
        EXPECT_EQ(ldl.out_err, "");
        const olvex_test::GidResults a = olvex_test::GidResults::parse(ldl.file("out.post.res"));
        const olvex_test::GidResults b = olvex_test::GidResults::parse(sky.file("out.post.res"));
        const auto& u = a.first("Displacement").nodes;
        const auto& v = b.first("Displacement").nodes;
        ASSERT_EQ(u.size(), v.size());
        double largest = 0.0, worst = 0.0;
        for (const auto& [node, values] : u) {
            ASSERT_EQ(v.count(node), 1u) << node;
            for (size_t c = 0; c < values.size(); ++c) {
                largest = std::max(largest, std::fabs(values[c]));
                worst = std::max(worst, std::fabs(values[c] - v.at(node)[c]));
            }
        }
        EXPECT_GT(largest, 1e-3);
        EXPECT_LE(worst, 1e-12 * largest);
    }
}
