#ifndef OLVEX_FEM_KERNEL_COMPCASE_H
#define OLVEX_FEM_KERNEL_COMPCASE_H

#include <functional>
#include <string>
#include <vector>

class ElementBasis;
class ElementLoadBasis;
class NodeLoad;
class BcDirichletBlock;
class GlobalVectorBasis;
class RestartFile;

// A load case (computation case): the element loads and node loads an
// analysis applies, each with its own factor, and the Dirichlet blocks it
// activates. The case owns none of the objects it lists.
class CompCase {
public:
    // The factor lists must be as long as their load lists.
    CompCase(int id, std::vector<ElementLoadBasis*> element_loads,
             std::vector<double> element_load_factors, std::vector<NodeLoad*> node_loads,
             std::vector<double> node_load_factors, std::vector<BcDirichletBlock*> dirichlet_blocks);

    // activate_BCDirichlet, then activate_Loads.
    void activate_Yourself();
    // deactivate_BCDirichlet, then deactivate_Loads.
    void deactivate_Yourself();
    void activate_BCDirichlet();
    // Takes the blocks off again; does nothing while they are not active
    // (before the first activation, or after a deactivation).
    void deactivate_BCDirichlet();
    // Element loads with their factors, then node loads with theirs. `holder`
    // (what activates them: an analysis) is recorded until the loads are
    // deactivated; `in_domain` keeps each element load on the elements it
    // holds (those of the holder's domain; all without it). Loads that are
    // active already are taken off first, so that no element carries a load
    // twice, whoever activated it.
    void activate_Loads(const void* holder = nullptr,
                        const std::function<bool(const ElementBasis*)>& in_domain = nullptr);
    // Element loads leave their elements; node load factors become 0.
    void deactivate_Loads();
    // Whether the loads are active and were activated by `holder`.
    bool loads_Active_For(const void* holder) const { return loads_Active && loads_Holder == holder; }
    // The time of every element load, then of every node load.
    void set_Time(double t);
    // Adds the node loads, then the element loads, into the vector (which is
    // not cleared). With on_reference_surface a pressure is taken on the
    // undeformed geometry (a linear analysis's load), else on the current one.
    // For a nonlinear analysis (`nonlinear`) the element loads an element
    // carries in its nonlinear strain are left out
    // (ElementLoadBasis::calc_And_Ass_Nonlinear_Load).
    void calc_And_Ass_Loads(GlobalVectorBasis* load_vector, bool on_reference_surface = false,
                            bool nonlinear = false);
    // Adds the unscaled patterns of the node loads whose first magnitude is
    // not (within 1e-5) the placeholder value 1e-7.
    void ass_Node_Load_Patterns(GlobalVectorBasis* pattern);
    void add_BcDirichletBlock(BcDirichletBlock* block);
    // Deactivates the block, then erases its last occurrence from the list.
    void remove_BcDirichletBlock(BcDirichletBlock* block);
    void write_Restart_Data(RestartFile* file);
    // For an analysis or regularization that does not apply the values of
    // SPC-NONZERO blocks: warns once for each such block of the case, naming
    // the block with its line, `by` (what does not apply it, as the messages
    // name it) and `why`.
    void warn_Prescribed_Values_Not_Applied(const char* heading, const std::string& by,
                                            const std::string& why) const;

    int get_ID() const { return ID; }
    const std::vector<ElementLoadBasis*>& get_Element_Loads() const { return element_Loads; }
    const std::vector<double>& get_Element_Load_Factors() const { return element_Load_Factors; }
    const std::vector<NodeLoad*>& get_Node_Loads() const { return node_Loads; }
    const std::vector<double>& get_Node_Load_Factors() const { return node_Load_Factors; }
    const std::vector<BcDirichletBlock*>& get_BcDirichletBlocks() const { return dirichlet_Blocks; }

private:
    int ID;
    std::vector<ElementLoadBasis*> element_Loads;
    std::vector<double> element_Load_Factors;
    std::vector<NodeLoad*> node_Loads;
    std::vector<double> node_Load_Factors;
    std::vector<BcDirichletBlock*> dirichlet_Blocks;
    // Set by activate_BCDirichlet, cleared by deactivate_BCDirichlet.
    bool dirichlet_Active = false;
    // Set by activate_Loads with what activated them, cleared by
    // deactivate_Loads.
    bool loads_Active = false;
    const void* loads_Holder = nullptr;
    // Whether the temperatures of the case's temperature loads have been
    // compared (on the first activation).
    bool temperatures_Checked = false;
};

#endif
