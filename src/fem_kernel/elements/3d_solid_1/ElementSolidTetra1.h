#ifndef OLVEX_FEM_KERNEL_ELEMENTS_3D_SOLID_1_ELEMENTSOLIDTETRA1_H
#define OLVEX_FEM_KERNEL_ELEMENTS_3D_SOLID_1_ELEMENTSOLIDTETRA1_H

#include "fem_kernel/elements/ElementBasis.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <vector>

class PropertySolidTetra1;
struct SolidRule;

// Tetrahedron of three-dimensional elasticity with N = 4 (linear) or 10
// (quadratic) nodes and three displacement DOFs per node (element DOF
// 3i + d: node i, direction d). The 4-node element uses its closed forms
// (constant strain); the 10-node one integrates over the property's rule.
//
// Points are given by volume coordinates L0 ... L3 (sum 1; corner i has
// L_i = 1). Nodes: corners 0-3, then the mid-side nodes 4 (edge 0-1),
// 5 (1-2), 6 (2-0), 7 (0-3), 8 (1-3), 9 (2-3). Face i lies opposite corner i:
//   face 0: 1, 2, 3   face 1: 0, 3, 2   face 2: 0, 1, 3   face 3: 0, 2, 1
// (outward normals by the right-hand rule when the signed volume
// V = (P1 - P0) . ((P2 - P0) x (P3 - P0)) / 6 is positive).
//
// Strains are Voigt vectors 11, 22, 33, 23, 13, 12 with engineering shear.
// The integration rule belongs to the property (key 15). The kernels that
// integrate refuse an element whose signed volume (4 nodes) or Jacobian
// determinant at a point (10 nodes) is not positive, naming it;
// comp_Volume_Ref and comp_Mass are signed.
//
template <int N>
class ElementSolidTetra1 : public ElementBasis {
public:
    static constexpr int ND = 3 * N;

    using Mat3 = boost::numeric::ublas::bounded_matrix<double, 3, 3>;
    using Mat4 = boost::numeric::ublas::bounded_matrix<double, 4, 4>;
    using Mat43 = boost::numeric::ublas::bounded_matrix<double, 4, 3>;
    using Vec4 = boost::numeric::ublas::bounded_vector<double, 4>;
    using Vec6 = boost::numeric::ublas::bounded_vector<double, 6>;
    using Mat6 = boost::numeric::ublas::bounded_matrix<double, 6, 6>;
    using BMat = boost::numeric::ublas::bounded_matrix<double, 6, ND>;
    using GMat = boost::numeric::ublas::bounded_matrix<double, 9, ND>;
    template <int K> using DerivK = boost::numeric::ublas::bounded_matrix<double, K, 4>;
    template <int K> using BMatK = boost::numeric::ublas::bounded_matrix<double, 6, 3 * K>;
    template <int K> using GMatK = boost::numeric::ublas::bounded_matrix<double, 9, 3 * K>;

    // Adds DISP_X, DISP_Y, DISP_Z to every node and asks the material for one
    // evaluation point per integration point. A node count other than N, or
    // a property without a tetrahedron rule, ends the run.
    ElementSolidTetra1(int id, Part* part, std::vector<Node*> nodes, MaterialBasis* material,
                       PropertySolidTetra1* property);
    ~ElementSolidTetra1() override {}

