#ifndef OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETBASIS_H
#define OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETBASIS_H

#include <string>
#include <utility>
#include <vector>

class BcDirichletBlock;
class CompCase;
class Dof;
class Node;
class GlobalVectorBasis;
class RestartFile;

// A Dirichlet condition on DOFs. Activated, it becomes the active condition
// of each DOF it holds, and those DOFs ask it for their equation numbers,
// weights and results.
//
// Type codes (get_Type): 0 zero value, 1 free directions at a node, 2 rigid
// body, 3 multi-point coupling, 4 prescribed non-zero value.
class BcDirichletBasis {
public:
    static constexpr int kSpcZero = 0, kSpcDirection = 1, kRbe = 2, kMpcCoupling = 3, kSpcNonZero = 4;

    BcDirichletBasis() {}
    virtual ~BcDirichletBasis() {}

    // Makes the condition the active one of the DOFs it holds. `load_case`
    // is the case whose activation this is, named by the line below the
    // warning on a condition that replaces another (null: none).
    void activate_Yourself(const CompCase* load_case = nullptr) { activate_For(load_case); }
    virtual void deactivate_Yourself() = 0;
    // Numbers the condition's own unknowns by pre-incrementing the counter.
    virtual void set_Equation_Nr(int& counter, Dof* dof) = 0;
    virtual void get_Eqn_Nr_And_Weight(Dof* dof, std::vector<int>& eqn_nrs, std::vector<double>& weights) = 0;
    virtual void store_Result_For_DOF(GlobalVectorBasis& vec, int key) = 0;
    virtual double extract_Result_For_DOF(Dof* dof, GlobalVectorBasis& vec, int key) = 0;
    virtual BcDirichletBasis* give_Copy(const std::vector<Node*>& nodes) = 0;
    virtual bool set_Prescribed_Value(Dof* dof, int unused, double value) = 0;
    virtual bool get_Result_For_Dof(Dof* dof, int key, double& out) = 0;
    virtual int get_Type() const = 0;
    virtual void assemble_DOF_Results_2_GlobalVector(GlobalVectorBasis& vec, int key) = 0;
    virtual std::vector<Node*> get_Nodes() = 0;
    // The nodes whose DOFs the condition holds: its nodes, or for a rigid
    // body its dependent nodes (the master's DOFs are its unknowns).
    virtual std::vector<Node*> get_Held_Nodes() { return get_Nodes(); }
    // Appends the condition's restart text to the shared buffer.
    virtual void write_Restart_Data() = 0;
    // Appends the shared buffer to the file and empties it.
    virtual void dump_Restart_Data(RestartFile& file) = 0;

    // Called when a DOF the condition holds has its equation number reset:
    // conditions that number unknowns of their own clear that numbering here,
    // so that a reset and a new count never keep stale equation numbers.
    virtual void reset_Equation_Nr(Dof* dof);
    // Gives nodes the DOFs the condition makes itself (a rigid body's master
    // its six). A load case calls it for all its conditions before it
    // activates any, so a condition listed before the one that makes a DOF
    // still finds it.
    virtual void make_Dofs() {}
    // Appends the (node, DOF type) pairs whose DOFs an activation makes the
    // condition hold, in activation order (none by default).
    virtual void append_Held_Dofs(std::vector<std::pair<const Node*, int>>&) const {}
    // What the k-th unknown the condition numbers for a DOF is, in the words
    // of the refusal of an equation without stiffness; "" where the unknown
    // is named by its node and DOF alone (the default).
    virtual std::string unknown_Words(std::size_t k) const;
    // For such an unknown: the line naming the condition that replaced one of
    // the DOFs behind it ("" where none did, the default).
    virtual std::string replaced_Words(std::size_t k) const;

    // Where the condition comes from, for the line below the warning on a
    // condition that replaces another: the block that holds it (the first
    // block it is put into) and, for a condition that an analysis or a mesh
    // regularization makes for itself, what made it ("the form finding").
    void set_Block(const BcDirichletBlock* block) {
        if (!holder) holder = block;
    }
    void set_Maker(const char* what) { maker = what; }
    // The condition as that line names it: "BC-DIRICHLET 3 (model.dat line
    // 24)" for a block the input read, "a condition of the form finding (made
    // by no input block)", "BC-DIRICHLET 3" for a block of no known place,
    // "a condition made by no input block" for one in no block.
    std::string origin() const;

    // The line below the warning of a DOF whose condition `old_bc` is
    // replaced by `new_bc`: "Node 1, DISP_X: <new> replaces <old> in LD-COM 1
    // (model.dat line 30)." (without the load case where `load_case`, the
    // case that activates `new_bc`, is null).
    static std::string replacement_Line(int node_id, int dof_type, const BcDirichletBasis* old_bc,
                                        const BcDirichletBasis* new_bc, const CompCase* load_case);
    // The ID of the first block that took the condition (0: none), for the
    // messages that name where a condition comes from.
    int get_Block_ID() const;

    // While a block activates (or deactivates) its conditions, the nodes
    // that lack a DOF a condition holds are collected rather than warned of
    // one by one: at the end of the scope the warning is said once, for the
    // first such node, and a line below it names the block and the nodes (up
    // to ten, then how many more): those in no element, and those whose
    // elements take no such DOF. The block keeps what it has said
    // (BcDirichletBlock::said_Missing): for the same load case and the same
    // nodes it says nothing again, and nothing when deactivated, until the
    // problem ends. The collection under way is the block's own.
    class MissingDofs {
    public:
        MissingDofs(BcDirichletBlock* block, bool activation, const CompCase* load_case);
        ~MissingDofs();
        MissingDofs(const MissingDofs&) = delete;
        MissingDofs& operator=(const MissingDofs&) = delete;
        void add(const char* heading, const Node* node);

    private:
        BcDirichletBlock* block_;
        bool activation_;
        const CompCase* load_case_;
        const char* heading_ = nullptr;
        std::vector<const Node*> nodes_;
        MissingDofs* outer_;
    };

    // The restart keyword of a type code ("SPC-ZERO", ...), or null.
    static const char* restart_Keyword(int type);
    // Whether conditions of the type can write restart text.
    static bool restart_Writable(int type);

protected:
    // The kind's activation (activate_Yourself).
    virtual void activate_For(const CompCase* load_case) = 0;
    // The text buffer shared by all conditions.
    static std::string& restart_Buffer();
    static void dump_Shared_Buffer(RestartFile& file);

    // Common activation and deactivation over one node and DOF types; the
    // heading (may be null) opens the warning for a DOF type the node lacks.
    void activate_On_Node(Node* node, const std::vector<int>& dof_types, const char* heading,
                          const CompCase* load_case);
    void deactivate_On_Node(Node* node, const std::vector<int>& dof_types, const char* heading);
    // The warning of an activation that meets a DOF type the node lacks
    // (collected by the block's activation under way, if any).
    void warn_Missing_Dof_At_Activation(const char* heading, const Node* node) const;
    // The same for a deactivation.
    void warn_Missing_Dof_At_Deactivation(const char* heading, const Node* node) const;
    // The first node of a give_Copy list; an empty list ends the run.
    static Node* first_Node_For_Copy(const std::vector<Node*>& nodes, const char* kind);
    // Appends "  NODE  <id>" and the items, joined by ",  ", as one line to
    // the shared buffer (the line syntax of the SPC-ZERO and SPC-NONZERO blocks).
    static void append_Node_Line(int node_id, const std::vector<std::string>& items);

private:
    const BcDirichletBlock* holder = nullptr;
    const char* maker = nullptr;
};

#endif
