// Support forces of elements whose node lists repeat a node: the wedge
// cantilever of pentahedra (8-node lists A B C C D E F F) under an oblique
// tip load, against the same mesh of 8-node hexahedra with the repeated
// corners written out and against CalculiX C3D8 on the degenerate lists.
// Supported nodes 7 and 8 are repeated in element 2; a repeated node must
// give the whole of its rows of K u - f once.

#include "support/InputText.h"
#include "support/OlvexRun.h"
#include "support/SupportForces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using olvex_test::RunResult;
using olvex_test::SupportForces;

std::string data(const std::string& name) {
    return olvex_test::read_file(olvex_test::test_data("data/solids_second/" + name));
}

// The reaction table ("forces (fx,fy,fz) for set NFIX") CalculiX printed.
std::map<int, std::vector<double>> ccx_Reactions(const std::string& text) {
    std::map<int, std::vector<double>> f;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.find("forces (fx,fy,fz)") != std::string::npos) {
            inside = true;
            continue;
        }
        if (line.find("total force") != std::string::npos) inside = false;
        if (!inside) continue;
        std::istringstream row(line);
        int id = 0;
        std::vector<double> v(3, 0.0);
        if (row >> id >> v[0] >> v[1] >> v[2]) f[id] = v;
    }
    return f;
}

// Sum of the tip loads of the models: 0.25 (-0.4 - 0.6, 0.2 + 0.4 - 0.2, -4).
const double kApplied[3] = {-0.25, 0.1, -1.0};
const int kSupported[] = {1, 4, 7, 8};

SupportForces run_Model(const std::string& input, const std::string& what) {
    const RunResult r = olvex_test::run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 0) << what << r.out_err;
    const SupportForces f = olvex_test::support_Forces_Of(r);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(f.sum[d], -kApplied[d], 1e-10) << what << " direction " << d;
    EXPECT_EQ(f.at.size(), 4u) << what;
    return f;
}

}  // namespace

TEST(SupportForcesRepeatedNodes, WedgeCantileverBalancesAndAgreesWithHexahedraAndCalculix) {
    const SupportForces penta = run_Model(data("wedge_reactions_penta.dat"), "pentahedra");
    const SupportForces hexa = run_Model(data("wedge_reactions_hexa8.dat"), "hexahedra");
    const auto ccx = ccx_Reactions(data("wedge_reactions_c3d8.ccx_results.txt"));
    ASSERT_EQ(ccx.size(), 4u);
    double scale = 0.0;
    for (const auto& r : ccx)
        for (double v : r.second) scale = std::max(scale, std::fabs(v));
    for (int node : kSupported) {
        SCOPED_TRACE(node);
        ASSERT_EQ(penta.at.count(node), 1u);
        ASSERT_EQ(hexa.at.count(node), 1u);
        for (int d = 0; d < 3; ++d) {
            EXPECT_NEAR(penta.at.at(node)[d], hexa.at.at(node)[d], 1e-10) << "direction " << d;
            // CalculiX prints seven digits.
            EXPECT_NEAR(penta.at.at(node)[d], ccx.at(node)[d], 1e-6 * scale) << "direction " << d;
        }
    }
}

// The nonlinear analyses take the reactions from the internal forces: the
// same rule for repeated nodes, the same balance.
TEST(SupportForcesRepeatedNodes, NonlinearWedgeCantileverBalances) {
    for (const char* model : {"wedge_reactions_penta.dat", "wedge_reactions_hexa8.dat"}) {
        const std::string input =
            olvex_test::replaced_once(data(model), "PC-ANALYSIS 1 : STA_GEO_LIN\n",
                     "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 1.0 VAL = 1.0\n\n"
                     "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  CURVE = LD-CURVE 1  NUM_STEP = 1  PATHCONTROL = FORCE\n"
                     "  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-12\n");
        run_Model(input, model);
    }
}
