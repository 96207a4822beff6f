#ifndef OLVEX_FEM_KERNEL_ELEMENTS_ELEMENTBASIS_H
#define OLVEX_FEM_KERNEL_ELEMENTS_ELEMENTBASIS_H

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class Part;
class Node;
class MaterialBasis;
class EvalPtBasis;
class ElementLoadBasis;
class RegularizationBasis;
class NumIntRule;
class GlobalMatrixBasis;
class GlobalSparseMatrixBasis;
class GlobalVectorBasis;
class RestartFile;

// The abstract element. Its virtual operations are the only way analyses,
// writers and the optimizer reach an element.
//
// Element DOF order is node-major: node i (element order, the assembly
// nodes: the own nodes, then any support nodes) and DOF type j (order of
// get_Dof_Types) have index i*k + j, k DOF types per node.
//
// Element-type codes (get_Element_Type): 0 hexahedron, 1 tetrahedron,
// 2 pentahedron, 3 quad, 5 shell8, 6 truss, 7 membrane, 8 contact triangle,
// 10 NURBS shell. Discretization types: 1 line, 3 triangle, 6 quadrilateral,
// 11/12/13 hexahedron 8/20/27, 14 pentahedron, 16/17 tetrahedron 4/10,
// 18 NURBS patch.
class ElementBasis {
public:
    static constexpr int kHexahedron = 0, kTetrahedron = 1, kPentahedron = 2, kQuad = 3, kShell8 = 5, kTruss = 6,
                         kMembrane = 7, kContactTriangle = 8, kNurbsShell = 10;

    using Matrix = boost::numeric::ublas::matrix<double>;
    using Vector = boost::numeric::ublas::vector<double>;
    using Vector3 = boost::numeric::ublas::bounded_vector<double, 3>;

    // Registers the element with its part and with each of its nodes.
    ElementBasis(int id, Part* part, const std::vector<Node*>& nodes, MaterialBasis* material);
    // Unregisters the element from its nodes; deletes none of the objects it points to.
    virtual ~ElementBasis();
    ElementBasis(const ElementBasis&) = delete;
    ElementBasis& operator=(const ElementBasis&) = delete;

    // ------------------------------------------------ strain of the stresses
    // Which strain comp_Stress and comp_Stress_Displ_Deriv evaluate. The
    // analysis that writes or reads the stresses passes it with the call, not
    // the last stiffness an element computed: linear statics (and the
    // optimizer's stress responses over it) ask for `Linear`, nonlinear
    // statics for `GreenLagrange`; everywhere else (`ByElement`) an element
    // recovers its stresses from the Green-Lagrange strain of the displaced
    // geometry, the solids from the strain of the stiffness their property
    // formed last. `Linear` is the part of that strain linear in the DOFs, on
    // the reference geometry, and the stress is written in the reference
    // frame.
    enum class StressStrain { GreenLagrange, Linear, ByElement };

