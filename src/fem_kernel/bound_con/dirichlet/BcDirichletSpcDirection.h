#ifndef OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETSPCDIRECTION_H
#define OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETSPCDIRECTION_H

#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"

#include <boost/numeric/ublas/vector.hpp>

#include <map>

// Lets a node move only in chosen directions. The node's displacement along
// one or two support directions is zero; the displacements along the one or
// two remaining free directions are the node's unknowns in place of its
// Cartesian displacement DOFs:  u_t = sum_k weights[t][k] * q_k, where
// weights[t][k] is component t of free direction k.
//
// The support direction may instead be the node's director, in the reference
// geometry or in the current geometry (then refreshed at every request for
// equation numbers and weights, so the free directions follow the deformation).
class BcDirichletSpcDirection : public BcDirichletBasis {
public:
    using Vector3 = boost::numeric::ublas::bounded_vector<double, 3>;

    // dof_types: DISP_X, DISP_Y and DISP_Z; one or two support directions
    // (ignored when one of the director flags is set). Anything that does not
    // leave one or two free directions ends the run.
    BcDirichletSpcDirection(Node* node, const std::vector<int>& dof_types,
                            const std::vector<Vector3>& support_directions, bool reference_director,
                            bool current_director);

    void deactivate_Yourself() override;
    // Numbers the free directions once; later calls do nothing until the
    // numbering is reset.
    void set_Equation_Nr(int& counter, Dof* dof) override;
    void reset_Equation_Nr(Dof* dof) override;
    void get_Eqn_Nr_And_Weight(Dof* dof, std::vector<int>& eqn_nrs, std::vector<double>& weights) override;
    // Stores the Cartesian components of the node's displacement.
    void store_Result_For_DOF(GlobalVectorBasis& vec, int key) override;
    double extract_Result_For_DOF(Dof* dof, GlobalVectorBasis& vec, int key) override;
    BcDirichletBasis* give_Copy(const std::vector<Node*>& nodes) override;
    bool set_Prescribed_Value(Dof*, int, double) override { return false; }
    bool get_Result_For_Dof(Dof* dof, int key, double& out) override;
    int get_Type() const override { return kSpcDirection; }
    // Writes the free unknowns q_k = sum_t weights[t][k] * u_t of the stored
    // Cartesian components (the free directions are orthonormal, so this
    // undoes store_Result_For_DOF).
    void assemble_DOF_Results_2_GlobalVector(GlobalVectorBasis& vec, int key) override;
    std::vector<Node*> get_Nodes() override { return std::vector<Node*>(1, node); }
    void append_Held_Dofs(std::vector<std::pair<const Node*, int>>& held) const override {
        for (int type : dof_types) held.emplace_back(node, type);
    }
    void write_Restart_Data() override;
    void dump_Restart_Data(RestartFile& file) override;

    // Normalises the support directions and derives the free directions and
    // the weights from them.
    void compute_Free_Directions();

    Node* get_Node() const { return node; }
    const std::vector<int>& get_Dof_Types() const { return dof_types; }
    const std::vector<Vector3>& get_Support_Directions() const { return support_directions; }
    const std::vector<Vector3>& get_Free_Directions() const { return free_directions; }
    // "free direction (x, y, z) of SPC-DIRECTION BC-DIRICHLET n" for the
    // unknown along free direction k (the block left out where none holds
    // the condition).
    std::string unknown_Words(std::size_t k) const override;
    // "SPC-NONZERO BC-DIRICHLET 4 (model.dat line 30) replaced node 3,
    // DISP_X of that direction condition: ..." for the first DOF along free
    // direction k that another condition holds now; empty where none does.
    std::string replaced_Words(std::size_t k) const override;
    const std::vector<int>& get_Eqn_Nrs() const { return eqn_nrs; }
    bool is_Numbered() const { return numbered; }
    int get_Free_Count() const { return free_count; }

protected:
    void activate_For(const CompCase* load_case) override;

private:
    // Takes the node's current director as the one support direction again.
    void refresh_Director();

    Node* node;
    std::vector<int> dof_types;
    std::vector<Vector3> support_directions;
    std::vector<Vector3> free_directions;
    bool reference_director;
    bool current_director;
    std::vector<int> eqn_nrs;
    std::map<int, std::vector<double>> weights;
    std::map<int, std::map<int, double>> results;
    int free_count;
    int support_count;
    bool numbered;
};

#endif
