#ifndef OLVEX_FEM_KERNEL_ELEMENTS_TRUSS1_ELEMENTTRUSS1_H
#define OLVEX_FEM_KERNEL_ELEMENTS_TRUSS1_ELEMENTTRUSS1_H

#include "fem_kernel/elements/ElementBasis.h"

#include <string>
#include <vector>

class PropertyTruss1;

// Straight two-node bar carrying axial force only, with the translations
// DISP_X, DISP_Y, DISP_Z at both nodes (element DOF k = 3 a + d).
//
// Kinematics are geometrically exact: the strain is the Green-Lagrange strain
// along the bar against the reference metric; the stress is the material's
// response plus the prestress SIG11 of the property. One evaluation point
// (created by the material, possibly null) describes the whole element.
//
// Lagrange type "TOTAL": the reference is the nodes' coordinates and the bar
// is elastic with prestress. "UPDATED": the reference adds the nodes'
// reference-update results (key 0) and the bar is a cable of constant
// prestress without elastic stiffness.
//
// Natural coordinate xi runs from 0 (node 1) to 1 (node 2); N = (1 - xi, xi).
//
// Mass matrix: consistent, rho A L / 6 [2 1; 1 2] in each direction, so the
// mass is shared by both nodes; the mass option is ignored.
//
// The element supports no element loads: every load operation ends the run.
class ElementTruss1 : public ElementBasis {
public:
    // Exactly two nodes, a property and a property rule under discretization
    // type 1 are required; anything else ends the run naming the element.
    ElementTruss1(int id, Part* part, const std::vector<Node*>& nodes, MaterialBasis* material,
                  PropertyTruss1* property);
    // Deletes the evaluation point the material created for the element.
    ~ElementTruss1() override;

    void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& M, Vector& F_int, int mass_option) override;
    void calc_Geo_Lin_Stiff(Matrix& K) override;
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int mass_option) override;
    using ElementBasis::calc_Geo_Nln_Stiff;
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) override;
    void calc_And_Ass_Complete_Load(GlobalVectorBasis& load) override;
    void calc_Load_Pres(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Snow(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Dead(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Temperature(ElementLoadBasis* load, Vector& element_load) override;
    // A times the current length.
    double comp_Volume_Act() override;
    int get_Element_Type() override { return 6; }
    void get_Dof_Types(std::vector<int>& dof_types) override;
    int get_Nmb_Dofs_Per_Node() override { return 3; }
    int get_Nmb_Element_Dofs() override { return 3 * static_cast<int>(nodes.size()); }
    // Ends the run: the truss has no element results of that form.
    void get_Element_Results(Matrix& results) override;
    std::string get_Lagrange_Type() override;
    using ElementBasis::get_Node_Normal;
    // The zero vector, valid := false, nothing logged.
    Vector3 get_Node_Normal(Node* node, bool& valid) override;
    Vector3 get_Node_Normal_actual(Node* node) override;
    Vector3 get_Director_actual(Node* node) override;
    // One row with one value, result code 0 ("Sig X"): (sigma0 + S) / stretch
    // of the Green-Lagrange strain, or, while the analysis asks for the linear
    // strain, sigma0 + S of the strain linear in the displacements.
    using ElementBasis::comp_Stress;
    void comp_Stress(Matrix& stresses, std::vector<int>& result_codes, StressStrain strain) override;
    // A sigma0 dE on the reference geometry; empty without prestress.
    void calc_Prestress_Forces(Vector& F_pre) override;
    bool has_Prestress() override;
    int get_Prop_ID() override;
    // The first rule of the property under discretization type 1.
    NumIntRule* get_IntRule(int discretization_type, int index) override;

    // dN = (-1, 1); another node count ends the run.
    void comp_Shape_Function_Deriv(Vector& dN);
    // 3 x 2 reference coordinates (column per node); "UPDATED" adds the
    // reference-update results where a node has all three.
    void get_Ref_Node_Coords(Matrix& X);
    // 3 x 2 current coordinates: node coordinates plus displacement results
    // (key 1); a missing result ends the run.
    void get_Act_Node_Coords(Matrix& x);
    // The three-component node vectors of the key, node after node (6 values
    // for a line); other discretization types end the run.
    Vector get_Element_Results(int node_vector_key);

    PropertyTruss1* get_Property() const { return property; }

private:
    // Tangent stiffness (and internal forces) for reference X and the change
    // du of the tangent from X to the current configuration.
    void stiffness_And_Forces(const Matrix& X, const Vector3& du, bool elastic, Matrix& K, Vector* F);
    // Whether node a's reference carries a reference update ("UPDATED" and
    // all three results under key 0); the update in `update`.
    bool reference_Update(size_t a, Vector& update);
    // du = sum_a dN_a (u_a - r_a): the change of the tangent from the
    // reference to the current configuration, taken from the displacements
    // (key 1, less the reference update r_a where one applies) rather than
    // from the rounded current coordinates; a missing result ends the run.
    Vector3 tangent_Change();
    void mass_Matrix(Matrix& M);

    PropertyTruss1* property;
};

#endif
