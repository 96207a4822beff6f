// Linear Newmark time integration of a prestressed membrane plate: the
// one-off costs (equation numbering with the dry run, assembly of K, M and
// the effective matrix) and the cost per time step, for a direct solver.
//
//   bench_dynamic_newmark [n] [solver] [steps] [scratch folder]
//       n:      elements per side (default 182: about 10^5 equations)
//       solver: SANDIA_LDL | CROUT_SKYLINE (default SANDIA_LDL)
//       steps:  time steps (default 100)
//
// The square plate (side 10, thickness 0.001, E = 2e5, nu = 0.3, density
// 1000, prestress 1000 in both directions) is held along its edges; its
// interior nodes move in x, y and z. A force along z at the middle node
// starts at t = dt. The model is written as an input file and read by the
// program's own reader; the analysis is then driven step by step.

#include "Timing.h"
#include "control/GlobalObjectManager.h"
#include "control/analysis/dynamic/AnalysisDynamicNewmark_Lin.h"
#include "input/InputControl.h"
#include "input/olvex/InputOlvex.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

double wall_Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void write_Model(const std::string& path, int n, const std::string& solver, int steps) {
    std::ofstream out(path);
    const double side = 10.0, dt = 1e-3;
    out << "PC-OUT 1 : GID\n  GEOM = 0  DISP = 0\n\n";
    out << "PC-SOLVER 1 : " << solver << "\n\n";
    out << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 200000.0  NUE = 0.3  DENS = 1000.0\n\n";
    out << "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.001\n"
           "  SIG11 = 1000.0  SIG22 = 1000.0  SIG12 = 0.0\n"
           "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n\n";
    out << "EL-PART 1 NAME = plate\n\nND-COOR\n";
    auto node = [n](int i, int j) { return 1 + i + (n + 1) * j; };
    char line[200];
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            std::snprintf(line, sizeof line, "  NODE %d X %.10f Y %.10f Z 0.0\n", node(i, j), side * i / n,
                          side * j / n);
            out << line;
        }
    out << "\nEL-TOP 1\n";
    int e = 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            std::snprintf(line, sizeof line, "  NEL %d 1 1 %d %d %d %d\n", e++, node(i, j), node(i + 1, j),
                          node(i + 1, j + 1), node(i, j + 1));
            out << line;
        }
    out << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            if (i == 0 || j == 0 || i == n || j == n) out << "  NODE " << node(i, j) << " DISP_X DISP_Y DISP_Z\n";
    out << "\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = " << dt << " VAL = 1.0\n"
        << "  TIME = 1000.0 VAL = 1.0\n\n";
    out << "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE " << node(n / 2, n / 2)
        << " D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 1.0\n\n";
    out << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n";
    out << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n";
    out << "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  ENDTIME = " << (steps - 0.5) * dt
        << "  TIMESTEP = " << dt << "\n  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n"
        << "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n";
    out << "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 182;
    const std::string solver = argc > 2 ? argv[2] : "SANDIA_LDL";
    const int steps = argc > 3 ? std::atoi(argv[3]) : 100;
    const std::string folder = argc > 4 ? argv[4] : "/tmp";
    const std::string path = folder + "/olvex_bench_dynamic.dat";
    write_Model(path, n, solver, steps);

    GlobalObjectManager* registry = new GlobalObjectManager();
    double w0 = wall_Seconds();
    InputControl input(path, folder + "/olvex_bench_out", "", registry);
    input.load_Problem();
    const double t_read = wall_Seconds() - w0;
    auto* analysis = dynamic_cast<AnalysisDynamicNewmark_Lin*>(InputOlvex::Analysis_Map[1]);
    if (!analysis) {
        std::fprintf(stderr, "no linear Newmark analysis read\n");
        return 1;
    }

    w0 = wall_Seconds();
    analysis->define_EquationSystem();
    const double t_define = wall_Seconds() - w0;
    w0 = wall_Seconds();
    analysis->compute_GlobalMatrices();
    const double t_assemble = wall_Seconds() - w0;
    w0 = wall_Seconds();
    analysis->set_Initial_Conditions();
    analysis->check_initalLoad();
    const double t_initial = wall_Seconds() - w0;

    analysis->set_Time(analysis->get_Start_Time());
    w0 = wall_Seconds();
    analysis->solve4NextTimestep();
    const double t_first = wall_Seconds() - w0;
    w0 = wall_Seconds();
    int taken = 1;
    while (analysis->is_Time_Left()) {
        analysis->solve4NextTimestep();
        ++taken;
    }
    const double t_rest = wall_Seconds() - w0;
    const GlobalMatrixBasis* K = analysis->give_Effective_Stiffness_Matrix();
    const double z = analysis->give_Displacement_Vector()->comp_Norm_Max();

    std::printf("membrane plate %d x %d, %s: %d equations, %d steps\n", n, n, solver.c_str(), K->get_NRows(), taken);
    std::printf("  reading the input            %8.3f s\n", t_read);
    std::printf("  numbering + dry run          %8.3f s\n", t_define);
    std::printf("  assembly of K, M, K_eff      %8.3f s\n", t_assemble);
    std::printf("  initial conditions           %8.3f s\n", t_initial);
    std::printf("  first step                   %8.3f s\n", t_first);
    std::printf("  each further step            %8.4f s  (%d steps %.3f s)\n", taken > 1 ? t_rest / (taken - 1) : 0.0,
                taken - 1, t_rest);
    std::printf("  largest displacement         %.6e\n", z);
    return 0;
}
