// Newton iterations of the pneumatic-structure analysis on a cushion of three
// gas chambers, beside plain nonlinear statics on the same mesh.
//
//   bench_pneumatic_cushion [n] [scratch folder]        (n = 65 by default)
//
// The cushion: four prestressed membrane layers over the unit square (n x n
// four-node elements each), all sharing the held boundary; layer k lies at
// z = (k - 1.5) h sin(pi x) sin(pi y). Chamber k is enclosed by layers k
// (bottom) and k + 1 (top), so the two middle layers are walls of two
// chambers. About 12 (n - 1)^2 equations (49,152 for n = 65), LDL solver.
//
// Plain nonlinear statics: the same mesh under a follower pressure on the
// top layer, load controlled in 3 steps. Pneumatic: 3 steps (inflation, the
// reference volumes, one step of a node load), KAPPA = 1.
//
// Reports the assembly and solve time of every Newton iteration of both (as
// the analyses log them) and the means per iteration.

#include "Timing.h"
#include "control/GlobalObjectManager.h"
#include "control/analysis/pneumatic_structures/AnalysisPneumaticStructures.h"
#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "input/InputControl.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "output/LogSinks.h"

#include <rlog/RLogChannel.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Collects the logged times of one analysis run at a time; main empties it between the two runs.
// The pneumatic run is timed through the same "AnalysisStaGeoNonLin:" messages as the plain one,
// so its table depends on its iterations being logged under that prefix.
class TimingSink : public rlog::RLogNode {
public:
    std::vector<double> assembly, solve;
    int solves_logged = 0;
    TimingSink() {
        for (const char* channel : {"debug", "info"}) {
            rlog::RLogNode* node = rlog::GetGlobalChannel(channel);
            addPublisher(node);
            node->isInterested(this, true);
        }
    }
    // Has to be called before each timed run, since publish only appends. Without it the second
    // report would average the iterations of both analyses.
    void clear() {
        assembly.clear();
        solve.clear();
        solves_logged = 0;
    }

protected:
    // The sscanf patterns accept a line only if the text matches up to the number. The last test
    // uses rfind with position 0 as a "starts with" check, so the phrase further inside a message
    // is not counted.
    void publish(const rlog::RLogData& data) override {
        const std::string m = data.msg;
        double v = 0.0;
        if (std::sscanf(m.c_str(), "AnalysisStaGeoNonLin: assembly of tangent and residual in %lf", &v) == 1)
            assembly.push_back(v);
        else if (std::sscanf(m.c_str(), "AnalysisStaGeoNonLin: equation solving in %lf", &v) == 1)
            solve.push_back(v);
        else if (m.rfind("Solver LDL: starting solution", 0) == 0)
            ++solves_logged;
    }
};

