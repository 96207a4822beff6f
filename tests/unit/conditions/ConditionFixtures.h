#ifndef OLVEX_TESTS_UNIT_CONDITIONS_CONDITIONFIXTURES_H
#define OLVEX_TESTS_UNIT_CONDITIONS_CONDITIONFIXTURES_H

// Small models for the condition tests: a spring element with a given
// stiffness over chosen DOF types of its nodes, a linear static solve and a
// Newton step through the LDL solver, and a restart file in the temp folder.

#include "control/Domain.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalSparseMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverSandiaLDL.h"
#include "output/RestartFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace conditions_test {

using Matrix = ElementBasis::Matrix;
using Vector = ElementBasis::Vector;

// Element of springs: the stiffness acts on the listed DOF types of each
// node, ordered node by node.
class SpringElement : public ElementBasis {
public:
    SpringElement(int id, const std::vector<Node*>& nodes, const std::vector<int>& dof_types, const Matrix& K)
        : ElementBasis(id, nullptr, nodes, nullptr), types(dof_types), stiffness(K) {
        for (Node* node : nodes) node->add_Dofs(types);
    }

    // A spring of stiffness k between two nodes in one DOF type.
    static SpringElement* axial(int id, Node* a, Node* b, int type, double k) {
        Matrix K(2, 2);
        K(0, 0) = K(1, 1) = k;
        K(0, 1) = K(1, 0) = -k;
        return new SpringElement(id, {a, b}, {type}, K);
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

    void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& M, Vector& F, int) override {
        K = stiffness;
        M = stiffness;
        F = Vector(stiffness.size1(), 0.0);
    }
    void calc_Geo_Lin_Stiff(Matrix& K) override { K = stiffness; }
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int) override {
        K = stiffness;
        M = stiffness;
    }
    using ElementBasis::calc_Geo_Nln_Stiff;
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F) override {
        K = stiffness;
        F = boost::numeric::ublas::prod(stiffness, displacements());
    }
    void calc_And_Ass_Complete_Load(GlobalVectorBasis&) override {}
    void calc_Load_Pres(ElementLoadBasis*, Vector& f) override { f = Vector(get_Nmb_Element_Dofs(), 0.0); }
    void calc_Load_Snow(ElementLoadBasis*, Vector& f) override { f = Vector(get_Nmb_Element_Dofs(), 0.0); }
    void calc_Load_Dead(ElementLoadBasis*, Vector& f) override { f = Vector(get_Nmb_Element_Dofs(), 0.0); }
    void calc_Load_Temperature(ElementLoadBasis*, Vector& f) override { f = Vector(get_Nmb_Element_Dofs(), 0.0); }
    int get_Element_Type() override { return 6; }
    void get_Dof_Types(std::vector<int>& t) override { t = types; }
    int get_Nmb_Dofs_Per_Node() override { return static_cast<int>(types.size()); }
    int get_Nmb_Element_Dofs() override { return static_cast<int>(types.size() * nodes.size()); }
    int get_Prop_ID() override { return 0; }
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

    std::vector<int> types;
    Matrix stiffness;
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

inline double disp(Node& node, int type) {
    double value = 0.0;
    EXPECT_TRUE(node.get_Dof_Result(DISP, type, value)) << "no displacement at node " << node.get_ID();
    return value;
}

inline std::string read_File(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string separator() { return "\n!" + std::string(67, '=') + "\n"; }

// A restart file in the test's temp folder, removed again at the end.
struct TempRestartFile {
    RestartFile file;
    TempRestartFile() {
        file.open_New(1, ::testing::TempDir() + "conditions_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    ~TempRestartFile() { std::remove(file.get_File_Name().c_str()); }
    std::string text() const { return read_File(file.get_File_Name()); }
};

}  // namespace conditions_test

#endif
