#ifndef OLVEX_FEM_KERNEL_ELEMENTS_SHELL8_ELEMENTSHELL8_H
#define OLVEX_FEM_KERNEL_ELEMENTS_SHELL8_ELEMENTSHELL8_H

#include "fem_kernel/elements/ElementBasis.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <memory>
#include <vector>

class PropertyShell8;

// The director shell: a three-dimensional continuum reduced to its
// mid-surface, with three or four nodes. Every node carries three mid-surface
// displacements and three director differences (DISP_X, DISP_Y, DISP_Z,
// DIR_DIFF_SHELL8_X, DIR_DIFF_SHELL8_Y, DIR_DIFF_SHELL8_Z); element vectors
// are node-major, entry 6k + j for local node k and DOF j.
//
// Kinematics. The nodal director vector is A3_k = (h_k / 2) sdc D_k with the
// nodal thickness h_k, the property's director scale factor sdc and the
// node's unit reference director D_k. A point of natural thickness
// coordinate e3 in [-1, 1] lies at X + zeta A3 with zeta = e3 / sdc, so it
// moves by u + zeta w (w: the director difference). sdc is a numerical scale
// only: no volume, mass or stiffness of the physical shell depends on it.
//
// Strains are Green-Lagrange strains of the point metrics in curvilinear
// components. They are held in twelve rows: rows 0..5 the part of E11, E12,
// E13, E22, E23, E33 constant through the thickness, rows 6..11 the part
// linear in zeta; shear rows hold engineering shears. Stress resultants
// n11 .. n33, m11 .. m33 follow the same order.
//
// Against locking: assumed natural strains for the constant transverse shear
// (ANS "Q", "QT" or "TQ"), and enhanced assumed strains in five groups
// (membrane, bending, thickness, transverse shear constant and linear),
// condensed at element level. The quadrilateral samples E13 at the
// mid-points of its edges s = -1, 1 and E23 at those of r = -1, 1 and
// interpolates them linearly. Under ANS the triangle's director difference
// carries a cubic bubble 27 r s (1 - r - s) along two directions tangent to
// the surface at the centroid, and its assumed shear is tied at three points
// inside, where the bubble enters it, and at the edge mid-points
// (s8_ans_triangle_weights). Its
// thickness strain constant in zeta is tied at the nodes and interpolated
// linearly: inside the element the directors of a curved shell are not
// parallel, so the linear director field would stretch under a mere turn
// of the nodal directors and lock the bending of a curved thin shell. The
// bubble is condensed at element level with the triangle's
// own enhanced thickness strain, the part linear in zeta with modes 1, r,
// s (without it the 3-D law locks in bending with Poisson's ratio): in the
// linear stiffness that is the static condensation of the bubble, on the
// displaced shell its strains enter as enhanced strains of the reference
// metrics. Its EAS counts stay 0; ANS "NONE" triangles use the plain shear.
//
// A degenerate or inverted element (|a1 x a2| <= 1e-14 or det[a1 a2 a3] <= 0
// at a Gauss point of the reference geometry), a director scale factor
// sdc <= 0 and enhanced-strain counts that cannot be condensed end the run
// naming the element.
//
// Stresses are recovered at the top and bottom surface of every in-plane
// Gauss point from the full metrics of the displaced shell (the director
// differences divided by sdc, so that no result depends on that scale) and
// the enhanced thickness strain of the parameters that solve the element's
// enhanced-strain equation at those displacements (the other enhanced
// strains do not enter).
// The geometric stiffness for linear buckling uses neither assumed nor
// enhanced strains; the nonlinear stiffness carries the enhanced-strain
// parameters from call to call.
class ElementShell8 : public ElementBasis {
public:
    // Natural coordinates of at most three points per direction with weights.
    struct GaussPoints {
        double r[3] = {0, 0, 0}, rw[3] = {0, 0, 0};
        double s[3] = {0, 0, 0}, sw[3] = {0, 0, 0};
        double t[3] = {0, 0, 0}, tw[3] = {0, 0, 0};
        int nr = 0, ns = 0, nt = 0;
    };

    // Metric data at a point. base[i][a]: component i of base vector a
    // (a1, a2, a3); contra: the contravariant base vectors as columns;
    // metric a_ab = a_a . a_b and its inverse; det = det[a1 a2 a3];
    // a3d[i][0] = a3,r and a3d[i][1] = a3,s (mid-surface metrics only).
    struct Metrics {
        double base[3][3];
        double contra[3][3];
        double metric[3][3];
        double imetric[3][3];
        double det;
        double a3d[3][2];
    };

