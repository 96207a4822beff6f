#ifndef OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETRBE_H
#define OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETRBE_H

#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"

#include <unordered_map>

// Ties dependent nodes to a master node as one rigid body. A dependent
// translation is expressed through the master's six DOFs and the lever arm
// d = x_dependent - x_master:  u = u_master + theta x d  (small rotations).
// The master's DOFs stay ordinary unknowns; the condition numbers them when
// the first dependent DOF is numbered, so a master that belongs to no domain
// (the one the condition creates at the centroid when none is given) is
// numbered as well.
class BcDirichletRbe : public BcDirichletBasis {
public:
    // master: the given master node, or null for a new node with ID 0 at the
    // centroid of the dependent nodes, owned by the condition alone.
    BcDirichletRbe(const std::vector<int>& dof_types, const std::vector<Node*>& dependent_nodes, Node* master);

    // Gives the master its six DOFs.
    void make_Dofs() override;
    // The ties hold on when the body is deactivated (a tied DOF stays
    // expressed through the master); the next activation meets them again.
    void deactivate_Yourself() override { still_tied = true; }
    // Numbers the master node's DOFs that are still unnumbered.
    void set_Equation_Nr(int& counter, Dof* dof) override;
    // Clears the master node's equation numbers with the dependent DOF's, so
    // a new count numbers the master afresh even when it is in no domain.
    void reset_Equation_Nr(Dof* dof) override;
    void get_Eqn_Nr_And_Weight(Dof* dof, std::vector<int>& eqn_nrs, std::vector<double>& weights) override;
    // The master node stores its DOF results.
    void store_Result_For_DOF(GlobalVectorBasis& vec, int key) override;
    double extract_Result_For_DOF(Dof* dof, GlobalVectorBasis& vec, int key) override;
    BcDirichletBasis* give_Copy(const std::vector<Node*>& nodes) override;
    bool set_Prescribed_Value(Dof*, int, double) override { return false; }
    // Dependent DOFs read the master's results with each master rotation
    // applied as a finite rotation about its own axis.
    bool get_Result_For_Dof(Dof* dof, int key, double& out) override;
    int get_Type() const override { return kRbe; }
    // The master node writes its own results into the vector.
    void assemble_DOF_Results_2_GlobalVector(GlobalVectorBasis& vec, int key) override;
    std::vector<Node*> get_Nodes() override { return std::vector<Node*>(1, master); }
    // The dependent DOFs (the master's DOFs are not held).
    void append_Held_Dofs(std::vector<std::pair<const Node*, int>>& held) const override {
        for (const Node* n : dependent_nodes)
            for (int type : dof_types) held.emplace_back(n, type);
    }
    std::vector<Node*> get_Held_Nodes() override { return dependent_nodes; }
    // Below the refusal of a master equation without stiffness: where the
    // ties leave a rotation of the master free (its tied nodes on one line
    // through it, or tied in DOFs that a turn about an axis does not move)
    // and nothing holds that rotation, the line naming the master, the free
    // rotation and the tied nodes; "" otherwise.
    std::string replaced_Words(std::size_t k) const override;
    // The DOF type of the master's k-th unknown in equation order (the k-th
    // equation the condition opens when its first tied DOF is numbered), or
    // -1 when the master has no such unknown.
    int master_Unknown_Type(std::size_t k) const;
    void write_Restart_Data() override;
    void dump_Restart_Data(RestartFile& file) override;

    // Small-rotation transformation of a dependent DOF of the type with lever
    // arm d: the master's equations and weights.
    void calc_Lin_Trafo(const double d[3], int dof_type, std::vector<int>& eqn_nrs, std::vector<double>& weights);
    // The same with finite-rotation weights from the master's rotations under
    // result key 1.
    void calc_Nonlin_Trafo(const double d[3], int dof_type, std::vector<int>& eqn_nrs, std::vector<double>& weights);

    Node* get_Master_Node() const { return master; }
    bool owns_Master_Node() const { return own_master; }
    const std::vector<Node*>& get_Dependent_Nodes() const { return dependent_nodes; }
    const std::vector<int>& get_Dof_Types() const { return dof_types; }

protected:
    // Gives the master its six DOFs and attaches the dependent DOFs.
    void activate_For(const CompCase* load_case) override;

private:
    void check_Master_Chain() const;
    // Enters every DOF the dependent nodes have now into the dependent DOFs map.
    void collect_Dependent_Dofs();
    Node* dependent_Node_Of(Dof* dof) const;
    void lever_Arm(const Node* dependent, double d[3]) const;
    void calc_Trafo(const double d[3], int dof_type, bool finite, std::vector<int>& eqn_nrs,
                    std::vector<double>& weights);

    Node* master;
    std::vector<int> dof_types;
    std::vector<Node*> dependent_nodes;
    std::unordered_map<Dof*, Node*> dependent_dofs;
    bool own_master;
    // Deactivated since the last activation: its ties still hold.
    bool still_tied = false;
};

#endif