    // ------------------------------------------------ virtual interface
    virtual void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& M, Vector& F_int, int mass_option) = 0;
    virtual void calc_Geo_Lin_Stiff(Matrix& K) = 0;
    virtual void calc_Geo_Lin_Stiff_Geo(Matrix& K);
    // For each phi of the list, the derivative of phi^T K_G phi with respect
    // to the element DOFs of the displacements the linear geometric stiffness
    // K_G (calc_Geo_Lin_Stiff_Geo) is built on: how the buckling form of a
    // mode follows a change of the pre-load state. Elements without that
    // stiffness end the run.
    virtual void calc_Geo_Lin_Stiff_Geo_Displ_Deriv(const std::vector<Vector>& phis, std::vector<Vector>& derivatives);
    virtual void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int mass_option) = 0;
    virtual void calc_Geo_Nln_Stiff(Matrix& K);
    virtual void calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) = 0;
    // Whether forming the tangent and internal forces updates state the
    // element carries from one iteration to the next (enhanced strain
    // parameters, a material history). By default it may.
    virtual bool iterates_Own_State() { return true; }
    // The internal forces of the current state alone, as calc_Geo_Nln_Stiff
    // gives them; by default through it (the tangent is thrown away), an
    // element with a cheaper way overrides it.
    virtual void calc_Internal_Forces(Vector& F_int);
    // Whether the element carries its temperature loads as a thermal strain
    // inside calc_Geo_Nln_Stiff (at the load factor of its nodes'
    // displacements), so that a nonlinear analysis assembles no temperature
    // load vector for it. The base carries none.
    virtual bool heat_In_Nonlinear_Strain() const { return false; }
    // The change of the internal forces of calc_Geo_Nln_Stiff per unit of
    // load factor through the heat in the element's strain, at the current
    // displacements: the heat's share of the reference load of a path
    // following is its negative. False, with f_rate left as it is, for an
    // element that carries no heat in its strain.
    virtual bool calc_Heat_Rate_Forces(Vector& f_rate);
    virtual void calc_And_Ass_Complete_Load(GlobalVectorBasis& load) = 0;
    virtual void calc_Complete_Load(Vector& load, bool& has_load);
    // The loads of calc_Complete_Load as a nonlinear analysis applies them:
    // without the temperature loads where the element carries its heat in
    // its nonlinear strain (heat_In_Nonlinear_Strain).
    void calc_Nonlinear_Load(Vector& load, bool& has_load);
    virtual void calc_Load_Pres(ElementLoadBasis* load, Vector& element_load) = 0;
    virtual void calc_Load_Snow(ElementLoadBasis* load, Vector& element_load) = 0;
    virtual void calc_Load_Dead(ElementLoadBasis* load, Vector& element_load) = 0;
    virtual void calc_Load_Temperature(ElementLoadBasis* load, Vector& element_load) = 0;
    // The pressure load on the undeformed geometry (node coordinates without
    // displacements), as a linear analysis assembles it. The base gives
    // calc_Load_Pres: elements whose loads ignore the displacements need no
    // own version.
    virtual void calc_Load_Pres_Undeformed(ElementLoadBasis* load, Vector& element_load);
    virtual double comp_Mass();
    virtual double comp_Volume_Act();
    virtual double comp_Volume_Ref();
    virtual double comp_Dimension_Disc_Element(Node* node);
    virtual double comp_Dimension_Disc_Element_Ref();
    virtual bool comp_Moment_Load(const Vector3& load, double magnitude, Node* node, Vector3& moment);
    virtual void comp_Stress_Displ_Deriv(int element_dof, Matrix& derivative, double step, StressStrain strain);
    virtual void comp_Nln_Stiff_Displ_Derivs(Matrix& a, Vector& b, Matrix& c, Vector& d, Matrix& e, double step);
    // The element owns its regularization: a new one replaces and frees the
    // one before.
    virtual RegularizationBasis* set_Regularization(int template_type, const Matrix& template_params);
    virtual int get_Element_Type() = 0;
    // The property keyword of an element-type code ("TRUSS1", "SHELL8"), as
    // messages name an element's kind; "unknown" for a code without one.
    static const char* kind_Keyword(int element_type);
    // "Element <id> (<KIND>, EL-TOP <n>, <file> line <k>)": the element with
    // its kind and, as far as known, its block and record.
    std::string message_Name();
    virtual void get_Dof_Types(std::vector<int>& dof_types) = 0;
    // Whether the element's matrices and vectors may have entries in the
    // columns of a DOF of this type at a support node. Those it has not are
    // zero in every path: they take no equation in the element's lists (no
    // pattern entries, nothing assembled). Every type by default.
    virtual bool support_Dof_Couples(int) const { return true; }
    virtual int get_Nmb_Dofs_Per_Node() = 0;
    virtual int get_Nmb_Element_Dofs() = 0;
    virtual std::vector<double> get_Surface_Node_Coords(Node* node, double offset);
    virtual std::vector<double> get_Surface_Node_Coords_actual(Node* node, double offset);
    virtual void get_Element_Results(Matrix& results);
    virtual Vector3 compute_center_of_nodes();
    virtual bool compute_center_of_gravity_surface(Node* node, std::vector<Node*> nodes, Vector3& centre,
                                                   double& area, double& third);
    virtual void compute_center_of_gravity_volume(Vector3& centre, double& volume);
    virtual Matrix comp_rigid_body_rotvecs_lin(double value, int index);
    // Whether comp_rigid_body_rotvecs_lin gives the element's rigid-body
    // rotations (the base class has none).
    virtual bool has_Rigid_Body_Rotvecs() const { return false; }
    // The faces holding the node, each as its node IDs; the base gives one
    // face of all nodes, ascending.
    virtual void get_Faces_for_Node(Node* node, std::vector<int>& face_numbers,
                                    std::vector<std::vector<int>>& faces);
    virtual std::string get_Lagrange_Type();
    // Whether the current configuration (the nodes' key-1 displacement
    // results) turns the element inside out at an integration point: a shell
    // director that opposes or lies in the current surface, a solid point
    // with det F <= 0. `what` then names the element, the point and the
    // measure. Kinds without such a check answer false.
    virtual bool turned_Inside_Out(std::string& what) {
        (void)what;
        return false;
    }
    virtual void get_Deformation_Gradient(const std::vector<double>& local_coords, Matrix& F);
    virtual std::vector<double> get_Local_Coords_of_EvalPt(EvalPtBasis* point);
    virtual void set_master_nodes() {}
    virtual void get_Node_Normal();
    virtual Vector3 get_Node_Normal(Node* node, bool& valid);
    virtual Vector3 get_Node_Normal_actual(Node* node);
    virtual Vector3 get_Director_actual(Node* node);
    virtual void comp_Stress(Matrix& stresses, std::vector<int>& result_codes, StressStrain strain);
    // The stresses of the element's own choice of strain (`ByElement`). An
    // element class that overrides the form above names this one with
    // `using ElementBasis::comp_Stress`.
    void comp_Stress(Matrix& stresses, std::vector<int>& result_codes) {
        comp_Stress(stresses, result_codes, StressStrain::ByElement);
    }
    // Natural coordinates, in the result writer's node convention, of the
    // rows of comp_Stress; by default the points of get_IntRule.
    virtual void get_Stress_Points(std::vector<std::vector<double>>& points);
    virtual void calc_F_Internal(Vector& F_int, const Vector& displacements);
    virtual void calc_F_Internal(Vector& F_int, Matrix& K);
    // The internal forces that the element's prestress carries on the
    // reference geometry (no displacement), in element DOF order; empty for
    // an element without prestress (the base).
    virtual void calc_Prestress_Forces(Vector& F_pre);
    // True when the element's property gives it a prestress.
    virtual bool has_Prestress() { return false; }
    virtual int get_Prop_ID();
    virtual NumIntRule* get_IntRule(int discretization_type, int index);
    virtual std::vector<EvalPtBasis*> get_EvalPts() { return eval_pts; }
    virtual double get_Thickness();

    // ------------------------------------------------ data access
    int get_ID() const { return ID; }
    Part* get_Part() const { return part; }
    void set_Part(Part* new_part) { part = new_part; }
    const std::vector<Node*>& get_Nodes() const { return nodes; }
    Node* get_Node_At(int k) const { return nodes[k]; }
    std::vector<int> get_Node_IDs() const;
    MaterialBasis* get_Material() const { return material; }
    int get_Discretization_Type() const { return discretization_type; }
    bool has_EvalPts() const { return eval_pt_flag; }

    // ------------------------------------------------ assembly nodes
    // The nodes whose DOFs the element's matrices and vectors may couple: its
    // own nodes (get_Nodes) followed by its support nodes, nodes of other
    // elements whose DOFs its strains take in. No element kind has support
    // nodes unless it sets them. The element DOF order runs node-major over
    // this set, so the DOFs of the own nodes come first, as without support
    // nodes. An element matrix or vector spans either the own nodes (masses,
    // loads) or the whole set; the assembly takes the span from its size.
    // Output, connectivity, loads, masses and the orientation check keep the
    // own nodes.
    const std::vector<Node*>& get_Support_Nodes() const { return support_nodes; }
    // Replaces the support nodes and registers the element with each of them
    // (Node::get_Supported_Elem_List). A support node that is one of the
    // element's own nodes, or named twice, ends the run.
    void set_Support_Nodes(const std::vector<Node*>& new_support_nodes);
    // Takes copy in place of the support node `node` (a node copy that the
    // element holding it has taken, AnalysisBasis::repoint_Element); nothing
    // where node is no support node of the element.
    virtual void replace_Support_Node(Node* node, Node* copy);
    size_t get_Nmb_Assembly_Nodes() const { return nodes.size() + support_nodes.size(); }
    Node* get_Assembly_Node(size_t k) const { return k < nodes.size() ? nodes[k] : support_nodes[k - nodes.size()]; }
    std::vector<Node*> get_Assembly_Nodes() const;

    // ------------------------------------------------ assembly
    // Dry run: registers every (row <= column) position the assembly touches.
    void add_Storage_Pos_To_Matrix(GlobalSparseMatrixBasis* matrix);
    // Adds the upper triangle of T^T Ke T through the equation numbers and weights.
    void assemble_Mtx(const Matrix& Ke, GlobalMatrixBasis& A);
    // The sums of Ke over the columns of held translations, per row, kept
    // with A (GlobalMatrixBasis::add_Held_Sum).
    void add_Held_Sums(const Matrix& Ke, const std::vector<std::vector<int>>& E,
                       const std::vector<std::vector<double>>& W, GlobalMatrixBasis& A);
    // Adds weight * fe(I) at entry (equation - 1).
    void assemble_Vec_Global(const Vector& fe, GlobalVectorBasis& F);
    // Adds weight * fe(I) at the position p of the element DOF's equation in
    // the equation list (target[p] stands for equation list[p]); an equation
    // the list does not hold ends the run.
    void assemble_Vec(const Vector& fe, Vector& target, const std::vector<int>& equations);

    // ------------------------------------------------ compute and assemble in one call
    void calc_And_Ass_Geo_Lin_Stiff(GlobalMatrixBasis& K);
    void calc_And_Ass_Geo_Lin_Stiff_Geo(GlobalMatrixBasis& K);
    void calc_And_Ass_Geo_Lin_Stiff_Mass(GlobalMatrixBasis& K, GlobalMatrixBasis& M, int mass_option);
    void calc_And_Ass_Geo_Nln_Stiff(GlobalMatrixBasis& K, GlobalVectorBasis& F_int);
    void calc_And_Ass_Internal_Forces(GlobalVectorBasis& F_int);
    // Every DOF of the element's kinds at its assembly nodes is held at zero:
    // its matrices and forces reach no free equation.
    bool all_Dofs_Held_At_Zero();
    void calc_And_Ass_Geo_Nln_Stiff_Mass(GlobalMatrixBasis& K, GlobalMatrixBasis& M, GlobalVectorBasis& F_int,
                                         int mass_option);
    void calc_And_Ass_Load_Pres(ElementLoadBasis* load, GlobalVectorBasis& F);
    void calc_And_Ass_Load_Snow(ElementLoadBasis* load, GlobalVectorBasis& F);
    void calc_And_Ass_Load_Dead(ElementLoadBasis* load, GlobalVectorBasis& F);
    void calc_And_Ass_Load_Temperature(ElementLoadBasis* load, GlobalVectorBasis& F);
    // Adds the regularization stiffness and right-hand side of the element's
    // regularization (set by set_Regularization) into A and F.
    void calc_And_Ass_Regularization(GlobalMatrixBasis& A, GlobalVectorBasis& F);
    // Every registered load: dead, pressure, snow, temperature, each list in
    // registration order.
    void calc_And_Ass_Element_Loads(GlobalVectorBasis& F);

    // ------------------------------------------------ loads
    void add_Load_Pres(ElementLoadBasis* load) { own_Loads().pres.push_back(load); }
    void add_Load_Snow(ElementLoadBasis* load) { own_Loads().snow.push_back(load); }
    void add_Load_Dead(ElementLoadBasis* load) { own_Loads().dead.push_back(load); }
    void add_Load_Temperature(ElementLoadBasis* load) { own_Loads().temperature.push_back(load); }
    void remove_Load_Pres(ElementLoadBasis* load);
    void remove_Load_Snow(ElementLoadBasis* load);
    void remove_Load_Dead(ElementLoadBasis* load);
    void remove_Load_Temperature(ElementLoadBasis* load);
    // The loads of a nonlinear analysis: every registered load, the
    // temperature loads left out where the element carries its heat in its
    // nonlinear strain.
    void sum_Element_Loads(Vector& load);
    // The same sum with pressure loads on the undeformed geometry
    // (calc_Load_Pres_Undeformed): the loads of a linear analysis.
    void sum_Element_Loads_Undeformed(Vector& load);
    const std::vector<ElementLoadBasis*>& get_Loads_Pres() const { return loads().pres; }
    const std::vector<ElementLoadBasis*>& get_Loads_Snow() const { return loads().snow; }
    const std::vector<ElementLoadBasis*>& get_Loads_Dead() const { return loads().dead; }
    const std::vector<ElementLoadBasis*>& get_Loads_Temperature() const { return loads().temperature; }

    // ------------------------------------------------ results and support forces
    // The DOF results stored under the key at the assembly nodes, in element
    // DOF order.
    Vector get_Own_Dof_Results(int result_key);
    // The load factor of the displacements the element's nodes hold
    // (Node::get_Results_Load_Factor of the first node; 1 without nodes):
    // the share of the element loads in the state they describe.
    double state_Load_Factor() const;
    // The element's DOF values read from a global vector of equation size, in
    // element DOF order over the assembly nodes (DOFs held by a condition
    // answer for result key 1).
    Vector extract_Own_Dof_Results(GlobalVectorBasis& global);
    // This element's share of the reaction at the node, minus its element
    // loads: force[DOF type] for the node's DISP_X/Y/Z entries of the
    // element's DOF vector. "linear": the prestress forces on the reference
    // geometry plus Ke u with the displacements of result key 1, Ke without
    // the load stiffness of its loads, and the loads on the undeformed
    // geometry, as the linear analysis assembles and solves them (so that
    // the reactions balance the stresses it writes);
    // "nonlinear": the internal forces minus the loads on the current
    // geometry at the path's load factor, as they entered the residual of the
    // step. A node that the node list repeats answers the sum of the rows of
    // all its slots. A node of another element leaves force as is.
    void get_Nodal_Support_Force(Node* node, const std::string& kind, std::map<int, double>& force,
                                 double load_factor = 1.0);

    // ------------------------------------------------ geometry and topology
    // Mean length of the element's edges, by discretization type (triangle,
    // quadrilateral, 8-node hexahedron, pentahedron, tetrahedra, NURBS patch);
    // other types end the run.
    double comp_Mean_Edge_Length();
    // Replaces the nodes by as many others; the nodes' neighbour lists stay.
    void set_Node_Vec(const std::vector<Node*>& new_nodes);
    // The elements within the given rings around the element's nodes, each
    // once, in ascending element ID.
    std::vector<ElementBasis*> get_Neighbour_Elems(int rings);

    // ------------------------------------------------ nodes, restart
    void reset_Node_Normals();
    void reset_EvalPt_Data();
    // The element's "  NEL  " line (and its evaluation points) into the shared buffer.
    void write_Restart_Data();
    // The shared buffer as one EL-TOP block into the file, once per file.
    void dump_Restart_Data(RestartFile& file);
    // Lets the next dump write a new EL-TOP block (for a later restart file).
    static void reset_Restart_Dump();

