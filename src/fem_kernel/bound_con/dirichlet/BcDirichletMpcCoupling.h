#ifndef OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETMPCCOUPLING_H
#define OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETMPCCOUPLING_H

#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"

#include <map>

// One DOF type of several nodes shares one unknown: every coupled DOF reports
// the same equation with weight 1.0, so the nodes move together in that
// direction. A DOF's own stored result stays on top of the common value.
class BcDirichletMpcCoupling : public BcDirichletBasis {
public:
    BcDirichletMpcCoupling(int dof_type, const std::vector<Node*>& nodes);

    void deactivate_Yourself() override;
    // Numbers the common unknown once; later calls do nothing until the
    // numbering is reset.
    void set_Equation_Nr(int& counter, Dof* dof) override;
    void reset_Equation_Nr(Dof* dof) override;
    void get_Eqn_Nr_And_Weight(Dof* dof, std::vector<int>& eqn_nrs, std::vector<double>& weights) override;
    void store_Result_For_DOF(GlobalVectorBasis& vec, int key) override;
    double extract_Result_For_DOF(Dof* dof, GlobalVectorBasis& vec, int key) override;
    BcDirichletBasis* give_Copy(const std::vector<Node*>& nodes) override;
    bool set_Prescribed_Value(Dof*, int, double) override { return false; }
    bool get_Result_For_Dof(Dof* dof, int key, double& out) override;
    int get_Type() const override { return kMpcCoupling; }
    void assemble_DOF_Results_2_GlobalVector(GlobalVectorBasis& vec, int key) override;
    std::vector<Node*> get_Nodes() override { return nodes; }
    void append_Held_Dofs(std::vector<std::pair<const Node*, int>>& held) const override {
        for (const Node* n : nodes) held.emplace_back(n, dof_type);
    }
    void write_Restart_Data() override;
    void dump_Restart_Data(RestartFile& file) override { dump_Shared_Buffer(file); }

    int get_Dof_Type() const { return dof_type; }
    // The common equation, 0 while not numbered.
    int get_Eqn_Nr() const { return eqn_nr.empty() ? 0 : eqn_nr[0]; }
    bool is_Numbered() const { return numbered; }

protected:
    void activate_For(const CompCase* load_case) override;

private:
    std::vector<Node*> nodes;
    int dof_type;
    std::vector<int> eqn_nr;
    std::map<int, double> coupled_results;
    bool numbered;
};

#endif
