// One sensitivity analysis of a displacement response on the flat membrane of
// the optimization benchmark (n x n nodes, spacing 1, DISP_Z held, the left
// edge held, a load along x on the right edge, XYZ design variables on every
// free node, LDL): DISPLACEMENT_LIN of the middle right-edge node, adjoint,
// semi-analytic.
//
//   bench_displacement_adjoint [n] [scratch folder]        (n = 100 by default)
//
// Reports the analysis's assembly, numeric factorization and solve, a repeated
// solve on the held factor (triangular solves only), the adjoint solve with
// the number of factorizations it added, and the element pseudo loads for a
// quarter, half and all of the design variables.

#include "control/GlobalObjectManager.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "input/InputControl.h"
#include "input/olvex/InputOlvex.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverSandiaLDL.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/OptRespFuncDispLin.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Readings count from the steady clock's arbitrary start, so a single value means nothing; callers
// subtract two of them. The clock never steps back, so a change of the system time cannot spoil a
// measurement.
double wall_Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Writes the whole model as an input file: nodes, quads, supports, loads, design nodes and the
// response. n must be at least 2, since n = 1 gives neither an element nor a design node. The
// stream closes on return, so the file is complete before the reader opens it.
void write_Model(const std::string& path, int n) {
    std::ofstream f(path);
    // Ids start at 1 and run along x first. For n = 100, node(99, 50) = 50 * 100 + 99 + 1 = 5100.
    auto node = [n](int i, int j) { return j * n + i + 1; };
    f << "PC-OUT 1 : GID\n  GEOM = 0  DISP = 0\nPC-SOLVER 1 : SANDIA_LDL\n"
         "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
         "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
         "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
         "EL-PART 1 NAME = membrane\nND-COOR\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) f << "  NODE " << node(i, j) << " X " << i << ".0 Y " << j << ".0 Z 0.0\n";
    f << "EL-TOP 1\n";
    int e = 1;
    // One quad per grid cell, (n - 1)^2 in all, its corners listed counter-clockwise. For n = 100
    // the first is 1 2 102 101.
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
            f << "  NEL " << e++ << " 1 1 " << node(i, j) << " " << node(i + 1, j) << " " << node(i + 1, j + 1) << " "
              << node(i, j + 1) << "\n";
    f << "BC-DIRICHLET 1 : SPC-ZERO\n";
    // The left column is held in all three directions, the other nodes only in z. That leaves 2 n
    // (n - 1) free displacements, 19800 for n = 100.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) f << "  NODE " << node(i, j) << (i == 0 ? " DISP_X DISP_Y DISP_Z\n" : " DISP_Z\n");
    f << "LD-NODE 1 TYPE = FORCE\n";
    for (int j = 0; j < n; ++j) f << "  NODE " << node(n - 1, j) << " D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n";
    f << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
         "ND-SET 1\n  NODE";
    // Starts at i = 1 because the held left column takes no part in the design.
    for (int j = 0; j < n; ++j)
        for (int i = 1; i < n; ++i) f << " " << node(i, j);
    // n / 2 is an integer division, so for n = 100 the response is read at row 50 of the right
    // edge, node 5100.
    f << "\nOPT-VAR 1\n  TYPE = ND-SET 1 SUBTYPE = XYZ\n"
         "OPT-RESPONSE_FCT 1 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = "
      << node(n - 1, n / 2)
      << "  DOF = DISP_X  GOAL = MIN\n  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    // The file name is fixed, so simultaneous runs need separate scratch folders.
    const std::string path = folder + "/olvex_bench_displacement.dat";
    write_Model(path, n);

    GlobalObjectManager* registry = new GlobalObjectManager();
    double w0 = wall_Seconds();
    InputControl input(path, folder + "/olvex_bench_out", "", registry);
    input.load_Problem();
    const double t_read = wall_Seconds() - w0;
    // The id 1 here and in the solver lookup matches the ids write_Model gives. A cast yields null
    // if the reader built another type, which the check below turns into exit code 1.
    auto* response = dynamic_cast<Opt::OptRespFuncDispLin*>(InputOlvex::OptRespFunc_Map[1].front());
    auto* solver = dynamic_cast<SolverSandiaLDL*>(registry->get_SolverLin_Of_Id(1, true));
    if (!response || !solver) {
        std::fprintf(stderr, "no displacement response or LDL solver read\n");
        return 1;
    }
    AnalysisStaGeoLin* analysis = response->get_Analysis();
    const std::vector<Opt::OptDesVarBasis*>& vars = response->get_DesVar();
    // Numbers the variables by position. The subsets timed below are leading parts of this list,
    // so their indices stay within a gradient of full length.
    for (size_t i = 0; i < vars.size(); ++i) vars[i]->set_Problem_Index(static_cast<int>(i));

    w0 = wall_Seconds();
    // The equation numbering and matrix pattern must exist before the stiffness can be assembled
    // into them.
    analysis->define_EquationSystem();
    const double t_define = wall_Seconds() - w0;
    w0 = wall_Seconds();
    analysis->compute_Stiffness();
    const double t_assemble = wall_Seconds() - w0;
    w0 = wall_Seconds();
    bool valid = false;
    const double value = response->comp_Value(1, {}, true, valid);
    const double t_value = wall_Seconds() - w0;
    const double t_factor = solver->get_Factorization_Seconds();
    // Taken right after the first solve as the baseline. A difference of zero later means that
    // neither the repeated solve nor the adjoint one factorized again.
    const int factorizations_analysis = solver->get_Nmb_Factorizations();
    w0 = wall_Seconds();
    analysis->solve();
    const double t_resolve = wall_Seconds() - w0;

    w0 = wall_Seconds();
    response->comp_Data4State_Derivative();
    const double t_adjoint = wall_Seconds() - w0;
    const int factorizations_adjoint = solver->get_Nmb_Factorizations() - factorizations_analysis;

    std::printf("membrane %d x %d nodes: %d equations, %d design variables, value %.6e\n", n, n,
                analysis->get_Stiffness()->get_NRows(), static_cast<int>(vars.size()), value);
    std::printf("  reading the input                    %8.3f s\n", t_read);
    std::printf("  numbering + matrix pattern           %8.3f s\n", t_define);
    std::printf("  assembly of K                        %8.3f s\n", t_assemble);
    std::printf("  loads + factorization + solve        %8.3f s  (numeric factorization %.3f s, ordering %.3f s)\n",
                t_value, t_factor, solver->get_Analysis_Seconds());
    std::printf("  the same solve on the held factor    %8.4f s\n", t_resolve);
    std::printf("  adjoint solve                        %8.4f s  (%d factorizations added)\n", t_adjoint,
                factorizations_adjoint);

    // The values are divisors: 1000 variables give runs of 250, 500 and 1000. A steady time per
    // variable across them shows linear cost.
    for (int part : {4, 2, 1}) {
        const size_t count = vars.size() / static_cast<size_t>(part);
        std::vector<Opt::OptDesVarBasis*> subset(vars.begin(), vars.begin() + static_cast<long>(count));
        // A second response on the same analysis, node and direction, which differs in the
        // variables it covers.
        Opt::OptRespFuncDispLin partial(2, 1.0, 1e-5, 0.0, false, false, false, false, 1e-7, 1e10, analysis, 1, 2, 1,
                                        0.01, false, response->get_Node_ID(), response->get_Dof_Type(), subset);
        valid = false;
        // The value is computed before the clock starts, so its cost stays out of the pseudo load
        // time.
        partial.comp_Value(1, {}, true, valid);
        GlobalVectorC gradient(static_cast<int>(vars.size()));
        w0 = wall_Seconds();
        partial.comp_Gradients(gradient);
        const double t = wall_Seconds() - w0;
        std::printf("  pseudo loads, %6d variables        %8.3f s  (%.2f us per variable)\n", static_cast<int>(count),
                    t, 1e6 * t / static_cast<double>(count));
    }
    return 0;
}
