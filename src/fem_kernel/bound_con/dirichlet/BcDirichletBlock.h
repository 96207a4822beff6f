#ifndef OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETBLOCK_H
#define OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETBLOCK_H

#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"

#include <map>
#include <vector>

class CompCase;
class Node;
class RestartFile;

// The conditions of one BC-DIRICHLET block, all of one kind. Does not own them.
class BcDirichletBlock {
public:
    BcDirichletBlock(int id, const std::vector<BcDirichletBasis*>& conditions);

    int get_ID() const { return ID; }
    const std::vector<BcDirichletBasis*>& get_Conditions() const { return conditions; }

    // Appends a condition; its kind must match the block's.
    void add_Dbc2Vec(BcDirichletBasis* condition);
    // Replaces the list of conditions (the block's kind follows the new list).
    void set_Conditions(const std::vector<BcDirichletBasis*>& new_conditions);
    // make_Dofs of every condition.
    void make_Dofs();
    // Activates the conditions, for the load case `load_case` (null: none).
    void activate_Yourself(const CompCase* load_case = nullptr);
    void deactivate_Yourself();
    // Frees every DOF that a condition of the block holds, silently and the
    // rigid bodies' dependent DOFs included (their deactivation keeps them
    // tied): the block no longer takes part in any later equation system.
    // A DOF that another condition holds now stays as it is.
    void detach_Yourself();
    // Appends the block in input syntax to the file. A block that cannot be
    // written whole (no condition, an unknown kind, or a kind without restart
    // text: direction, rigid body) is skipped with a warning, so the file
    // never holds part of a block and the run goes on.
    void write_Restart_Data(RestartFile& file);
    // Forgets which missing DOFs the block has warned of: the next analysis
    // that activates it warns again (at the end of a problem).
    void forget_Said_Missing() { said_Missing.clear(); }

private:
    friend class BcDirichletBasis;
    friend class BcDirichletBasis::MissingDofs;
    // The collection of missing DOFs of the activation or deactivation under
    // way (null: none); the conditions of the block add to it.
    BcDirichletBasis::MissingDofs* missing_Dofs = nullptr;
    // The nodes the block has warned of, by the load case that activated it.
    std::map<const CompCase*, std::vector<const Node*>> said_Missing;

    int ID;
    std::vector<BcDirichletBasis*> conditions;
    // The type code all conditions share; EMPTY_BLOCK before the first one,
    // MIXED_KINDS when the constructor was given conditions of several kinds.
    int kind;
    static const int EMPTY_BLOCK = -1;
    static const int MIXED_KINDS = -2;
};

#endif
