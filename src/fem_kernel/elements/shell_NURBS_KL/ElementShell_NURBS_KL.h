#ifndef OLVEX_FEM_KERNEL_ELEMENTS_SHELL_NURBS_KL_ELEMENTSHELL_NURBS_KL_H
#define OLVEX_FEM_KERNEL_ELEMENTS_SHELL_NURBS_KL_ELEMENTSHELL_NURBS_KL_H

#include "fem_kernel/elements/ElementBasis.h"

#include <vector>

class Nurbs2D;
class PropertyShell_NURBS_KL;

// The isogeometric Kirchhoff-Love shell on one knot span [U[i], U[i+1]] x
// [V[j], V[j+1]] of a refined NURBS patch. Its nodes are the (p+1)(q+1)
// control points acting on the span, v index outer and u index inner: node
// m = b (p + 1) + a is the control point (i - p + a, j - q + b). Every node
// carries DISP_X, DISP_Y, DISP_Z; geometry and displacements share the
// rational basis of the span.
//
// Strains are measured in a local Cartesian frame of the reference surface
// (e1 along g1): membrane strains from the metric, curvature changes from
// the second derivatives and the normal. A bending-strip factor s > 0 turns
// the element into a bending strip: no membrane stiffness, and only the
// curvature change along e1 resisted, with s times the plate stiffness.
//
// The current configuration is the reference (node coordinates) plus the
// displacements stored in the nodes' DOFs under result key 1; a node without
// them counts as undisplaced.
class ElementShell_NURBS_KL : public ElementBasis {
public:
    ElementShell_NURBS_KL(int id, Part* part, std::vector<Node*> nodes, MaterialBasis* material,
                          PropertyShell_NURBS_KL* property, Nurbs2D* patch, int span_u, int span_v,
                          double strip_factor);
    ~ElementShell_NURBS_KL() override {}

    // ------------------------------------------------ stiffness
    void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& M, Vector& F_int, int mass_option) override;
    void calc_Geo_Lin_Stiff(Matrix& K) override;
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int mass_option) override;
    using ElementBasis::calc_Geo_Nln_Stiff;
    // Total-Lagrangian tangent and internal forces (+integral of the strain
    // operators times the resultants) of the stored displacements.
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) override;

    // ------------------------------------------------ loads
    void calc_And_Ass_Complete_Load(GlobalVectorBasis& load) override;
    void calc_Load_Pres(ElementLoadBasis* load, Vector& element_load) override;
    // The pressure on the reference surface, as a linear analysis takes it.
    void calc_Load_Pres_Undeformed(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Snow(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Dead(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Temperature(ElementLoadBasis* load, Vector& element_load) override;
    // The element vector of a load of the given kind (0 snow, 1 dead,
    // 2 pressure), direction and value, on the current surface (or, with
    // `reference` set, on the reference surface).
    void calc_Load(int kind, Vector3 direction, double value, Vector& element_load, bool reference = false);

    // ------------------------------------------------ geometry
    // Density times thickness times reference area.
    double comp_Mass() override;
    // The area of the span in the configuration of the stored displacements.
    double comp_Dimension_Disc_Element_Ref() override;
    // The area of the span on the reference surface.
    double comp_Area_Ref();
    // At the parameter point (u, v) of the span: W(a, b) = R_ab times the
    // area element of the current surface, and its unit normal.
    void comp_Area_Weights_Act(double u, double v, Vector3& normal, Matrix& W);
    using ElementBasis::get_Node_Normal;
    // The unit normal at a control point from the edges of the control net to
    // its neighbours, oriented like g_u x g_v.
    Vector3 get_Node_Normal(Node* node, bool& valid) override;

    // ------------------------------------------------ element interface
    int get_Element_Type() override { return 10; }
    void get_Dof_Types(std::vector<int>& dof_types) override;
    int get_Nmb_Dofs_Per_Node() override { return 3; }
    int get_Nmb_Element_Dofs() override { return 3 * static_cast<int>(nodes.size()); }
    int get_Prop_ID() override;
    NumIntRule* get_IntRule(int discretization_type, int index) override;
    // Answers 1.0; nothing calls it.
    double get_Unit_Factor() const { return 1.0; }

    Nurbs2D* get_Patch() const { return patch; }
    PropertyShell_NURBS_KL* get_Property() const { return property; }
    double get_Strip_Factor() const { return strip_factor; }
    int get_Span_U() const { return span_u; }
    int get_Span_V() const { return span_v; }
    // The Gauss points of the span in u and v: parameters and weights
    // (weights include the half-lengths of the span).
    void get_Span_Points(std::vector<double>& u, std::vector<double>& wu, std::vector<double>& v,
                         std::vector<double>& wv);

private:
    // Membrane and bending material matrices (row-major 3 x 3).
    void material_Matrices(double Dm[9], double Db[9]) const;
    // Node positions, 3 per node: reference, or reference plus stored displacements.
    std::vector<double> positions(bool current) const;
    // Stiffness (and with `nonlinear` the geometric terms and internal
    // forces) integrated over the span; the linear form takes the reference
    // geometry as the current one.
    void integrate_Stiffness(Matrix& K, Vector* F_int, bool nonlinear);
    // Work arrays of one integration point: the strain operators and their
    // products with the material matrices (3 x ndof, row-major), the
    // variations of the normal, the point matrix (upper triangle, ndof x
    // ndof) and the point's internal forces.
    struct PointWork {
        std::vector<double> Bm, Bb, DBm, DBb, g3p, np, s, q, Kp, fp;
    };
    // The stiffness at the parameter point (u, v), before the integration
    // weight: dA (Bm^T Dm Bm + Bb^T Db Bb) on the reference geometry X.
    void comp_Lin_Stiff_At_Point(PointWork& w, double u, double v, const double Dm[9], const double Db[9],
                                 const std::vector<double>& X);
    // The tangent (material and geometric parts) and internal forces at
    // (u, v) of the current positions x over the reference X.
    void comp_Nln_Stiff_At_Point(PointWork& w, double u, double v, const double Dm[9], const double Db[9],
                                 const std::vector<double>& X, const std::vector<double>& x);
    void comp_Stiff_At_Point(PointWork& w, double u, double v, const double Dm[9], const double Db[9],
                             const std::vector<double>& X, const std::vector<double>& x, bool nonlinear);
    double integrate_Area(bool current);
    // comp_Area_Weights_Act on the node positions x (3 per node).
    void comp_Area_Weights_Act(double u, double v, const std::vector<double>& x, double normal[3],
                               boost::numeric::ublas::matrix<double>& W) const;

    Nurbs2D* patch;
    PropertyShell_NURBS_KL* property;
    double strip_factor;
    int span_u;
    int span_v;
};

#endif
