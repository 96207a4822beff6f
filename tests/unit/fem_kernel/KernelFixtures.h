#ifndef OLVEX_TESTS_UNIT_KERNEL_KERNELFIXTURES_H
#define OLVEX_TESTS_UNIT_KERNEL_KERNELFIXTURES_H

// Small stand-ins for the kernel tests: an element with three displacement
// DOFs per node and a given stiffness, a material and a property with
// nothing but an ID and a condition that holds one shared unknown for
// several DOFs; the recording matrix and the restart file are the shared ones.

#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/RestartFile.h"
#include "support/ModelFixtures.h"

#include <string>
#include <vector>

namespace kernel_test {

class TestElement : public olvex_test::MatrixElement {
public:
    TestElement(int id, Part* part, const std::vector<Node*>& nodes, MaterialBasis* material = nullptr,
                int prop_id = 0)
        : MatrixElement(id, part, nodes, {DISP_X, DISP_Y, DISP_Z}, 7, material, prop_id) {
        normal(0) = 0.0;
        normal(1) = 0.0;
        normal(2) = 1.0;
        surface_offset = 0.0;
    }

    Vector3 normal;    // reported at every node, valid
    double surface_offset;  // distance of the surface point along the normal

    using ElementBasis::get_Node_Normal;
    Vector3 get_Node_Normal(Node*, bool& valid) override {
        valid = true;
        return normal;
    }
    std::vector<double> get_Surface_Node_Coords(Node* node, double side) override {
        return {node->get_X() + side * surface_offset * normal(0), node->get_Y() + side * surface_offset * normal(1),
                node->get_Z() + side * surface_offset * normal(2)};
    }
};

// Registered positions and added values come in one-based, row <= column.
using olvex_test::RecordingMatrix;

class TestMaterial : public MaterialBasis {
public:
    explicit TestMaterial(int id) : MaterialBasis(id) {}
    bool is_Nonlinear() override { return false; }
};

class TestProperty : public PropertyBasis {
public:
    explicit TestProperty(int id) : PropertyBasis(id) {}
    std::string get_Prop_Type() override { return "Test"; }
};

// One shared unknown for the listed DOF type of several nodes, numbered once;
// its type code can be chosen, so blocks of kinds without restart text can
// be built too.
class SharedUnknownCondition : public BcDirichletBasis {
public:
    SharedUnknownCondition(const std::vector<Node*>& nodes, int dof_type, int type_code = 3)
        : nodes_(nodes), dof_type_(dof_type), type_code_(type_code), eqn_(0) {}

    int eqn() const { return eqn_; }

    void activate_For(const CompCase* load_case) override {
        for (Node* n : nodes_) activate_On_Node(n, {dof_type_}, nullptr, load_case);
    }
    void deactivate_Yourself() override {
        for (Node* n : nodes_) deactivate_On_Node(n, {dof_type_}, nullptr);
    }
    void set_Equation_Nr(int& counter, Dof*) override {
        if (eqn_ == 0) eqn_ = ++counter;
    }
    void reset_Equation_Nr(Dof*) override { eqn_ = 0; }
    void get_Eqn_Nr_And_Weight(Dof*, std::vector<int>& e, std::vector<double>& w) override {
        e.assign(1, eqn_);
        w.assign(1, 1.0);
    }
    void store_Result_For_DOF(GlobalVectorBasis&, int) override {}
    double extract_Result_For_DOF(Dof*, GlobalVectorBasis& v, int) override { return v.get_Value_At(eqn_ - 1); }
    BcDirichletBasis* give_Copy(const std::vector<Node*>&) override { return nullptr; }
    bool set_Prescribed_Value(Dof*, int, double) override { return false; }
    bool get_Result_For_Dof(Dof*, int, double& out) override {
        out = 0.0;
        return false;
    }
    int get_Type() const override { return type_code_; }
    void assemble_DOF_Results_2_GlobalVector(GlobalVectorBasis& v, int) override { v.set_Value_At(eqn_ - 1, 7.0); }
    std::vector<Node*> get_Nodes() override { return nodes_; }
    void write_Restart_Data() override { restart_Buffer() += "  COUPLED\n"; }
    void dump_Restart_Data(RestartFile& file) override { dump_Shared_Buffer(file); }

private:
    std::vector<Node*> nodes_;
    int dof_type_;
    int type_code_;
    int eqn_;
};

using olvex_test::read_File;
using olvex_test::TempRestartFile;

inline std::string separator() { return "!" + std::string(67, '=') + "\n"; }

}  // namespace kernel_test

#endif
