#ifndef OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETSPCZERO_H
#define OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETSPCZERO_H

#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"

// Holds the listed DOF types of one node at zero: those DOFs take no part in
// the equation system and read 0.0 under every result key.
class BcDirichletSpcZero : public BcDirichletBasis {
public:
    BcDirichletSpcZero(Node* node, const std::vector<int>& dof_types);

    void deactivate_Yourself() override;
    void set_Equation_Nr(int&, Dof*) override {}
    void get_Eqn_Nr_And_Weight(Dof* dof, std::vector<int>& eqn_nrs, std::vector<double>& weights) override;
    void store_Result_For_DOF(GlobalVectorBasis&, int) override {}
    double extract_Result_For_DOF(Dof*, GlobalVectorBasis&, int) override { return 0.0; }
    BcDirichletBasis* give_Copy(const std::vector<Node*>& nodes) override;
    bool set_Prescribed_Value(Dof*, int, double) override { return false; }
    bool get_Result_For_Dof(Dof* dof, int key, double& out) override;
    int get_Type() const override { return kSpcZero; }
    void assemble_DOF_Results_2_GlobalVector(GlobalVectorBasis&, int) override {}
    std::vector<Node*> get_Nodes() override { return std::vector<Node*>(1, node); }
    void append_Held_Dofs(std::vector<std::pair<const Node*, int>>& held) const override {
        for (int type : dof_types) held.emplace_back(node, type);
    }
    void write_Restart_Data() override;
    void dump_Restart_Data(RestartFile& file) override { dump_Shared_Buffer(file); }

    Node* get_Node() const { return node; }
    const std::vector<int>& get_Dof_Types() const { return dof_types; }

protected:
    void activate_For(const CompCase* load_case) override;

private:
    Node* node;
    std::vector<int> dof_types;
};

#endif