// Writes one deck holding both analyses, so they share mesh, material, solver and supports and
// differ in loads, curve, tolerance and chambers. Layers are counted from 0 in the loops but from
// 1 in the deck, where layer k becomes EL-PART k + 1 and EL-TOP k + 1.
std::string write_Model(const std::string& folder, int n) {
    const std::string path = folder + "/olvex_bench_cushion.dat";
    std::ofstream out(path);
    out << "PC-OUT 1 : GID\n  GEOM = 0  DISP = 0\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n\n"
           "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n"
           "  SIG11 = 10.0  SIG22 = 10.0  SIG12 = 0.0\n  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n"
           "  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n\n";
    for (int k = 1; k <= 4; ++k) out << "EL-PART " << k << " NAME = layer" << k << "\n";
    // Boundary nodes are shared by the layers; interior nodes per layer.
    const int per_layer = (n + 1) * (n + 1);
    // Edge nodes ignore the layer, which is what joins the four layers along the boundary. For n =
    // 2, per_layer is 9: the interior node (1, 1) is 5 on layer 0 and 32 on layer 3, while the
    // edge node (0, 1) is 4 on all of them. Numbers are unique but have gaps, as the edge numbers
    // of the upper layers are not used.
    auto id = [&](int layer, int i, int j) {
        const bool edge = i == 0 || j == 0 || i == n || j == n;
        return 1 + i + (n + 1) * j + (edge ? 0 : layer * per_layer);
    };
    const double h = 0.1;
    char line[200];
    out << "\nND-COOR\n";
    for (int layer = 0; layer < 4; ++layer)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const bool edge = i == 0 || j == 0 || i == n || j == n;
                // All layers give an edge node the same number, so it is written once, with layer
                // 0; otherwise the deck would define it four times.
                if (edge && layer > 0) continue;
                const double x = double(i) / n, y = double(j) / n;
                // At the centre the layers lie at -0.15, -0.05, 0.05 and 0.15, a gap of h = 0.1
                // between neighbours. Edge nodes get a literal 0.0 because sin(M_PI) is not
                // exactly zero in floating point.
                const double z = edge ? 0.0 : (layer - 1.5) * h * std::sin(M_PI * x) * std::sin(M_PI * y);
                std::snprintf(line, sizeof line, "  NODE %d X %.10g Y %.10g Z %.10g\n", id(layer, i, j), x, y, z);
                out << line;
            }
    out << "\n";
    // TOP and BOTTOM are part numbers. Chamber 1 lies between parts 1 and 2 and chamber 2 between
    // parts 2 and 3, so part 2 is the top of one and the bottom of the other.
    for (const int k : {1, 2, 3})
        out << "EL-CHAMBER " << k << " NAME = cell" << k << "\n  TOP = " << k + 1 << "  BOTTOM = " << k
            << "\n  KAPPA = 1.0  GAS_PRESSURE = 2.0\n\n";
    // Element numbers run on across the layers, 1 to 4 n^2, so that none repeats between the
    // EL-TOP blocks; n = 65 gives 16900.
    int e = 0;
    for (int layer = 0; layer < 4; ++layer) {
        out << "EL-TOP " << layer + 1 << "\n";
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // The number after the element number is the part, layer + 1, which ties the
                // element to its chamber walls and, for part 4, to the pressure load. The 1 after
                // it is the property shared by all layers.
                std::snprintf(line, sizeof line, "  NEL %d %d 1 %d %d %d %d\n", ++e, layer + 1, id(layer, i, j),
                              id(layer, i + 1, j), id(layer, i + 1, j + 1), id(layer, i, j + 1));
                out << line;
            }
        out << "\n";
    }
    out << "BC-DIRICHLET 1 : SPC-ZERO\n";
    // One pass with layer 0 holds all four layers, because id returns the same number for an edge
    // node on whichever layer.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            if (i == 0 || j == 0 || i == n || j == n) out << "  NODE " << id(0, i, j) << " DISP_X DISP_Y DISP_Z\n";
    // Middle node of the top layer, which carries the node load: n = 65 gives id(3, 32, 32) =
    // 15213. It needs n >= 2; with n = 1 there are no interior nodes and the number would be that
    // of a held corner.
    const int centre = id(3, n / 2, n / 2);
    // Curve 1 raises the pressure evenly over the three steps. Curve 2 stays at 0 until TIME 2 and
    // reaches 1 at TIME 3, so the node load sets in only after the inflation and reference-volume
    // steps. LD-COM 2 has no pressure load, as the gas pressure comes from the chambers, and
    // NUM_CHAMBER must agree with the three EL-CHAMBER blocks.
    out << "\nLD-ELEM 1 PART = 4\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.5\n\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE " << centre << " D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 0.1\n\n"
           "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 3.0 VAL = 1.0\n\n"
           "LD-CURVE 2 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 2.0 VAL = 0.0\n  TIME = 3.0 VAL = 1.0\n\n"
           "LD-COM 1\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
           "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2, 3, 4\n\n"
           "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE  OUTPUT = PC-OUT 1\n"
           "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
           "  NUM_STEP = 3  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-8\n\n"
           "PC-ANALYSIS 2 : PNEUMATIC_STRUCTURES\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE  OUTPUT = PC-OUT 1\n"
           "  COMPCASE = LD-COM 2  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 2\n"
           "  NUM_STEP = 3  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-7\n"
           "  NUM_CHAMBER = 3\n\n"
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS 2\n";
    return path;
}

