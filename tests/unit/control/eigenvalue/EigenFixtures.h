#ifndef OLVEX_TESTS_UNIT_EIGEN_ANALYSIS_EIGENFIXTURES_H
#define OLVEX_TESTS_UNIT_EIGEN_ANALYSIS_EIGENFIXTURES_H

// A prestressed string of N trusses along x (length h each) between two
// fixed ends. Every interior node is held in x and z, so only the transverse
// y displacements of the N - 1 interior nodes are free. Its stiffness is
// T/h tridiag(-1, 2, -1) (T = sigma0 A) and its consistent mass
// rho A h / 6 tridiag(1, 4, 1), with the eigenpairs
//   lambda_k = (T/h)(2 - 2 cos t_k) / ((rho A h / 6)(4 + 2 cos t_k)),
//   phi_k(j) ~ sin(j t_k),  t_k = k pi / N.

#include "control/Domain.h"
#include "control/Part.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/truss1/ElementTruss1.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyTruss1.h"
#include "math/solver/SolverEigenSubspaceIt.h"
#include "math/solver/SolverLinDirectSkyCrout.h"
#include "support/ModelFixtures.h"

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace eigen_test {

// A writer that wants node coordinates, topology and DOF results, and records
// each vector result as "step node name label x y z".
class RecordingWriter : public olvex_test::NullWriter {
public:
    std::vector<std::string> results;
    int flushes = 0;

    bool output_Necessary(int data_type) override { return data_type <= 2; }
    using NullWriter::write_Node_Output;
    void write_Node_Output(int step, int id, std::vector<double> v, int, std::string name,
                           std::string label) override {
        std::ostringstream s;
        s << step << " " << id << " " << name << " " << label << " " << v[0] << " " << v[1] << " " << v[2];
        results.push_back(s.str());
    }
    void write_Output_Files() override { ++flushes; }
};

// N trusses of length kH in a row along x (nodes 1 .. N + 1), node j held
// in the DOF types held(j), and at most one node force P along a direction
// (load_node < 0: none). All model objects are owned.
template <class Truss>
struct TrussRow {
    static constexpr double kE = 2.0e5, kA = 0.5, kSig0 = 400.0, kH = 0.75;

    TrussRow(int N, double rho, const std::function<std::vector<int>(int j)>& held, int load_node,
             const std::vector<double>& direction, double P)
        : material(1, kE, 0.3, rho, 0.0, 0.0),
          property(1, kA, kSig0, "TOTAL"),
          curve(1, 1.0),
          eigen_solver(1, 200, 1e-13, "NONE", 1.0, 2.0),
          linear_solver(2),
          part(1, "STRING") {
        for (int j = 0; j <= N; ++j) nodes.emplace_back(new Node(j + 1, j * kH, 0.0, 0.0));
        std::vector<ElementBasis*> list;
        for (int j = 0; j < N; ++j) {
            trusses.emplace_back(new Truss(j + 1, &part, {nodes[j].get(), nodes[j + 1].get()}, &material, &property));
            list.push_back(trusses.back().get());
        }
        std::vector<BcDirichletBasis*> held_conditions;
        for (int j = 0; j <= N; ++j) {
            conditions.emplace_back(new BcDirichletSpcZero(nodes[j].get(), held(j)));
            held_conditions.push_back(conditions.back().get());
        }
        block.reset(new BcDirichletBlock(1, held_conditions));
        std::vector<NodeLoad*> loads;
        std::vector<double> factors;
        if (load_node >= 0) {
            load.reset(new NodeLoad(1, "FORCE", {nodes[load_node].get()}, {direction}, {P}, &curve));
            loads.push_back(load.get());
            factors.push_back(1.0);
        }
        comp_case.reset(new CompCase(1, {}, {}, loads, factors, {block.get()}));
        domain.reset(new Domain(1, list));
    }

    MatLinElastIsotropic material;
    PropertyTruss1 property;
    LoadCurveConst curve;
    SolverEigenSubspaceIt eigen_solver;
    SolverLinDirectSkyCrout linear_solver;
    RecordingWriter writer;
    Part part;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Truss>> trusses;
    std::vector<std::unique_ptr<BcDirichletSpcZero>> conditions;
    std::unique_ptr<BcDirichletBlock> block;
    std::unique_ptr<NodeLoad> load;
    std::unique_ptr<CompCase> comp_case;
    std::unique_ptr<Domain> domain;
};

struct StringModel : TrussRow<ElementTruss1> {
    static constexpr double kRho = 7.85e-3;

    // mid_load: a transverse force P in y at the middle node (N even).
    explicit StringModel(int N, double mid_load = 0.0, double rho = kRho)
        : TrussRow(N, rho, [N](int j) { return held_Types(N, j); }, mid_load != 0.0 ? N / 2 : -1, {0.0, 1.0, 0.0},
                   mid_load),
          count(N) {}

    double tension() const { return kSig0 * kA; }
    double lambda(int k) const {
        const double t = k * M_PI / count;
        return (tension() / kH) * (2.0 - 2.0 * std::cos(t)) / ((kRho * kA * kH / 6.0) * (4.0 + 2.0 * std::cos(t)));
    }

    int count;

private:
    // Both ends held fully, interior nodes in x and z.
    static std::vector<int> held_Types(int N, int j) {
        if (j == 0 || j == N) return {DISP_X, DISP_Y, DISP_Z};
        return {DISP_X, DISP_Z};
    }
};

}  // namespace eigen_test

#endif
