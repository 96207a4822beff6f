#ifndef OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODENDIR_H
#define OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODENDIR_H

#include "optimization/design_variable/OptDesVarNodeBasis.h"

namespace Opt {

// A node variable that moves its node along the accumulated normal of a
// ring of neighbouring nodes, recomputed after every design update.
class OptDesVarNodeNDir : public OptDesVarNodeBasis {
public:
    // The ring needs at least two nodes away from the node whose normal
    // does not vanish (see accumulate_Normal).
    OptDesVarNodeNDir(const std::vector<OptVarBoundBasis*>& bounds, int category, Node* node,
                      const std::vector<Node*>& ring_nodes, bool boundvar);

    // The accumulated normal of the ring around x0, with the ring nodes' unit
    // vectors u_i from x0: the sum of the cross products u_i x u_(i-1) around
    // the closed ring, each turned to agree with the sum so far, added to the
    // start value of `normal`, then scaled to unit length. Returns false (and
    // leaves `normal` alone) when a ring node lies at x0 or the sum has zero
    // length.
    static bool accumulate_Normal(const Vector3& x0, const std::vector<Vector3>& ring, Vector3& normal);

    void disturb_By(double amount) override;
    void undisturb() override;
    // Recomputes the normal on the current geometry, starting from the
    // previous one; a degenerate sum keeps the previous normal (warning).
    void update_Design() override;
    void print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type, OutputBasis* writer, int step,
                                    const std::string& result_name, const std::string& label) override;
    void print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                        const std::string& label) override;
    void get_Pure_Gradient_Vec(Vector& out, bool& valid) override;
    void get_Smooth_Gradient_Vec(Vector& out, bool& valid) override;
    void get_Current_Direction(Vector& direction, bool& valid) override;

    const std::vector<Node*>& get_Ring_Nodes() const { return ring_nodes; }

private:
    bool comp_Normal(Vector3& normal_in_out) const;

    std::vector<Node*> ring_nodes;
    Vector3 normal;
};

}  // namespace Opt

#endif