    // Sampling points of the assumed transverse shear: set 1 serves E13, set 2
    // E23, nsansq points each (2 for four nodes, 0 otherwise), with shape
    // functions and reference and current mid-surface metrics.
    // A triangle has no sets (nsansq 0) but ntie = 6 tying points
    // (s8_ans_triangle_weights), with the same data.
    struct AnsData {
        int nsansq = 0;
        double r1[2], s1[2], r2[2], s2[2];
        double N1[2][9], dN1[2][2][9], N2[2][9], dN2[2][2][9];
        Metrics ref1[2], cur1[2], ref2[2], cur2[2];
        int ntie = 0;
        double Nt[6][9], dNt[6][2][9];
        Metrics reft[6], curt[6];
        // The triangle's thickness strain is tied at its nodes: the current
        // nodal directors (columns) and the changes a3 . a3 - A3 . A3 there.
        double node_a3[3][3];
        double node_stretch[3];
    };

    // The enhanced-strain state kept by the element (nhyb > 0 only). Only the
    // nonlinear kernels read it, so it is made, all zeros, on their first
    // call: a linear analysis of many elements never holds it.
    struct Shell8EasData {
        std::vector<std::vector<double>> eas_inverse;   // nhyb x nhyb
        std::vector<std::vector<double>> eas_coupling;  // nhyb x the element DOFs of K
        std::vector<double> eas_residual;
        std::vector<double> alpha;
        std::vector<double> alpha_stored;
    };

    using NodalArray = double[3][9];

    // Nodal arrays of the stress routines: reference positions X and
    // directors A, current ones x and a, and their changes u and w.
    struct StressArrays {
        NodalArray X, A, x, a, u, w;
    };

    // 3 or 4 nodes. Adds the six DOF types to every node; refuses other node
    // counts, a node without thickness when the property has none, sdc <= 0
    // and enhanced-strain counts the element cannot condense.
    ElementShell8(int id, Part* part, std::vector<Node*> nodes, MaterialBasis* material, PropertyShell8* property);
    ~ElementShell8() override;