    // ------------------------------------------------ element interface
    // V B^T D B with D at zero strain. Clears the property's update flag; a
    // nonlinear material ends the run.
    void calc_Geo_Lin_Stiff(Matrix& K) override;
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& Mm, int mass_option) override;
    void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& Mm, Vector& F_int, int mass_option) override;
    using ElementBasis::calc_Geo_Nln_Stiff;
    // Total Lagrangian tangent and internal forces of the current total
    // displacements (result key 1), (B^T D B + G^T S^ G) V and B^T S V with
    // the constant strain of the element. Sets the property's update flag.
    // The thermal strain of the temperature loads, at the load factor of the
    // nodes' displacements, is the free thermal stretch's Green-Lagrange
    // strain and is subtracted from the strain.
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) override;
    bool heat_In_Nonlinear_Strain() const override { return true; }
    bool calc_Heat_Rate_Forces(Vector& f_rate) override;
    // det F at every point of the rule (key-1 displacements): at or below
    // zero the point is turned inside out.
    bool turned_Inside_Out(std::string& what) override;
    void calc_And_Ass_Complete_Load(GlobalVectorBasis& load) override;
    // Pressure and snow loads on tetrahedra end the run.
    void calc_Load_Pres(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Snow(ElementLoadBasis* load, Vector& element_load) override;
    // rho q V / 4 per node along the load's direction.
    void calc_Load_Dead(ElementLoadBasis* load, Vector& element_load) override;
    // Equivalent nodal forces B^T D eps_th integrated over the element.
    void calc_Load_Temperature(ElementLoadBasis* load, Vector& element_load) override;
    // "Rho" times comp_Volume_Ref.
    double comp_Mass() override;
    // The signed volume.
    double comp_Volume_Ref() override;
    double comp_Dimension_Disc_Element_Ref() override;
    // One row per point of the rule, as the hexahedra: sigma 11, 22, 33, 23,
    // 13, 12, the principal stresses (largest first) and von Mises; codes
    // 0, 1, 2, 4, 5, 3, 6, 7, 8, 9. Green-Lagrange strain while the
    // property's update flag is set and the analysis asks for no linear
    // strain (`strain`), else B u; the thermal strain is
    // subtracted.
    using ElementBasis::comp_Stress;
    void comp_Stress(Matrix& S, std::vector<int>& codes, StressStrain strain) override;
    // 4 nodes: the face opposite the first corner not in the list, when the
    // node is a corner and another corner is in the list. 10 nodes: the face
    // whose diagonal joins the node and the first list entry that is one of
    // its diagonal partners. Its centre, area and perimeter in the updated
    // geometry.
    bool compute_center_of_gravity_surface(Node* node, std::vector<Node*> surface, Vector3& centre, double& area,
                                           double& perimeter) override;
    // 4 nodes: the mean of the updated corners and the signed volume;
    // 10 nodes: integrated over the reference geometry. A zero volume ends
    // the run naming the element.
    void compute_center_of_gravity_volume(Vector3& centre, double& volume) override;
    // The faces at the node (see the face table) and their keys: the
    // element's node IDs of each face, ascending.
    void get_Faces_for_Node(Node* node, std::vector<int>& face_numbers,
                            std::vector<std::vector<int>>& faces) override;
    // The faces at the node that no other element around the node shares;
    // false when there is none.
    bool find_neighbour_surface_faces(Node* node, std::vector<int>& free_faces);
    // The reference volume when a face at the node is free, else 0.
    double comp_Dimension_Disc_Element(Node* node) override;
    // The normalised sum of the unit normals of the free faces at the node;
    // invalid (zero) when no free face gives one.
    Vector3 get_Node_Normal(Node* node, bool& valid) override;
    using ElementBasis::get_Node_Normal;
    // 10 nodes: the closed loop (corner, edge node, ...) of the face whose
    // diagonal joins the local nodes a and b; any other pair ends the run.
    void get_nodes_of_element_surface(std::vector<Node*>& face, int a, int b);
    int get_Element_Type() override { return 1; }
    void get_Dof_Types(std::vector<int>& dof_types) override;
    int get_Nmb_Dofs_Per_Node() override { return 3; }
    int get_Nmb_Element_Dofs() override { return ND; }
    int get_Prop_ID() override;
    // The property's rule under key 15 (arguments ignored).
    NumIntRule* get_IntRule(int discretization_type, int index) override;

    // ------------------------------------------------ local geometry
    // Volume coordinates of local node 0 ... 9; other ids end the run.
    static Vec4 get_local_coordiantes_by_local_id(int local_id);
    // Derivatives (rows d/dxi, d/deta) of the face's triangle functions (3
    // linear, or 6 quadratic for 10 nodes) at the triangle coordinates
    // (L1, L2, L3), which must sum to 1 exactly.
    static void derive_face_shape_fct(Matrix& dN, const boost::numeric::ublas::bounded_vector<double, 3>& L,
                                      int local_id);
    // The six nodes of face 0 ... 3 (corners, then edge nodes); zeros for
    // other faces.
    static void get_face_node_ids_tetra10(std::vector<int>& ids, int face);
    // The faces holding local node 0 ... 9; empty for others.
    static void get_faces_of_local_node_tetra(std::vector<int>& faces, int local_id);
    // The three corners of face 0 ... 3; zeros for other faces.
    static void get_face_node_ids_tetra4(std::vector<int>& ids, int face);
    static void comp_shape_fct_tetra10(boost::numeric::ublas::bounded_vector<double, 10>& Nv, const Vec4& L);
    // dN_i / dL_j with the four L_j independent.
    static void derive_shape_fct_tetra10(DerivK<10>& dN, const Vec4& L);
    static void comp_N_matrix_tetra10(boost::numeric::ublas::bounded_matrix<double, 3, 30>& Nm, const Vec4& L);
    // Gauss-Jordan with row pivoting (the upper of equal magnitudes wins).
    static Mat4 invert_matrix4x4(const Mat4& A);
    // Coordinate matrix: first row ones, row 1 + k: sum_i X_ik dN_i/dL_j.
    template <int K> void comp_jacobian_tetra(Mat4& J, const DerivK<K>& dN) const;
    // dL_j / dx_k: columns 1 to 3 of the inverse coordinate matrix.
    static void invert_jacobian_tetra(Mat43& dL, const Mat4& J);
    // B (6 x 12) from volume-coordinate derivatives; nonlinear: with the
    // displacements of result key 1, G and F when given.
    void comp_B_operator_tetra4(const Mat43& dL, const DerivK<4>& dN, bool nonlinear, BMatK<4>& B,
                                GMatK<4>* G = nullptr, Mat3* F = nullptr);
    // Signed volume and B of the 4-node element in closed form.
    void comp_kinematics_tetra4(double& volume, bool nonlinear, BMatK<4>& B, GMatK<4>* G = nullptr,
                                Mat3* F = nullptr);
    double comp_volume_tetra4() const;
    // Reference position of the volume coordinates L (the element's own
    // shape functions; the ten-node element's quadratic ones).
    boost::numeric::ublas::bounded_vector<double, 3> comp_global_coords_tetra10(const Vec4& L) const;
    // B (6 x 30) of the ten-node element from P = dL/dx and dN/dL; nonlinear:
    // with the displacements of result key 1, G and F when given.
    void comp_B_operator_tetra10(const Mat43& P, const DerivK<10>& dN, bool nonlinear, BMatK<10>& B,
                                 GMatK<10>* G = nullptr, Mat3* F = nullptr);
    // Ten nodes: every edge node becomes a slave of its edge's two corners.
    void set_master_nodes() override;

    // ------------------------------------------------ mass, loads
    // Consistent: rho V / 20 (1 + delta_ab) per direction; lumped: rho V / 4.
    void comp_mass_matrix(Matrix& Mm, bool lumped);
    // f alpha T on the normal components at the volume coordinates L.
    Vec6 comp_thermal_strain(const Vec4& L);

    PropertySolidTetra1* get_Property() const { return property; }

protected:
    template <int K>
    void B_operator_K(const Mat43& dL, const DerivK<K>& dN, bool nonlinear, BMatK<K>& B, GMatK<K>* G, Mat3* F);
    // The signed volume; one not positive ends the run naming the element.
    double checked_Volume(const char* operation) const;
    EvalPtBasis* eval_Pt_Of(int p) const;
    // Local index of the node in the element, -1 when it is not there.
    int local_Index(const Node* node) const;
    // Values of the element's shape functions at L.
    static void shape_Values(const Vec4& L, double Nv[N]);
    // dN/dL and P = dL/dx at L; returns det J (six times the volume share).
    // With check, det J <= 0 ends the run naming the element.
    double point_Geometry(const Vec4& L, DerivK<N>& dN, Mat43& P, bool check, const char* operation) const;
    SolidRule rule();
    static Vec4 rule_Point(const Matrix& points, int p);
    // The kernels that integrate over the rule (the ten-node element).
    void lin_Stiff_Rule(Matrix& K, const Mat6& D);
    // With heated, the thermal strain at the load factor lambda is taken
    // off the strain, and heat_rate (when given) receives the change of the
    // internal forces per unit of lambda.
    void nln_Stiff_Rule(Matrix& K, Vector& F_int, bool nonlinear, const Mat6& D0, bool heated, double lambda,
                        Vector* heat_rate);
    // The tangent and internal forces of calc_Geo_Nln_Stiff; with heat_rate
    // also their change per unit of load factor through the heat.
    void nonlinear_Stiffness(Matrix& K, Vector& F_int, Vector* heat_rate);
    // The Green-Lagrange strain of the free thermal stretch at the point and
    // the load factor lambda; rate (when given) its change per unit lambda.
    Vec6 nonlinear_Thermal_Strain(const Vec4& L, double lambda, Vec6* rate);
    void mass_Rule(Matrix& Mm, bool lumped);
    // The material's tangent at zero strain at the first evaluation point.
    void material_Tangent(Mat6& D, const char* operation);
    // D and S at the Green-Lagrange strain E for calc_Geo_Nln_Stiff: a
    // nonlinear material gives both at evaluation point p, a linear one its
    // stress at the first evaluation point (D stays).
    void material_Response(const Vec6& E, int p, bool nonlinear, Mat6& D, Vec6& S);

    PropertySolidTetra1* property;
};

extern template class ElementSolidTetra1<4>;
extern template class ElementSolidTetra1<10>;

#endif
