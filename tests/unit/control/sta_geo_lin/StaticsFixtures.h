#ifndef OLVEX_TESTS_UNIT_STATICS_STATICSFIXTURES_H
#define OLVEX_TESTS_UNIT_STATICS_STATICSFIXTURES_H

// Linear-statics fixtures: a writer that records what reaches it, and the
// membrane patch of the unit square (2 x 2 quadrilaterals, t = 0.1,
// E = 1000, nu = 0.3) with its supports, loads, load case and LDL solver.

#include "unit/fem_kernel/elements/membrane/MembraneFixtures.h"

#include "control/Domain.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcNonZero.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "math/solver/SolverSandiaLDL.h"
#include "output/OutputBasis.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace statics_test {

using membrane_test::Matrix;
using membrane_test::Vector;

// Records node results, Gauss-point results and flushes.
class RecordingWriter : public OutputBasis {
public:
    struct NodeResult {
        int step;
        int node;
        std::vector<double> values;
        int data_type;
        std::string name;
        std::string label;
    };
    struct GPResult {
        int element;
        Matrix values;
        std::vector<int> kinds;
        std::string label;
        int step;
        int points;
    };

    explicit RecordingWriter(std::set<int> wanted_types)
        : OutputBasis(1, "out", "", 1, 1, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0, 1, 1, 0, 1),
          wanted(std::move(wanted_types)) {}

    std::set<int> wanted;
    std::vector<NodeResult> node_results;
    std::vector<GPResult> gp_results;
    int node_geometry = 0, element_topology = 0, flushes = 0, asked = 0;

    bool output_Necessary(int data_type) override {
        ++asked;
        return wanted.count(data_type) > 0;
    }
    void write_interface(Interface*, int, int, std::string, std::string) override {}
    void write_Node_Geometry(int, std::vector<double>, int, int) override { ++node_geometry; }
    void write_Node_Output(int step, int node, double value, int type, std::string name, std::string label) override {
        node_results.push_back({step, node, {value}, type, name, label});
    }
    void write_Node_Output(int step, int node, std::vector<double> values, int type, std::string name,
                           std::string label) override {
        node_results.push_back({step, node, values, type, name, label});
    }
    void write_Element_Topology(int, std::vector<int>, std::string, int, int, int) override { ++element_topology; }
    void write_GP_Data(int, int points, std::vector<std::vector<double>>, int element, Matrix values,
                       std::vector<int> kinds, std::string label, int step, int) override {
        gp_results.push_back({element, values, kinds, label, step, points});
    }
    void write_Output_Files() override { ++flushes; }
    void prepare_Output_Files() override {}
    void print_Output_Block(std::string&) override {}

    // The vector result of a node for a name and step (empty when none).
    std::vector<double> node_Value(const std::string& name, int step, int node) const {
        for (const NodeResult& r : node_results)
            if (r.name == name && r.step == step && r.node == node) return r.values;
        return {};
    }
};

// The 2 x 2 patch on the unit square. Node IDs 1 + i + 3 j at (i/2, j/2);
// `distort` moves the interior node and the mid nodes of the bottom and top
// edges along their edges (the right edge stays, so its consistent loads do).
struct Patch {
    membrane_test::Model model;
    std::vector<std::unique_ptr<BcDirichletBasis>> conditions;
    std::vector<std::unique_ptr<BcDirichletBlock>> blocks;
    std::vector<std::unique_ptr<NodeLoad>> node_loads;
    std::vector<std::unique_ptr<CompCase>> cases;
    std::unique_ptr<LoadCurveConst> curve{new LoadCurveConst(1, 1.0)};
    std::unique_ptr<SolverSandiaLDL> solver{new SolverSandiaLDL(1)};
    std::unique_ptr<Domain> domain;
    Node* grid[3][3];

    explicit Patch(bool distort = false, double s11 = 0.0, double s22 = 0.0, double s12 = 0.0)
        : model(s11, s22, s12) {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                double x = 0.5 * i, y = 0.5 * j;
                if (distort && i == 1 && j == 1) { x = 0.6; y = 0.42; }
                if (distort && i == 1 && j == 0) x = 0.35;
                if (distort && i == 1 && j == 2) x = 0.58;
                grid[i][j] = model.node(1 + i + 3 * j, x, y);
            }
        int id = 1;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                model.element(id++, {grid[i][j], grid[i + 1][j], grid[i + 1][j + 1], grid[i][j + 1]});
        domain.reset(new Domain(1, model.elements));
    }

    // Left edge held in x, node 1 in y, every node in z.
    BcDirichletBlock* standard_Supports() {
        std::vector<BcDirichletBasis*> list;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                std::vector<int> types{DISP_Z};
                if (i == 0) types.push_back(DISP_X);
                if (i == 0 && j == 0) types.push_back(DISP_Y);
                conditions.emplace_back(new BcDirichletSpcZero(grid[i][j], types));
                list.push_back(conditions.back().get());
            }
        blocks.emplace_back(new BcDirichletBlock(static_cast<int>(blocks.size()) + 1, list));
        return blocks.back().get();
    }
    // Prescribed values of one DOF type at the given nodes.
    BcDirichletBlock* prescribed(const std::vector<Node*>& nodes, int type, const std::vector<double>& values) {
        std::vector<BcDirichletBasis*> list;
        for (size_t k = 0; k < nodes.size(); ++k) {
            conditions.emplace_back(new BcDirichletSpcNonZero(nodes[k], {type}, {{type, values[k]}}));
            list.push_back(conditions.back().get());
        }
        blocks.emplace_back(new BcDirichletBlock(static_cast<int>(blocks.size()) + 1, list));
        return blocks.back().get();
    }
    // Consistent edge loads of the traction 0.01 per unit length (sigma = 0.1).
    NodeLoad* right_Edge_Load() {
        return edge_Load({grid[2][0], grid[2][1], grid[2][2]}, {1, 0, 0});
    }
    NodeLoad* edge_Load(const std::vector<Node*>& nodes, const std::vector<double>& direction) {
        node_loads.emplace_back(new NodeLoad(static_cast<int>(node_loads.size()) + 1, "FORCE", nodes,
                                             {direction, direction, direction}, {0.0025, 0.005, 0.0025},
                                             curve.get()));
        return node_loads.back().get();
    }
    CompCase* comp_Case(std::vector<NodeLoad*> loads, std::vector<BcDirichletBlock*> case_blocks,
                        std::vector<ElementLoadBasis*> element_loads = {}, double node_load_factor = 1.0) {
        std::vector<double> factors(loads.size(), node_load_factor), element_factors(element_loads.size(), 1.0);
        cases.emplace_back(new CompCase(static_cast<int>(cases.size()) + 1, element_loads, element_factors, loads,
                                        factors, case_blocks));
        return cases.back().get();
    }
    std::vector<CompCase*> case_List() const {
        std::vector<CompCase*> list;
        for (const auto& c : cases) list.push_back(c.get());
        return list;
    }
    double disp(int i, int j, int type) const {
        double v = 0.0;
        grid[i][j]->get_Dof_Result(DISP, type, v);
        return v;
    }
};

}  // namespace statics_test

#endif