    // ------------------------------------------------ element interface
    void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& M, Vector& F_int, int mass_option) override;
    void calc_Geo_Lin_Stiff(Matrix& K) override;
    // Initial-stress matrix of the linear stresses of the current
    // displacements (the pre-load of linear buckling): linear in them, so
    // that a buckling factor times its reference load is the same for any
    // size of that load.
    void calc_Geo_Lin_Stiff_Geo(Matrix& K) override;
    void calc_Geo_Lin_Stiff_Geo_Displ_Deriv(const std::vector<Vector>& phis,
                                            std::vector<Vector>& derivatives) override;
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int mass_option) override;
    using ElementBasis::calc_Geo_Nln_Stiff;
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) override;
    void calc_And_Ass_Complete_Load(GlobalVectorBasis& load) override;
    void calc_Load_Pres(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Snow(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Dead(ElementLoadBasis* load, Vector& element_load) override;
    void calc_Load_Temperature(ElementLoadBasis* load, Vector& element_load) override;
    // Density "Rho" times the reference volume; a density below 1e-15 warns.
    double comp_Mass() override;
    // Thickness times area of the current (displaced) and reference shell.
    double comp_Volume_Act() override;
    // At every in-plane integration point, the current director against the
    // normal of the current mid-surface: a cosine at or below
    // kDirectorTurnLimit (the director opposes or lies in the surface) turns
    // the element inside out.
    bool turned_Inside_Out(std::string& what) override;
    static constexpr double kDirectorTurnLimit = 1e-3;
    double comp_Volume_Ref() override;
    // Half the mid-surface area times sdc.
    double comp_Dimension_Disc_Element_Ref() override;
    // Director-difference forces of a nodal moment m: f (m x D) / (h/2 sdc).
    bool comp_Moment_Load(const Vector3& moment, double factor, Node* node, Vector3& forces) override;
    RegularizationBasis* set_Regularization(int template_type, const Matrix& template_params) override;
    int get_Element_Type() override { return 5; }
    // The enhanced strain parameters and a nonlinear material change with
    // every iteration.
    bool iterates_Own_State() override;
    void get_Dof_Types(std::vector<int>& dof_types) override;
    // Only the displacements of a support node enter the smoothed membrane
    // strain: its director-difference columns are zero.
    bool support_Dof_Couples(int dof_type) const override;
    int get_Nmb_Dofs_Per_Node() override { return 6; }
    int get_Nmb_Element_Dofs() override { return 6 * static_cast<int>(nodes.size()); }
    std::vector<double> get_Surface_Node_Coords(Node* node, double factor) override;
    std::vector<double> get_Surface_Node_Coords_actual(Node* node, double factor) override;
    void get_Element_Results(Matrix& results) override;
    // Three columns, one per rotation axis x, y, z through the element's
    // centre of gravity: the element DOFs over the assembly nodes of a small
    // rotation by the angle (displacements a e x p, director differences
    // a e x A3 at the own nodes, zero at support nodes);
    // orthogonalized (the first normalized) when `orthogonalize` is not 0.
    Matrix comp_rigid_body_rotvecs_lin(double angle, int orthogonalize) override;
    bool has_Rigid_Body_Rotvecs() const override { return true; }
    using ElementBasis::get_Node_Normal;
    Vector3 get_Node_Normal(Node* node, bool& valid) override;
    Vector3 get_Node_Normal_actual(Node* node) override;
    // (h/2) n + w / sdc: the element normal at the node scaled to half the
    // thickness plus the node's director difference (results under key 1).
    Vector3 get_Director_actual(Node* node) override;
    int get_Prop_ID() override;
    // Rows: the in-plane Gauss points (r index outer); columns: codes 10..15,
    // principal stresses and von Mises at the top and bottom surface: of the
    // Cauchy stress of the Green-Lagrange strain in the current frame, or,
    // where the analysis asks for the linear strain (`strain`), of
    // the stress of the strain linear in the DOFs in the reference frame.
    // A triangle with neighbours takes its smoothed membrane strain in
    // either. comp_Stress_Displ_Deriv differentiates the same stress.
    using ElementBasis::comp_Stress;
    void comp_Stress(Matrix& stresses, std::vector<int>& result_codes, StressStrain strain) override;
    // The natural coordinates of those rows in the writer's node convention.
    void get_Stress_Points(std::vector<std::vector<double>>& points) override;
    // Derivative of the stress column of `code` with respect to the element
    // DOFs over the assembly nodes: finite differences for |step| > 2^-52,
    // else analytic.
    void comp_Stress_Displ_Deriv(int code, Matrix& derivative, double step, StressStrain strain) override;
    // Tangent K, displacements u, G = sym(dK/du_i u), g_i = u^T dK/du_i u and
    // T = df/du by forward differences with the relative step, without
    // enhanced strains; over the DOFs the tangent of calc_Geo_Nln_Stiff spans.
    void comp_Nln_Stiff_Displ_Derivs(Matrix& K, Vector& u, Matrix& G, Vector& g, Matrix& T, double step) override;
    NumIntRule* get_IntRule(int discretization_type, int index) override;
    double get_Thickness() override;
    // Refused, as the interface's get_Element_Results.
    virtual void get_Element_Results(Matrix& results, int key);

    PropertyShell8* get_Property() const { return property; }

    // ------------------------------------------------ smoothed membrane strain
    // A triangle under ANS whose membrane strain is averaged with those of
    // its edge neighbours (ElementShell8_smoothing.h): opposite[k] is the
    // node of the neighbour across edge k (own nodes k, k + 1) that does not
    // lie on that edge, null without a neighbour there. The present ones
    // become the support nodes, in edge order; the linear stiffness then
    // spans them. Without any neighbour the element is the plain triangle.
    void set_Smoothing_Neighbours(Node* const opposite[3]);
    // The neighbour's node taken anew where it was copied: the edge's
    // opposite node and the support node alike.
    void replace_Support_Node(Node* node, Node* copy) override;
    // The node across edge k (null: none).
    Node* get_Smoothing_Neighbour(int k) const { return smoothing_opposite[k]; }
    // A neighbour is present across some edge.
    bool smoothing_On() const;
    // How a neighbour's strain enters this element's components (the
    // projection unless a caller chooses otherwise); one setting for every
    // element of the run.
    static int smoothing_transfer;
    // Null until a nonlinear kernel has made the state (or without modes).
    const Shell8EasData* get_EAS_Data() const { return eas_data.get(); }
    // The enhanced modes the element runs with (0: none).
    int get_EAS_Modes() const { return eas_size; }

    // ------------------------------------------------ kernels
    static double s8_localcoordsofnode(int node, int coordinate, int node_count);
    static void s8_shapefunctions(double N[9], double dN[2][9], double r, double s, int node_count, int derivatives);
    // Calls f(r, s, wr, ws, N, dN) at every in-plane Gauss point, r index
    // outer (a triangle's points take r, s and the weights of one index),
    // with the shape functions N and their derivatives dN there.
    template <class F>
    static void for_Each_Plane_Point(const GaussPoints& gp, int node_count, F&& f) {
        const bool triangle = node_count == 3;
        for (int lr = 0; lr < gp.nr; ++lr)
            for (int ls = 0; ls < (triangle ? 1 : gp.ns); ++ls) {
                const double r = gp.r[lr], s = triangle ? gp.s[lr] : gp.s[ls];
                const double wr = gp.rw[lr], ws = triangle ? gp.sw[lr] : gp.sw[ls];
                double N[9], dN[2][9];
                s8_shapefunctions(N, dN, r, s, node_count, 1);
                f(r, s, wr, ws, N, dN);
            }
    }
    void s8_integration_points(GaussPoints& points) const;
    // Nodal thicknesses: the property's, overridden by each node's THICK value.
    void s8_nodal_thickness(double h[9]) const;
    void s8_node_coordinates(NodalArray X) const;
    // Unit reference directors of the nodes.
    void s8_node_directors(NodalArray D) const;
    static void s8_jaco(const double N[9], const double dN[2][9], const NodalArray X, const NodalArray V, double e3,
                        int node_count, double J[3][3], double& det, double& area);
    static double s8unvc(double* v, int count);

    // ------------------------------------------------ stiffness and mass
    // Adds the linear stiffness into K and, with the flag, the consistent mass
    // into Mass (both 6n x 6n, sized and zeroed by the caller).
    void s8_linstiffmass(Matrix& K, Matrix& Mass, bool with_mass);
    // Adds the initial-stress matrix of the displacements u into K. A
    // triangle with neighbours given u over the assembly DOFs: that of the
    // smoothed membrane strain, K sized over those DOFs.
    void s8_Lin_Geo_Stiff_ublas(const Vector& u, const Vector& unused, Matrix& K);
    // Adds the tangent stiffness and the internal forces of the displacements
    // into K and f (sized and zeroed by the caller); advances the enhanced
    // parameters with the increment first. A triangle with neighbours given u
    // over the assembly DOFs takes the smoothed membrane strain, K and f
    // over those DOFs.
    void s8_nlnstiffmass_ublas(const Vector& u, const Vector& increment, Matrix& K, Matrix& Mass, Vector& f,
                               bool with_mass, bool with_forces);
    // The element's displacement vector (results under key 1, zeros where missing).
    void s8_element_displacements(Vector& u) const;
    // The displacements over the assembly nodes (those of the own nodes
    // without support nodes): the state of the smoothed membrane strain.
    Vector s8_assembly_displacements();

    // ------------------------------------------------ material
    // Stress S and strain E (order 11, 12, 13, 22, 23, 33, tensor shears) and
    // the constitutive matrix C of the point metrics.
    void s8tmat(const double g[3][3], const double G[3][3], const double Ginv[3][3], double S[6], double E[6],
                double C[6][6]);
    // The same of a metric change dg = g - G itself (strain dg / 2): the
    // stress of a displacement, or the variation of a stress.
    void s8tmat_deriv(const double dg[3][3], const double Ginv[3][3], double S[6], double E[6], double C[6][6]);
    void s8_isotropic_tensor(const double Ginv[3][3], double C[6][6]);
    // The constants of the isotropic material, its type checked (as s8tmat
    // checks it): a loop over the points of an element asks once and hands
    // them to the forms below, which do what the forms above do with them.
    struct Isotropic {
        double lambda, mu, xsi;
    };
    Isotropic s8_material_constants();
    static void s8tmat(const double g[3][3], const double G[3][3], const double Ginv[3][3], const Isotropic& m,
                       double S[6], double E[6], double C[6][6]);
    static void s8tmat_deriv(const double dg[3][3], const double Ginv[3][3], const Isotropic& m, double S[6],
                             double E[6], double C[6][6]);
    static void s8_isotropic_tensor(const double Ginv[3][3], const Isotropic& m, double C[6][6]);

    // ------------------------------------------------ assumed natural and enhanced strains
    void s8_ans_sampling_coords(double r1[2], double s1[2], double r2[2], double s2[2], int node_count, int ans) const;
    void s8_ans_sampling_metrics(AnsData& ans, int node_count, int ans_type, const NodalArray Xr, const NodalArray Ar,
                                 const NodalArray Xc, const NodalArray Ac) const;
    // Quadrilateral: the weights of the two points of each set. Triangle:
    // frq = (1 - s, s) and fsq = (1 - r, r), the factors of its tied shears
    // (s8_ans_triangle_weights).
    static void s8_ans_interpolation(double frq[2], double fsq[2], double r, double s, int node_count, int nsansq);
    // The triangle's assumed shears at a point of weights frq, fsq as sums
    // over the tying points p and the covariant shears c (0: E13, 1: E23)
    // there: E13 = sum W[0][p][c] E_c3(p), E23 = sum W[1][p][c] E_c3(p). With
    // the tying points A (1/6, 2/3), B (2/3, 1/6), C (1/6, 1/6) inside, where
    // the director bubble is 1/2, and D (1/2, 0), E (0, 1/2), F (1/2, 1/2) on
    // the edges, where it is 0, and c = E13(F) - E13(D) - E23(F) + E23(E)
    // (the curl of the shear, which the constant part leaves out), taken
    // with the weight k = 1/10:
    // E13 = 2/3 (E13(B) - E23(B) / 2) + 1/3 (E13(C) + E23(C)) + k c (3 s - 1) / 3,
    // E23 = 2/3 (E23(A) - E13(A) / 2) + 1/3 (E13(C) + E23(C)) + k c (1 - 3 r) / 3.
    // A constant shear is kept as it is; a turn of the directors that
    // bends nothing but curls the shear stays stiff.
    static constexpr int kTriangleTyingPoints = 6;
    static void s8_ans_triangle_weights(const double frq[2], const double fsq[2],
                                        double W[2][kTriangleTyingPoints][2]);
    // The ANS setting switches the assumed shear on (both kinds of element).
    bool ans_On() const;
    static void s8_ans_point_metrics(const double G[3][3], double g[3][3], double Ginv[3][3], double ginv[3][3],
                                     double& detR, double& detC, const Metrics& cur, const Metrics& ref,
                                     const AnsData& ans, const double frq[2], const double fsq[2], double e3,
                                     double sdc);
    static void s8_ans_shear_operator(Matrix& B, const double frq[2], const double fsq[2], const AnsData& ans,
                                      int node_count);
    static void s8_ans_initial_stress_stiffness(Matrix& K, const double res[12], const double N[9],
                                                const double dN[2][9], int node_count, double w,
                                                const double frq[2], const double fsq[2], const AnsData& ans,
                                                bool ans_on);
    // Fills the enhanced-strain interpolation M (12 x nhyb, zeroed by the
    // caller) at (r, s); false (after its messages) when the columns written
    // differ from nhyb.
    // `triangle_thickness`: a triangle's own thickness modes (counts 0, 0,
    // 3, 0, 0, 2: E33 linear in zeta with 1, r, s) and the columns of its
    // two director bubbles, counted but left to s8_bubble_strains; a
    // triangle takes no others.
    static bool s8eas(int nhyb, double r, double s, int node_count, const std::vector<int>& counts, Matrix& M,
                      bool triangle_thickness = false);
    // The enhanced-strain counts the element runs with: the property's, or
    // for a triangle under ANS its own thickness modes and bubbles
    // 0, 0, 3, 0, 0, 2; all 0 while `without_Enhanced` is set.
    std::vector<int> eas_Counts() const;
    // A triangle under ANS, which carries its own thickness modes and bubbles.
    bool triangle_Thickness() const;
    static constexpr int kTriangleBubbles = 2;
    // The strains (twelve rows) of the triangle's director bubbles at (r, s)
    // into the last kTriangleBubbles columns of P: a unit parameter k adds
    // 27 r s (1 - r - s) V_k to the director difference, V_1, V_2 tangent to
    // the reference surface at the centroid and as long as its director.
    // The strains are those of the reference metrics `ref` of the point, the
    // transverse shears tied at the points of `ans`.
    static void s8_bubble_strains(Matrix& P, double r, double s, const Metrics& ref, const Metrics& centre,
                                  const AnsData& ans);
    static void s8_eas_transform(const Matrix& M, Matrix& P, Matrix& T, const Metrics& ref_gp,
                                 const Metrics& ref_centre, int nhyb);
    // The same P without the transformation T (the stiffness loop's form).
    static void s8_eas_transform(const Matrix& M, Matrix& P, const Metrics& ref_gp, const Metrics& ref_centre,
                                 int nhyb);
    void s8_eas_store_alpha(int nhyb);
    void s8_eas_restore_alpha(int nhyb);

    // ------------------------------------------------ stresses
    // The enhanced parameters that solve the element's enhanced-strain
    // equation at the element displacements u (empty without enhanced
    // strains): on the linear path -Kaa^-1 Kad u of the undeformed element,
    // otherwise the root of the displaced element's residual, found by
    // Newton passes that start from the kept parameters. With `sensitivity`
    // also their derivative -Kaa^-1 Kad with respect to u (nhyb x 6n). The
    // element's kept enhanced-strain data are not changed.
    // With `smoothed` (a triangle's smoothed membrane rows of the undeformed
    // state; read on the linear path only) u and the sensitivity span the
    // assembly DOFs. On the other path a triangle with neighbours given u
    // over the assembly DOFs takes the smoothed membrane strain at u, as its
    // nonlinear stiffness does; the sensitivity then spans those DOFs.
    struct SmoothingRows;
    std::vector<double> s8_eas_parameters(const Vector& u, bool linear, Matrix* sensitivity,
                                          const SmoothingRows* smoothed = nullptr);
    // The factors of the enhanced parameters in the thickness strain E33 at
    // the in-plane point (r, s) and thickness coordinate zeta, on the base of
    // the stress routines (director scale 1); only the thickness rows count.
    void s8_eas_thickness_row(double r, double s, double zeta, std::vector<double>& row) const;
    void s8_stress_displ_deriv_fd(int code, Matrix& derivative, double step, bool linear);
    void s8_stress_displ_deriv_analytic(int code, Matrix& derivative, bool linear);

    // ------------------------------------------------ loads
    void calc_Load(int kind, const Vector3& direction, double value, Vector& element_load);
    void s8loadgaussianpoint(double work[6][9], double h, double w, const double J[3][3], const double N[9],
                             int node_count, int kind, const Vector3& direction, double value);

private:
    int node_Index(const Node* node) const;
    // Ends the run when the reference mid-surface at a Gauss point is
    // degenerate or inverted.
    void check_Reference_Point(double area, double det, double r, double s) const;
    // Reference (or current) nodal positions and scaled directors.
    void nodal_Arrays(NodalArray X, NodalArray A3, bool current, const double h[9]) const;
    // Sum of wi * det over the second rule with the given nodal arrays.
    double integrate_Det(const NodalArray X, const NodalArray A3) const;
    // Thickness times area of the reference or the current shell.
    double thickness_Volume(bool current) const;
    Vector3 normal_At(int k, const NodalArray X) const;
    // Node displacements (key 1) as (u, w); zeros where missing.
    void node_Results(Node* node, double values[6]) const;
    // Nodal arrays of the stress routines (director scale 1): reference
    // positions X, directors A = h/2 D; current x = X + u, a = A + w / sdc;
    // and the changes themselves, u and w / sdc, from which the strains are
    // formed without subtracting nearly equal metrics.
    // `derivative_rule`: the property's thickness and the node director only
    // within 20 degrees of the element normal (else that normal).
    void stress_Arrays(const Vector& u, bool derivative_rule, StressArrays& arrays);
    // The size of each element DOF for a finite-difference step where the
    // DOF's value (or, for stresses, every value of its kind) is zero: the
    // mean edge length for displacements, the scaled director length
    // (h/2) sdc for director differences; over the assembly nodes (a
    // support node's director difference takes the own nodes' mean).
    std::vector<double> dof_Scales() const;
    // The smoothed membrane strain of the undeformed element and its
    // neighbours, with its derivative over the assembly DOFs: false (rows
    // unusable) when the element or a neighbour is degenerate, which that
    // element's own checks then report.
    bool smoothing_Reference(SmoothingRows& rows) const;
    // smoothing_Reference for a triangle with neighbours given u over the
    // assembly DOFs (not over the own nodes alone); false otherwise.
    bool smoothing_State(const Vector& u, SmoothingRows& rows) const;
    // For the stresses and their derivatives: a triangle with neighbours
    // and usable smoothed rows gives those rows and its displacements over
    // the assembly nodes (zeros where missing); false otherwise (the
    // element's own strain alone).
    bool smoothed_Displacements(SmoothingRows& rows, Vector& u) const;
    // The in-plane Gauss-point loop of the linear and the nonlinear
    // stiffness on the reference (X, A3) and current (x, a3) nodal arrays:
    // adds B^T D B and the initial-stress matrix into K, with `f` the
    // internal forces B^T n into f, with the flag the consistent mass of
    // density rho into Mass. With nhyb > 0 enhanced modes it sizes and
    // fills Kad, Kaa and Ra, and with `alpha` it enhances the metric by the
    // strains of those parameters. `ans_message` is the error line of a
    // missing ANS type (none when null). With `smoothed` (made at the state
    // of x, a3 and the support nodes) the membrane rows 0, 1, 3 of B, their
    // strains and their initial-stress matrix are the smoothed ones, and K,
    // f and Kad span the assembly nodes.
    void integrate_Stiffness(const char* ans_message, const GaussPoints& gp, const NodalArray X, const NodalArray A3,
                             const NodalArray x, const NodalArray a3, const std::vector<int>& counts, int nhyb,
                             const double* alpha, double rho, bool with_mass, Matrix& K, Matrix& Mass, Vector* f,
                             Matrix& Kad, Matrix& Kaa, Vector& Ra, const SmoothingRows* smoothed = nullptr);

    // The enhanced-strain state, made on first use with `eas_size` modes;
    // null before and null for good without modes.
    Shell8EasData* eas_State();

    PropertyShell8* property;
    Node* smoothing_opposite[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<Shell8EasData> eas_data;
    // The number of enhanced modes the element was built with.
    int eas_size = 0;
    // Set while the stiffness derivatives run without enhanced strains.
    bool without_Enhanced = false;
};

// ---------------------------------------------------------------- free kernels
// Whether two nodal arrays hold the same bits (a current state that is the
// reference one: its metrics are the reference metrics, bit for bit).
bool s8_same_nodal_arrays(const ElementShell8::NodalArray a, const ElementShell8::NodalArray b);
void s8_midsurface_metrics(const ElementShell8::NodalArray P, const ElementShell8::NodalArray V, const double N[9],
                           const double dN[2][9], int node_count, ElementShell8::Metrics& m);
void s8_point_metrics(const ElementShell8::NodalArray P, const ElementShell8::NodalArray V, double e3,
                      const double N[9], const double dN[2][9], int node_count, double sdc,
                      ElementShell8::Metrics& m);
void s8_point_metrics_current(const double G[3][3], const ElementShell8::Metrics& cur,
                              const ElementShell8::Metrics& ref, double e3, double sdc, double g[3][3],
                              double Ginv[3][3], double ginv[3][3], double& detR, double& detC);
// The part of the change g - G that s8_point_metrics_current gives that is
// linear in the displacements, formed from the reference mid-surface
// metrics r and the base-vector changes d of the displacements
// (s8_midsurface_metrics_variation of the displacement arrays): twice the
// linear strain, on which the pre-load stresses of linear buckling rest.
void s8_point_metric_change(const ElementShell8::Metrics& r, const ElementShell8::Metrics& d, double e3, double sdc,
                            double dg[3][3]);
// Adds the enhanced strains eps (twelve rows) to the metric g; returns the
// root of |det g| and the inverse.
double s8_enhanced_metric(double g[3][3], const double eps[12], double e3, double sdc, double ginv[3][3]);
void s8_strain_operator(ElementShell8::Matrix& B, const double N[9], const double dN[2][9], int node_count,
                        int dofs_per_node, const ElementShell8::Metrics& m, int nsansq);
void s8_thickness_integration(double D[12][12], const double C[6][6], const double S[6], double res[12], double e3,
                              double w, double sdc);
void s8_initial_stress_stiffness(ElementShell8::Matrix& K, const double res[12], const double N[9],
                                 const double dN[2][9], int dofs_per_node, int node_count, double w);
// Adds c0 N_i N_j to the displacement blocks, c2 N_i N_j to the director
// blocks and c1 N_i N_j to the coupling blocks (skipped for |c1| <= 1e-14).
// The factors carry the thickness moments of the point's mass.
void s8_mass_matrix(const double N[9], ElementShell8::Matrix& M, int node_count, int dofs_per_node, double c0,
                    double c2, double c1);
void s8_add_btdb(ElementShell8::Matrix& K, const ElementShell8::Matrix& B, const double D[12][12], double factor);
// out[j] = start[j] + coef[0] rows[0][j] + ... + coef[terms - 1] rows[terms - 1][j]
// for j < n, the terms added one after the other in that order (start null:
// from 0.0); out may be start.
void s8_sum_rows(double* out, const double* start, const double* coef, const double* const* rows, size_t terms,
                 size_t n);
// Replaces both K_ij and K_ji by their mean.
void s8_symmetrize(ElementShell8::Matrix& K);
// K -= Kad^T Kaa^-1 Kad over the enhanced modes that are independent at the
// Gauss points (all of them when Kaa is regular).
void s8_eas_condense(ElementShell8::Matrix& K, const ElementShell8::Matrix& Kad, const ElementShell8::Matrix& Kaa);
// The inverse of Kaa over those independent modes, zero in the rows and
// columns of the others (the inverse itself when Kaa is regular).
ElementShell8::Matrix s8_eas_inverse(const ElementShell8::Matrix& Kaa);
// Metric variations: base vectors b of the given (variation) arrays, their
// transposed inverse and determinant (zero when singular), the products
// m_ij = a_i . b_j + b_i . a_j with the base vectors a of `base`, the inverse
// of m (zero when singular) and, for the mid-surface, the director derivatives.
void s8_midsurface_metrics_variation(const ElementShell8::NodalArray P, const ElementShell8::NodalArray V,
                                     const double N[9], const double dN[2][9], int node_count,
                                     const ElementShell8::Metrics& base, ElementShell8::Metrics& m);
void s8_point_metrics_variation(const ElementShell8::NodalArray P, const ElementShell8::NodalArray V, double e3,
                                const double N[9], const double dN[2][9], int node_count, double sdc,
                                const ElementShell8::Metrics& base, ElementShell8::Metrics& m);
// y_i = (clear ? 0 : y_i) + factor sum_j A_ij v_j; rows from y, columns from v.
void s8_matvec(std::vector<double>& y, const std::vector<std::vector<double>>& A, const std::vector<double>& v,
               double factor, bool clear);
void s8_matvec_array(double* y, const double* A, const double* v, int rows, int columns, double factor, bool clear);
// Sets the row count, then every row to the column count (new entries 0).
void s8_resize_matrix(std::vector<std::vector<double>>& A, int rows, int columns);
double s8_inverse3x3(double A[3][3]);
void s8_transpose3x3(double A[3][3]);
// Stress at a point of the shell body. S: contravariant second
// Piola-Kirchhoff components on the reference base (order 11, 12, 13, 22,
// 23, 33); g: current covariant base, Gcontra: reference contravariant base
// (columns). P: the Cauchy stress as contravariant components on g.
using S8Mat3 = boost::numeric::ublas::bounded_matrix<double, 3, 3>;
void s8_push_forward_stress(const double S[6], const S8Mat3& g, const S8Mat3& Gcontra, S8Mat3& P);
void s8_push_forward_stress_deriv(const double S[6], const double dS[6], const S8Mat3& g, const S8Mat3& dg,
                                  const S8Mat3& Gcontra, S8Mat3& dP);
// The tensor of components P on the base g in the frame e3 = g3 / |g3|,
// e2 = e3 x g1 / |e3 x g1|, e1 = e2 x e3, and its variation.
void s8_local_frame_tensor(S8Mat3& T, const S8Mat3& P, const S8Mat3& g);
void s8_local_frame_tensor_deriv(S8Mat3& dT, const S8Mat3& P, const S8Mat3& dP, const S8Mat3& g, const S8Mat3& dg);
void s8_principal_stresses(const S8Mat3& T, double& sI, double& sII, double& vm);
void s8_principal_stresses_deriv(const S8Mat3& T, const S8Mat3& dT, double& dsI, double& dsII, double& dvm);
void s8_green_lagrange_strain(const double g[3][3], const double G[3][3], double E[6]);
void s8_stress_from_strain(const double C[6][6], const double E[6], double S[6]);

#endif
