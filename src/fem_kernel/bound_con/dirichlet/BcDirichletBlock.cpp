#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"

#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"
#include "output/RestartFile.h"

#include <string>

namespace {
const char* const SEPARATOR = "\n!===================================================================\n";
}

BcDirichletBlock::BcDirichletBlock(int id, const std::vector<BcDirichletBasis*>& list)
    : ID(id), kind(EMPTY_BLOCK) {
    set_Conditions(list);
}

void BcDirichletBlock::set_Conditions(const std::vector<BcDirichletBasis*>& list) {
    conditions = list;
    kind = EMPTY_BLOCK;
    for (BcDirichletBasis* condition : conditions) {
        condition->set_Block(this);
        const int type = condition->get_Type();
        if (kind == EMPTY_BLOCK)
            kind = type;
        else if (kind != type)
            kind = MIXED_KINDS;
    }
}

// The kind the block's conditions share is kept, so that building a block of
// many conditions does not compare each new one with all earlier ones.
void BcDirichletBlock::add_Dbc2Vec(BcDirichletBasis* condition) {
    const int type = condition->get_Type();
    if (kind != EMPTY_BLOCK && kind != type) {
        OLVEX_FAIL("BcDirichletBlock::add_Dbc2Vec", "Type of new Dirichlet BC doesn't match to the previous one!");
    }
    kind = type;
    condition->set_Block(this);
    conditions.push_back(condition);
}

void BcDirichletBlock::make_Dofs() {
    for (BcDirichletBasis* condition : conditions) condition->make_Dofs();
}

void BcDirichletBlock::activate_Yourself(const CompCase* load_case) {
    BcDirichletBasis::MissingDofs missing(this, true, load_case);
    for (BcDirichletBasis* condition : conditions) condition->activate_Yourself(load_case);
}

void BcDirichletBlock::deactivate_Yourself() {
    BcDirichletBasis::MissingDofs missing(this, false, nullptr);
    for (BcDirichletBasis* condition : conditions) condition->deactivate_Yourself();
}

void BcDirichletBlock::detach_Yourself() {
    for (BcDirichletBasis* condition : conditions) {
        for (Node* node : condition->get_Held_Nodes())
            for (const auto& entry : node->get_Dofs()) entry.second->deactivate_BCDirichlet(condition);
    }
}

void BcDirichletBlock::write_Restart_Data(RestartFile& file) {
    if (conditions.empty()) {
        rWarning("Warning in BcDirichletBlock::write_Restart_Data:");
        rWarning("Block %d holds no Dirichlet BC; it is not written to the restart file.", ID);
        return;
    }
    const int type = conditions.front()->get_Type();
    const char* keyword = BcDirichletBasis::restart_Keyword(type);
    // Checked before anything is written, so the file never holds half a block.
    if (!keyword) {
        rWarning("Warning in BcDirichletBlock::write_Restart_Data:");
        rWarning("Type of Dirichlet BC not known so far!");
        rWarning("Block %d is not written to the restart file.", ID);
        return;
    }
    // Kinds without restart text (direction, rigid body) would end the run in
    // their own write_Restart_Data. A valid model with such a block must not
    // lose its run over the restart file: the block is left out, and checked
    // before anything of it is written, so the file never holds a header
    // without its lines.
    for (BcDirichletBasis* condition : conditions) {
        const int condition_type = condition->get_Type();
        if (!BcDirichletBasis::restart_Writable(condition_type)) {
            const char* condition_keyword = BcDirichletBasis::restart_Keyword(condition_type);
            rWarning("Warning in BcDirichletBlock::write_Restart_Data:");
            rWarning("Dirichlet BCs of type %s have no restart data.",
                     condition_keyword ? condition_keyword : "unknown");
            rWarning("Block %d is not written to the restart file.", ID);
            return;
        }
    }
    file.append(SEPARATOR);
    file.append("BC-DIRICHLET " + std::to_string(ID) + " : " + keyword + "\n");
    for (BcDirichletBasis* condition : conditions) {
        condition->write_Restart_Data();
        condition->dump_Restart_Data(file);
    }
    file.append(SEPARATOR);
}
