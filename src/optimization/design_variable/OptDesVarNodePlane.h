#ifndef OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODEPLANE_H
#define OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODEPLANE_H

#include "optimization/design_variable/OptDesVarNodeBasis.h"

namespace Opt {

// A node variable that moves its node within its tangent plane: along the
// normalised sum t x a + t x b of the director t with the unit vectors a, b
// to two plane nodes; recomputed after every design update.
class OptDesVarNodePlane : public OptDesVarNodeBasis {
public:
    OptDesVarNodePlane(const std::vector<OptVarBoundBasis*>& bounds, int category, Node* node, Node* plane_node_a,
                       Node* plane_node_b, bool boundvar);

    // The plane direction at x0 with director t and plane nodes at xa, xb.
    // Returns false (and leaves `direction` alone) when a plane node lies at
    // x0 or the sum has zero length.
    static bool plane_Direction(const Vector3& t, const Vector3& x0, const Vector3& xa, const Vector3& xb,
                                Vector3& direction);

    void disturb_By(double amount) override;
    void undisturb() override;
    // Recomputes the direction on the current geometry and director; a
    // degenerate sum keeps the previous direction (warning).
    void update_Design() override;
    void print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type, OutputBasis* writer, int step,
                                    const std::string& result_name, const std::string& label) override;
    void print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                        const std::string& label) override;
    void get_Pure_Gradient_Vec(Vector& out, bool& valid) override;
    void get_Smooth_Gradient_Vec(Vector& out, bool& valid) override;
    void get_Current_Direction(Vector& direction, bool& valid) override;

    Node* get_Plane_Node_A() const { return plane_node_a; }
    Node* get_Plane_Node_B() const { return plane_node_b; }

private:
    bool comp_Direction(Vector3& out) const;

    Node* plane_node_a;
    Node* plane_node_b;
    Vector3 direction;
};

}  // namespace Opt

#endif
