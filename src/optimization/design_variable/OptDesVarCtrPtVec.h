#ifndef OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARCTRPTVEC_H
#define OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARCTRPTVEC_H

#include "optimization/design_variable/OptDesVarCtrPtBasis.h"

#include "math/NURBS_Toolbox/NurbsBasis.h"

namespace Opt {

// A control-point variable that moves its control points together along one
// fixed unit vector (the VEC and XYZ subtypes of a CTRLPT record). After the
// points have moved, every design element whose patch holds one re-meshes.
class OptDesVarCtrPtVec : public OptDesVarCtrPtBasis {
public:
    // The direction is scaled to unit length (it must not be zero).
    OptDesVarCtrPtVec(const std::vector<OptVarBoundBasis*>& bounds, int category,
                      const std::vector<CtrlPt*>& control_points, const Vector3& direction, bool boundvar,
                      DesignControl* design);

    // Points by amount * d, mesh nodes to the disturbed patch (the stored
    // refined patch stays); undisturb moves both back.
    void disturb_By(double amount) override;
    void undisturb() override;
    // Points by the design update * d; the refined patch and the mesh follow.
    void update_Design() override;
    // The direction under each control point's ID (data type 10).
    void print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                        const std::string& label) override;
    // g[problem index] * d under each control point's ID; types 8 and 9 only.
    void print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type, OutputBasis* writer, int step,
                                    const std::string& result_name, const std::string& label) override;
    Vector get_Design_Update_Vec() override;
    void get_Pure_Gradient_Vec(Vector& out, bool& valid) override;
    void get_Smooth_Gradient_Vec(Vector& out, bool& valid) override;
    void get_Current_Direction(Vector& direction, bool& valid) override;

private:
    // Moves every point by amount * d, then re-meshes with `remesh`.
    void move_Points(double amount, void (DesignElement2D::*remesh)());
    // Every design element whose patch holds a point re-meshes with
    // `remesh`; the design loads are integrated again.
    void remesh_Moved(void (DesignElement2D::*remesh)());
    void write_Direction(OutputBasis* writer, int step, double factor, int data_type,
                         const std::string& result_name, const std::string& label);

    Vector3 direction;
    std::vector<NurbsVector> saved_positions;  // of the points, by the pending disturbance
};

}  // namespace Opt

#endif
