// One sensitivity analysis of stress responses on a Shell8 plate of n x n
// nodes (spacing 0.1, t = 0.05, the left edge clamped, a load along z on the
// right edge, LDL): 100 local design variables (nodes of the middle rows,
// along z) and one STRESS response per element of the first 100 elements.
//
//   bench_stress_state_derivative [n] [scratch folder]      (n = 41 by default)
//
// Reports the analysis's factorization, the direct method (the displacement
// derivatives of the 100 variables in batches of 20, one factorization) and
// the adjoint method (100 responses, one adjoint solve each, and the pseudo
// loads), with the factorizations each added.

#include "control/GlobalObjectManager.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "input/InputControl.h"
#include "input/olvex/InputOlvex.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverSandiaLDL.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/OptRespFuncStressStatic.h"
#include "optimization/response_function/state_derivative/OptDisplStateDerivStaLin.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Monotonic wall-clock time. Its zero point is arbitrary, so only differences between two calls
// mean anything.
double wall_Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Writes the plate, its supports and loads, and the optimization blocks into one deck. Here n
// counts nodes per side, not elements, so there are (n - 1)^2 elements. The 100 elements of EL-SET
// 1 need n >= 11 and the full 100 design variables need n >= 12.
void write_Model(const std::string& path, int n) {
    std::ofstream f(path);
    // One-based, n nodes per row: for n = 41, node(0, 1) = 42 and node(40, 40) = 1681.
    auto node = [n](int i, int j) { return j * n + i + 1; };
    f << "PC-OUT 1 : GID\n  GEOM = 0  DISP = 0\nPC-SOLVER 1 : SANDIA_LDL\n"
         "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
         "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.05\n"
         "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n"
         "EL-PART 1 NAME = plate\nND-COOR\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            f << "  NODE " << node(i, j) << " X " << 0.1 * i << " Y " << 0.1 * j << " Z 0.0\n";
    f << "EL-TOP 1\n";
    int e = 1;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
            f << "  NEL " << e++ << " 1 1 " << node(i, j) << " " << node(i + 1, j) << " " << node(i + 1, j + 1)
              << " " << node(i, j + 1) << "\n";
    // All nodes with i = 0 are held in three displacements and three director differences; fixing
    // the displacements alone would leave the edge free to rotate, a hinge rather than a clamp.
    f << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j < n; ++j)
        f << "  NODE " << node(0, j)
          << " DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n";
    f << "LD-NODE 1 TYPE = FORCE\n";
    // The load applies per node, so the total grows with n: 41 nodes times 0.001 give 0.041.
    for (int j = 0; j < n; ++j) f << "  NODE " << node(n - 1, j) << " D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.001\n";
    f << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
         "EL-SET 1 NAME = first\n";
    for (int k = 1; k <= 100; ++k) f << "  NEL " << k << "\n";
    f << "OPT-VAR 1\n";
    int count = 0;
    // Takes nodes row by row, leaving out the first and last row and the clamped column i = 0,
    // until there are 100. For n = 41 a row supplies 40, so rows 1 and 2 are used in full and row
    // 3 up to i = 20. A small plate runs out earlier: n = 11 has just 9 * 10 = 90 such nodes.
    for (int j = 1; j + 1 < n && count < 100; ++j)
        for (int i = 1; i < n && count < 100; ++i, ++count)
            f << "  TYPE = NODE " << node(i, j) << " SUBTYPE = VEC D1 = 0 D2 = 0 D3 = 1\n";
    // A single response block over EL-SET 1 expands to one response per element, which is where
    // the 100 responses expected by main come from. It names the state derivative, which in turn
    // names the same analysis.
    f << "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 1 : STRESS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  ELEMENTS = EL-SET 1\n"
         "  STRESS_TYPE = VMISES_TOP  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1  ABS_LIMIT = 100.0\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 41;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string path = folder + "/olvex_bench_stress.dat";
    write_Model(path, n);
    GlobalObjectManager* registry = new GlobalObjectManager();
    double w0 = wall_Seconds();
    InputControl input(path, folder + "/olvex_bench_out", "", registry);
    input.load_Problem();
    const double t_read = wall_Seconds() - w0;
    using Stress = Opt::OptRespFuncStressStatic<AnalysisStaGeoLin*>;
    const std::vector<Opt::OptRespFuncBasis*>& responses = InputOlvex::OptRespFunc_Map[1];
    auto* solver = dynamic_cast<SolverSandiaLDL*>(registry->get_SolverLin_Of_Id(1, true));
    auto* sd = dynamic_cast<Opt::OptDisplStateDerivStaLin*>(InputOlvex::OptStateDeriv_Map[1]);
    // The report divides by 100 responses and prints that number as fixed text, so any other count
    // ends the run. The casts give null if the deck produced another solver or state derivative
    // type.
    if (responses.size() != 100 || !solver || !sd) {
        std::fprintf(stderr, "model not read as expected\n");
        return 1;
    }
    // All responses stem from the same deck block, so the first one can supply the analysis and
    // the design variables for the whole run.
    auto* first = dynamic_cast<Stress*>(responses.front());
    AnalysisStaGeoLin* analysis = first->get_Analysis();
    const std::vector<Opt::OptDesVarBasis*>& vars = first->get_DesVar();
    // Numbers the variables from 0 in list order, in line with the gradient vector g below, which
    // has one entry per variable. This has to happen before gradients are requested.
    for (size_t i = 0; i < vars.size(); ++i) vars[i]->set_Problem_Index(static_cast<int>(i));

    w0 = wall_Seconds();
    bool valid = false;
    for (Opt::OptRespFuncBasis* r : responses) r->comp_Value(1, {}, true, valid);
    const double t_analysis = wall_Seconds() - w0;
    // The solver's counter is a running total, so each later phase subtracts what came before.
    // Readings of 1, 1 and 1 after the three phases would be reported as 1, 0 and 0 added.
    const int f_analysis = solver->get_Nmb_Factorizations();

    // Direct: 100 variables registered for one element, 5 batches of 20.
    w0 = wall_Seconds();
    // All variables are registered before the first derivative is requested, so that they can be
    // solved together in batches. The single request for the first variable below then covers the
    // time of the whole set; requesting first would not measure the batched path.
    sd->register_Design_Variables4Element(vars, first->get_Element());
    Opt::OptRespFuncBasis::Vector du;
    sd->get_Element_Displ_Derivative(vars.front(), first->get_Element(), du);
    const double t_direct = wall_Seconds() - w0;
    const int f_direct = solver->get_Nmb_Factorizations() - f_analysis;
    const size_t batches = sd->get_Last_Batches().size();

    // Adjoint: 100 responses; the first request computes the pseudo loads.
    GlobalVectorC g(static_cast<int>(vars.size()));
    w0 = wall_Seconds();
    // Every response prepares its data before the pseudo loads are requested. Both are timed apart
    // from the gradients, so that the time per adjoint solve below does not include this one-off
    // work.
    for (Opt::OptRespFuncBasis* r : responses) r->comp_Data4State_Derivative();
    // The analysis supplies a vector of matching size for the pseudo load. It belongs to main,
    // which deletes it at the end.
    std::vector<GlobalVectorBasis*> P = analysis->give_New_Global_Vectors(1);
    sd->get_Pseudo_Load(vars.front(), *P.front());
    const double t_pseudo = wall_Seconds() - w0;
    w0 = wall_Seconds();
    // One vector serves all responses in turn, because the benchmark needs the time of the
    // gradients and not their values.
    for (Opt::OptRespFuncBasis* r : responses) r->comp_Gradients(g);
    const double t_adjoint = wall_Seconds() - w0;
    const int f_adjoint = solver->get_Nmb_Factorizations() - f_analysis - f_direct;

    std::printf("Shell8 plate %d x %d nodes: %d equations, %d design variables, %d stress responses\n", n, n,
                analysis->get_Stiffness()->get_NRows(), static_cast<int>(vars.size()),
                static_cast<int>(responses.size()));
    std::printf("  reading the input                      %8.3f s\n", t_read);
    std::printf("  analysis + 100 stresses                %8.3f s  (%d factorization(s), numeric %.3f s)\n",
                t_analysis, f_analysis, solver->get_Factorization_Seconds());
    // The divisor is the number of batches the state derivative reports, not a fixed 5, so the
    // time per batch stays right for plates with fewer variables.
    std::printf("  direct: %zu batched solves             %8.3f s  (%.4f s per batch incl. pseudo loads, %d "
                "factorizations added)\n",
                batches, t_direct, t_direct / static_cast<double>(batches), f_direct);
    std::printf("  adjoint: pseudo loads of %d variables %8.3f s\n", static_cast<int>(vars.size()), t_pseudo);
    std::printf("  adjoint: 100 gradients                 %8.3f s  (%.4f s per adjoint solve + products, %d "
                "factorizations added)\n",
                t_adjoint, t_adjoint / 100.0, f_adjoint);
    delete P.front();
    return 0;
}
