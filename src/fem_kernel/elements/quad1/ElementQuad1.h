#ifndef OLVEX_FEM_KERNEL_ELEMENTS_QUAD1_ELEMENTQUAD1_H
#define OLVEX_FEM_KERNEL_ELEMENTS_QUAD1_ELEMENTQUAD1_H

#include "fem_kernel/elements/ElementBasis.h"

#include <vector>

class PropertyQuad1;

// Four-node isoparametric element of plane elasticity (plane stress or plane
// strain, small displacements, linear materials only) in the global x-y
// plane: DISP_X and DISP_Y per node (element DOF k = 2 a + d); the z
// coordinates take no part.
//
// Strains are (exx, eyy, gamma_xy) with the ENGINEERING shear strain
// gamma_xy = dux/dy + duy/dx; stresses are (sxx, syy, txy).
//
// Every computation checks the Jacobian determinant at each integration
// point: a degenerate or clockwise-numbered quad (det J <= 0) ends the run
// naming the element instead of giving a negative stiffness, area or mass.
//
// The quad has no mass matrix, no nonlinear stiffness and no element loads:
// those operations end the run.
class ElementQuad1 : public ElementBasis {
public:
    // 4 nodes (discretization type 6); any other count, a nonlinear material,
    // a missing property or a property without a rule for the element's
    // discretization type ends the run.
    ElementQuad1(int id, Part* part, const std::vector<Node*>& nodes, MaterialBasis* material,
                 PropertyQuad1* property);
    ~ElementQuad1() override {}

    void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& M, Vector& F_int, int mass_option) override;
    // Sum over the rule of w det J t B^T D B.
    void calc_Geo_Lin_Stiff(Matrix& K) override;
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int mass_option) override;
    using ElementBasis::calc_Geo_Nln_Stiff;
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) override;
    void calc_And_Ass_Complete_Load(GlobalVectorBasis& load) override;
    void calc_Load_Pres(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Snow(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Dead(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Temperature(ElementLoadBasis* load, Vector& element_load) override;
    // Density times comp_Volume; a density below 1e-15 warns.
    double comp_Mass() override;
    // The area: sum over the rule of w det J.
    double comp_Dimension_Disc_Element_Ref() override;
    int get_Element_Type() override { return 3; }
    void get_Dof_Types(std::vector<int>& dof_types) override;
    int get_Nmb_Dofs_Per_Node() override { return 2; }
    int get_Nmb_Element_Dofs() override { return 2 * static_cast<int>(nodes.size()); }
    void get_Element_Results(Matrix& results) override;
    // Per integration point (sx, sy, txy, s1, s2, von Mises), codes (0, 1, 3, 6, 7, 9).
    using ElementBasis::comp_Stress;
    void comp_Stress(Matrix& stresses, std::vector<int>& result_codes, StressStrain strain) override;
    // Internal forces of the element displacements u: sum of w det J t B^T sigma(B u).
    void calc_F_Internal(Vector& F_int, const Vector& displacements) override;
    // Does nothing.
    void calc_F_Internal(Vector& F_int, Matrix& K) override;
    int get_Prop_ID() override;
    // The first rule of the property under the element's discretization type.
    NumIntRule* get_IntRule(int discretization_type, int index) override;
    // Thickness times area; a thickness below 1e-15 warns.
    virtual double comp_Volume();

    // 2 x 2 Jacobian from the 4 x 2 derivative matrix (row a node a, column 0
    // d/dr, column 1 d/ds): J00 = dx/dr, J01 = dy/dr, J10 = dx/ds, J11 = dy/ds.
    void comp_Jacobian_at(Matrix& J, const Matrix& dN);
    // det J at a point (first component s, second r); the raw value, not checked.
    void comp_Det_J_at(const Vector& point, double& det_J);
    // The 3 x 8 strain-displacement matrix and det J at the point; det J <= 0
    // ends the run naming the element.
    void comp_B_Matrix_at(const Vector& point, Matrix& B, double& det_J);
    // Material stress (sxx, syy, txy) of the strain (exx, eyy, gamma_xy).
    void calc_Stress_From_Strain(const Vector& strain, Vector& stress);
    // The first two components of the node vectors of the key, node after node.
    Vector get_Element_Results(int node_vector_key);

    PropertyQuad1* get_Property() const { return property; }

private:
    // Shape-function derivatives at the point, checked for the 4-node quad.
    void derivatives_At(const Vector& point, Matrix& dN, const char* caller);
    void material_Tangent(Matrix& D);
    // Integration points (as two-component vectors) and weights of the rule.
    void rule_Points(std::vector<Vector>& points, std::vector<double>& weights);
    // The point of the shape functions that lies where the result writer
    // puts a point of the rule: its two coordinates exchanged.
    static Vector written_Point(const Vector& point);
    // Sum over the rule of w det J (every det J checked).
    double integrated_Area();

    PropertyQuad1* property;
};

#endif