// An empty vector, as when no log line matched, gives 0.0 instead of 0 / 0.
double mean(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v) s += x;
    return v.empty() ? 0.0 : s / static_cast<double>(v.size());
}

// LDL solves are counted from the solver's own messages, separately from the Newton iterations, so
// several solves within one iteration show up here. A missing solve time prints as 0.0 in the
// table but does not enter the mean, which divides by the entries present.
void report(const char* name, const TimingSink& t, int equations, double total) {
    std::printf("%s: %d equations, %zu Newton iterations, %d LDL solves, total %.2f s\n", name, equations,
                t.assembly.size(), t.solves_logged, total);
    std::printf("  iteration  assembly [s]  solve [s]\n");
    for (size_t i = 0; i < t.assembly.size(); ++i)
        std::printf("  %9zu  %12.3f  %9.3f\n", i + 1, t.assembly[i], i < t.solve.size() ? t.solve[i] : 0.0);
    std::printf("  mean per iteration: assembly %.3f s, solve %.3f s, together %.3f s\n", mean(t.assembly),
                mean(t.solve), mean(t.assembly) + mean(t.solve));
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 65;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string path = write_Model(folder, n);
    if (chdir(folder.c_str()) != 0) return 1;

    // Errors and warnings on standard error.
    olvex_log::attach_Stderr_Sinks();
    TimingSink timings;
    GlobalObjectManager* registry = new GlobalObjectManager();
    double t = get_clock_seconds();
    InputControl* input = new InputControl(path, "out", "", registry);
    input->load_Problem();
    std::printf("reading 4 layers of %d x %d membrane elements: %.2f s\n", n, n, get_elapsed_seconds(t));

    // The positions follow the MASTERJOB list of the deck: PC-ANALYSIS 1 comes first, PC-ANALYSIS
    // 2 second.
    auto* plain = dynamic_cast<AnalysisStaGeoNonLin*>(registry->get_Masterjobs().at(0));
    auto* pneumatic = dynamic_cast<AnalysisPneumaticStructures*>(registry->get_Masterjobs().at(1));

    timings.clear();
    t = get_clock_seconds();
    plain->solve_Yourself();
    const double plain_total = get_elapsed_seconds(t);
    // Kept in a variable because the clear before the pneumatic run discards the plain times, and
    // the closing ratio needs both.
    const double plain_iteration = mean(timings.assembly) + mean(timings.solve);
    report("plain nonlinear statics", timings, plain->get_System_Matrix()->get_NRows(), plain_total);

    timings.clear();
    t = get_clock_seconds();
    pneumatic->solve_Yourself();
    const double pneumatic_total = get_elapsed_seconds(t);
    report("pneumatic structures (3 chambers)", timings, pneumatic->get_System_Matrix()->get_NRows(), pneumatic_total);
    // Compares means per iteration rather than totals, since the two analyses use different loads
    // and tolerances (1e-8 and 1e-7) and may need different numbers of iterations.
    std::printf("time per iteration, pneumatic / plain: %.2f\n",
                (mean(timings.assembly) + mean(timings.solve)) / plain_iteration);
    // The analysis counts chambers from 0; the output adds 1 to match the EL-CHAMBER numbers.
    for (int i = 0; i < pneumatic->get_Nmb_Chambers(); ++i)
        std::printf("chamber %d: V0 %.6f  V %.6f  p %.6f\n", i + 1, pneumatic->get_Reference_Volume(i),
                    pneumatic->get_Volume(i), pneumatic->get_Pressure(i));
    std::remove(path.c_str());
    // Bare names work here because the working directory was changed to the scratch folder; remove
    // just fails without effect if a file was not written.
    for (const char* f : {"sta_geo_nonlin_load_disp_curve.dat", "sta_pneu_struct_load_disp_curve.dat",
                          "sta_pneu_struct_gas_volume_curve.dat"})
        std::remove(f);
    return 0;
}