protected:
    // Sum of every registered load (dead, pressure, snow, temperature); the
    // pressure loads on the undeformed geometry when `undeformed` is set (the
    // loads of a linear analysis), else the loads of a nonlinear one.
    void sum_Loads(Vector& load, bool undeformed);
    // calc_Complete_Load, with or without the temperature loads.
    void complete_Load(Vector& load, bool& has_load, bool with_temperature);
    // Equation numbers and weights of every element DOF over the assembly
    // nodes, in element DOF order.
    void collect_Eqn_Nrs_And_Weights(std::vector<std::vector<int>>& eqns, std::vector<std::vector<double>>& weights);
    // The number of element DOFs an element matrix or vector of `size` rows
    // spans: the DOFs of the own nodes where it has just as many rows (and the
    // element has support nodes), else every element DOF (`all`).
    size_t assembly_Span(size_t size, size_t all) const {
        return support_nodes.empty() || all % get_Nmb_Assembly_Nodes() != 0 ||
                       size != all / get_Nmb_Assembly_Nodes() * nodes.size()
                   ? all
                   : size;
    }
    // The first `components` values of the node vector stored under `key` at
    // each of the first `count` nodes, node after node (count * components
    // values); zeros where a node lacks the vector or it is shorter. A count
    // of 0 or above the number of nodes (a discretization type the element
    // does not serve) logs `failure_line` and "Exit!" and ends the run.
    Vector gather_Node_Vectors(int key, size_t count, size_t components, const char* failure_line) const;

    int ID;
    Part* part;
    std::vector<Node*> nodes;
    std::vector<Node*> support_nodes;
    MaterialBasis* material;
    std::vector<EvalPtBasis*> eval_pts;
    bool eval_pt_flag;
    int discretization_type;
    // The element loads registered at the element, by kind, each list in
    // registration order. Most elements of a large mesh carry none: the
    // lists are made with the first load registered, and an element without
    // loads holds a null pointer instead of four lists.
    struct LoadLists {
        std::vector<ElementLoadBasis*> pres, snow, dead, temperature;
    };
    std::unique_ptr<LoadLists> load_Lists;
    // The lists (all empty where no load was registered).
    const LoadLists& loads() const;
    // The lists, made where none were.
    LoadLists& own_Loads();
    bool restart_written;
    RegularizationBasis* regularization;

private:
    static std::string restart_buffer;
    static bool restart_block_written;
};

// The first element of the list (list order) whose material has a density
// that no mass may have: negative or not finite. Each material is looked at
// once; null when every density is finite and 0 or more.
ElementBasis* element_With_Invalid_Density(const std::vector<ElementBasis*>& elements);

// The refusal of that element's density: "Material <m>: DENS = <value> is not
// valid (<context>): <needs> a finite density of 0 or more! Exit!".
std::string invalid_Density_Line(const ElementBasis& element, const std::string& context, const char* needs);

#endif
