#ifndef OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETBLOCK_H
#define OLVEX_FEM_KERNEL_BOUND_CON_DIRICHLET_BCDIRICHLETBLOCK_H

#include <vector>

class BcDirichletBasis;
class RestartFile;

// The conditions of one BC-DIRICHLET block, all of one kind. Does not own them.
class BcDirichletBlock {
public:
    BcDirichletBlock(int id, const std::vector<BcDirichletBasis*>& conditions);

    int get_ID() const { return ID; }
    const std::vector<BcDirichletBasis*>& get_Conditions() const { return conditions; }

    // Appends a condition; its kind must match the block's.
    void add_Dbc2Vec(BcDirichletBasis* condition);
    void activate_Yourself();
    void deactivate_Yourself();
    // Appends the block in input syntax to the file. A block of direction or
    // rigid-body conditions ends the run (they have no restart text) before
    // anything is written; an empty block is skipped with a warning.
    void write_Restart_Data(RestartFile& file);

private:
    int ID;
    std::vector<BcDirichletBasis*> conditions;
};

#endif
