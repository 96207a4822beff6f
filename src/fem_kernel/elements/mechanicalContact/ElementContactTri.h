#ifndef OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_ELEMENTCONTACTTRI_H
#define OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_ELEMENTCONTACTTRI_H

#include "fem_kernel/elements/ElementBasis.h"

#include <vector>

class ContactInteraction;

// Values and derivatives of the linear triangle at (xi, eta):
// N1 = 1 - xi - eta, N2 = xi, N3 = eta; dN/dxi = (-1, 1, 0); dN/deta = (-1, 0, 1).
struct ShapeFunctionTriaLin {
    ShapeFunctionTriaLin(double xi, double eta);
    double N[3];
    double dN_dxi[3];
    double dN_deta[3];
};

// The point's position: reference coordinates plus the displacement results
// (key 1) of DISP_X, DISP_Y, DISP_Z; a node without all three counts as
// undisplaced.
ElementBasis::Vector3 contact_Current_Position(Node* node);

// (x_s - (N1 x_1 + N2 x_2 + N3 x_3)) . n
double comp_Normal_Gap(const ElementBasis::Vector3& n, const ElementBasis::Vector3& x_s,
                       const ElementBasis::Vector3& x_1, const ElementBasis::Vector3& x_2,
                       const ElementBasis::Vector3& x_3, const ShapeFunctionTriaLin& shape);

// Node-to-triangle penalty contact without friction: one slave node and the
// three nodes of a master triangle, in the order (s, m1, m2, m3), three
// translations per node (12 element DOFs).
//
// The slave node is projected onto the plane of the master triangle in the
// current configuration; the gap g is its distance along the triangle's unit
// normal n = (x2 - x1) x (x3 - x1) / |...|. The contact is closed for g < 0
// and then adds the penalty force eps g Nv and its tangent; for g >= 0 it is
// open and adds nothing. The master triangle must therefore be numbered so
// that n points towards the slave side. Only the first penalty value of the
// interaction is used.
//
// Contact elements are made by the contact search for one load increment;
// they have no mass, no linear stiffness and no loads.
class ElementContactTri : public ElementBasis {
public:
    ElementContactTri(int id, Part* part, const std::vector<Node*>& nodes, ContactInteraction* interaction);

    void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& M, Vector& F_int, int mass_option) override;
    void calc_Geo_Lin_Stiff(Matrix& K) override;
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int mass_option) override;
    using ElementBasis::calc_Geo_Nln_Stiff;
    // The contact stiffness (12 x 12) and force (12) of the current state.
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) override;
    // Every load operation ends the run: contact elements carry no loads.
    void calc_And_Ass_Complete_Load(GlobalVectorBasis& load) override;
    void calc_Load_Pres(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Snow(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Dead(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Temperature(ElementLoadBasis* load, Vector& element_load) override;
    int get_Element_Type() override { return 8; }
    void get_Dof_Types(std::vector<int>& dof_types) override;
    int get_Nmb_Dofs_Per_Node() override { return 3; }
    int get_Nmb_Element_Dofs() override { return 12; }
    using ElementBasis::get_Node_Normal;
    // The zero vector: a contact element adds nothing to a node's normal or
    // director (its nodes are shell nodes too). The flag is not touched.
    Vector3 get_Node_Normal(Node* node, bool& valid) override;
    Vector3 get_Node_Normal_actual(Node* node) override;
    Vector3 get_Director_actual(Node* node) override;

    ContactInteraction* get_Interaction() const { return interaction; }
    // True while the contact is closed (a new element starts closed).
    bool is_Closed() const { return status; }

private:
    ContactInteraction* interaction;
    bool status;
};

#endif
