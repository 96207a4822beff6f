// Form finding of a hypar membrane of 2 n^2 three-node membrane elements
// (n = 224: about 10^5 triangles and 1.5 10^5 equations), straight edges
// held, isotropic prestress, Lagrange type UPDATED, LDL solver: 3 steps of 3
// Newton iterations each, through the entry points the coupled analysis uses.
//
//   bench_formfinding [n] [scratch folder]        (n = 224 by default)
//
// Reports the assembly of tangent and residual (timed on its own, three
// times, at the start shape), the time per Newton iteration of the step loop
// and the solve as the difference of the two, and the assembly time per
// element, which must stay flat as n grows.

#include "Timing.h"
#include "control/GlobalObjectManager.h"
#include "control/analysis/formfinding/AnalysisFormfinding.h"
#include "input/InputControl.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/solver/SolverSandiaLDL.h"
#include "output/LogSinks.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string write_Model(const std::string& folder, int n) {
    const std::string path = folder + "/olvex_bench_formfinding.dat";
    std::ofstream out(path);
    out << "PC-OUT 1 : GID\n  GEOM = 0  DISP = 0\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.0  DENS = 0.0\n\n"
           "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.01\n"
           "  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0\n  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n"
           "  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = UPDATED\n\nEL-PART 1 NAME = membrane\n\nND-COOR\n";
    auto id = [n](int i, int j) { return 1 + i + (n + 1) * j; };
    auto edge = [n](int i, int j) { return i == 0 || j == 0 || i == n || j == n; };
    const double h = 0.5;
    char line[160];
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = double(i) / n, y = double(j) / n;
            const double z = edge(i, j) ? h * (x + y - 2.0 * x * y) : 0.5 * h;
            std::snprintf(line, sizeof line, "  NODE %d X %.10g Y %.10g Z %.10g\n", id(i, j), x, y, z);
            out << line;
        }
    out << "\nEL-TOP 1\n";
    int e = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            std::snprintf(line, sizeof line, "  NEL %d 1 1 %d %d %d\n", ++e, id(i, j), id(i + 1, j), id(i + 1, j + 1));
            out << line;
            std::snprintf(line, sizeof line, "  NEL %d 1 1 %d %d %d\n", ++e, id(i, j), id(i + 1, j + 1), id(i, j + 1));
            out << line;
        }
    out << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            if (edge(i, j)) out << "  NODE " << id(i, j) << " DISP_X DISP_Y DISP_Z\n";
    out << "\nLD-COM 1\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
           "PC-ANALYSIS 1 : FORMFINDING\n  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1\n"
           "  OUTPUT = PC-OUT 1  FORMFINDING_STEP = 3\n"
           "  MAX_ITER_EQUILIBRIUM = 3  EQUILIBRIUM_ACCURACY = 1e-300\n\n"
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 224;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string path = write_Model(folder, n);
    if (chdir(folder.c_str()) != 0) return 1;

    GlobalObjectManager* registry = new GlobalObjectManager();
    double t = get_clock_seconds();
    InputControl* input = new InputControl(path, "out", "", registry);
    input->load_Problem();
    std::printf("reading %d triangles: %.2f s\n", 2 * n * n, get_elapsed_seconds(t));

    auto* analysis = dynamic_cast<AnalysisFormfinding*>(registry->get_Masterjobs().at(0));
    t = get_clock_seconds();
    analysis->define_EquationSystem();
    std::printf("equation system (%d equations, sparsity and ordering): %.2f s\n",
                analysis->get_Displacements()->get_Size(), get_elapsed_seconds(t));
    double assembly = 0.0;
    for (int k = 0; k < 3; ++k) {
        t = get_clock_seconds();
        analysis->assemble_EquationSystem();
        assembly += get_elapsed_seconds(t) / 3.0;
    }
    // One solve of the assembled system on its own, as linear statics makes it.
    {
        auto* solver = registry->get_SolverLin_Of_Id(1, true);
        GlobalVectorBasis* x = solver->create_Vector();
        t = get_clock_seconds();
        solver->solve_EQ_System(analysis->get_RHS(), x, analysis->get_System_Matrix());
        std::printf("one solve of the tangent on its own: %.3f s\n", get_elapsed_seconds(t));
        delete x;
    }
    t = get_clock_seconds();
    analysis->write_Formfinding_Header();
    analysis->solve4FormfindingSteps();
    const double per_iteration = get_elapsed_seconds(t) / 9.0;
    std::printf("3 steps of 3 iterations: %.2f s per iteration\n", per_iteration);
    std::printf("  assembly %.3f s (%.3f us per element), solve and update %.3f s\n", assembly,
                1e6 * assembly / (2.0 * n * n), per_iteration - assembly);
    if (auto* ldl = dynamic_cast<SolverSandiaLDL*>(registry->get_SolverLin_Of_Id(1, true)))
        std::printf("orderings computed by the LDL solver in the run: %d\n", ldl->get_Nmb_Orderings_Computed());
    std::remove(path.c_str());
    return 0;
}
