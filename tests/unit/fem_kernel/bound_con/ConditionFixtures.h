#ifndef OLVEX_TESTS_UNIT_CONDITIONS_CONDITIONFIXTURES_H
#define OLVEX_TESTS_UNIT_CONDITIONS_CONDITIONFIXTURES_H

// Small models for the condition tests: a spring element with a given
// stiffness over chosen DOF types of its nodes, a linear static solve and a
// Newton step through the LDL solver, and a restart file in the temp folder.

#include "control/Domain.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletRbe.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalSparseMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverSandiaLDL.h"
#include "output/RestartFile.h"
#include "support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace conditions_test {

using Matrix = ElementBasis::Matrix;
using Vector = ElementBasis::Vector;

// Element of springs: the stiffness acts on the listed DOF types of each
// node, ordered node by node.
class SpringElement : public olvex_test::MatrixElement {
public:
    SpringElement(int id, const std::vector<Node*>& nodes, const std::vector<int>& dof_types, const Matrix& K)
        : MatrixElement(id, nullptr, nodes, dof_types, 6) {
        stiffness = K;
    }

    // A spring of stiffness k between two nodes in one DOF type.
    static SpringElement* axial(int id, Node* a, Node* b, int type, double k) {
        return new SpringElement(id, {a, b}, {type}, olvex_test::spring_Stiffness(k));
    }
    // Springs kx, ky, kz from one node to the ground.
    static SpringElement* grounded(int id, Node* a, double kx, double ky, double kz) {
        Matrix K(3, 3, 0.0);
        K(0, 0) = kx;
        K(1, 1) = ky;
        K(2, 2) = kz;
        return new SpringElement(id, {a}, {DISP_X, DISP_Y, DISP_Z}, K);
    }

    // Element displacements read through the nodes' DOFs (and their conditions).
    Vector displacements() {
        Vector u(types.size() * nodes.size(), 0.0);
        for (size_t i = 0; i < nodes.size(); ++i) {
            Node::Vector v;
            nodes[i]->get_Dof_Results(DISP, types, v);
            for (size_t j = 0; j < types.size(); ++j) u(i * types.size() + j) = v(j);
        }
        return u;
    }

    using ElementBasis::calc_Geo_Nln_Stiff;
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F) override {
        K = stiffness;
        F = boost::numeric::ublas::prod(stiffness, displacements());
    }
    using ElementBasis::get_Node_Normal;
    Vector3 get_Node_Normal(Node*, bool& valid) override {
        valid = true;
        return normal;
    }
    Vector3 get_Director_actual(Node*) override { return normal; }

    Vector3 normal = unit_Z();  // the element's normal and director at every node

private:
    static Vector3 unit_Z() {
        Vector3 n = boost::numeric::ublas::zero_vector<double>(3);
        n(2) = 1.0;
        return n;
    }
};

// The static path of an analysis: reset and count the equations of the
// domain, assemble the stiffness, and solve K dU = F - F_int(u) for the
// correction of the displacements u (result key 1), which are first gathered
// into a global vector through the DOFs and their conditions. From zero
// displacements this is the linear static solve; repeated, it is Newton's
// method. Returns the number of equations.
inline int static_Step(Domain& domain, SolverSandiaLDL& solver,
                       const std::function<void(GlobalVectorBasis*)>& add_loads, double* correction_norm) {
    for (Node* node : domain.get_Nodes()) node->reset_Equation_Nr();
    solver.count_Equations(&domain);
    std::unique_ptr<GlobalSparseMatrixBasis> K(solver.create_GlobalSparseMatrix(&domain));
    std::unique_ptr<GlobalVectorBasis> U(solver.create_Vector()), R(solver.create_Vector()),
        dU(solver.create_Vector());
    for (Node* node : domain.get_Nodes()) node->assemble_Dof_Results_2_GlobalVector(*U, DISP);
    add_loads(R.get());
    for (ElementBasis* element : domain.get_Elements()) {
        Matrix Ke;
        Vector f_int;
        element->calc_Geo_Nln_Stiff(Ke, f_int);
        element->assemble_Mtx(Ke, *K);
        element->assemble_Vec_Global(-f_int, *R);
    }
    solver.solve_EQ_System(R.get(), dU.get(), K.get());
    if (correction_norm) *correction_norm = dU->comp_Norm_Max();
    U->add(1.0, dU.get());
    domain.store_Dof_Results(*U, DISP);
    return solver.get_Num_Equations();
}

inline int static_Step(Domain& domain, SolverSandiaLDL& solver, const std::vector<NodeLoad*>& loads,
                       double* correction_norm = nullptr) {
    return static_Step(
        domain, solver,
        [&loads](GlobalVectorBasis* R) {
            for (NodeLoad* load : loads) load->calc_And_Ass_Your_Load(R);
        },
        correction_norm);
}

// The same with the loads of an activated load case.
inline int static_Step(Domain& domain, SolverSandiaLDL& solver, CompCase& load_case,
                       double* correction_norm = nullptr) {
    return static_Step(
        domain, solver, [&load_case](GlobalVectorBasis* R) { load_case.calc_And_Ass_Loads(R); }, correction_norm);
}

// A rigid body: master node 10 at the origin, dependent node 11 at (1, 2, 3)
// tied in DISP_X, DISP_Y, DISP_Z; activated, and numbered through the
// dependent node when asked (the master's six DOFs get equations 1 .. 6).
struct RigidBodyPair {
    Node master{10, 0, 0, 0};
    Node dep{11, 1, 2, 3};
    BcDirichletRbe rbe;

    explicit RigidBodyPair(bool numbered) : rbe({DISP_X, DISP_Y, DISP_Z}, {&with_Dofs(dep)}, &master) {
        rbe.activate_Yourself();
        if (!numbered) return;
        int counter = 0;
        dep.set_Equation_Nr(counter);
    }

private:
    static Node& with_Dofs(Node& node) {
        node.add_Dofs({DISP_X, DISP_Y, DISP_Z});
        return node;
    }
};

inline double disp(Node& node, int type) {
    double value = 0.0;
    EXPECT_TRUE(node.get_Dof_Result(DISP, type, value)) << "no displacement at node " << node.get_ID();
    return value;
}

using olvex_test::read_File;
using olvex_test::TempRestartFile;

inline std::string separator() { return "\n!" + std::string(67, '=') + "\n"; }

}  // namespace conditions_test

#endif
