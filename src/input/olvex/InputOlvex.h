#ifndef OLVEX_INPUT_OLVEX_INPUTOLVEX_H
#define OLVEX_INPUT_OLVEX_INPUTOLVEX_H

#include "input/InputBasis.h"
#include "input/KeywordTable.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

class OutputBasis;
class MaterialBasis;
class PropertyMembrane1;
class PropertyShell8;
class PropertyShell_NURBS_KL;
class Domain;
class MeshSet;
class LoadCurveBasis;
class NodeLoad;
class CompCase;
class AnalysisBasis;
class Chamber;
class MeshRegularBasis;
class Interface;
class CtrlPt;
class Nurbs1D;
class Nurbs2D;
class DesignElement2D;
class DesignSupport;
class DesignLoad;
class ElementBasis;
class EvalPtBasis;
class Node;
class BcDirichletBasis;
class ModelOrderReductionBasis;
class ActuatorBasis;
class SensorBasis;
class ControlProblemBasis;
namespace Opt {
class OptVarBoundBasis;
class OptDesVarBasis;
class OptRespFuncBasis;
class OptDisplStateDerivBasis;
class LinkAndFiltFuncBasis;
class OptProblemBasis;
}

// The reader of the program's own block-structured input format, one per
// input file. The constructor loads the file (comments removed) and finds the
// node and element blocks; each section operation then parses its blocks with
// its own grammar (one translation unit per section family, see
// InputOlvex_<Section>.cpp) and calls the section's semantic actions.
class InputOlvex : public InputBasis {
public:
    InputOlvex(GlobalObjectManager* registry, std::string file_name);
    ~InputOlvex() override;

    bool check_For_More_Input_Files(std::vector<std::string>& file_names) override;
    void locate_Mesh_Blocks() override;
    void read_Solvers() override;
    void read_Analyses() override;
    void read_Analyses_FSI() override;
    void read_Analyses_Formfinding() override;
    void read_Analyses_Cutting_Pattern() override;
    void read_Analyses_Pneumatic() override;
    void read_Output_Blocks(std::string output_name, std::string path_prefix) override;
    void read_Problem_Block() override;
    void read_Nodes(bool pre_scan) override;
    void read_Dirichlet_BCs() override;
    void read_Neumann_BCs() override;
    void read_Load_Curves() override;
    void read_Comp_Cases() override;
    void read_Materials() override;
    void read_Properties() override;
    void read_Parts() override;
    void read_Chambers() override;
    void read_Elements(bool pre_scan) override;
    void read_Interfaces() override;
    void read_Surfaces() override;
    void read_Domains() override;
    void read_Mesh_Regularization() override;
    void read_Contact_Interactions() override;
    void read_Contact_Pairs() override;
    void read_Contacts() override;
    void read_Design_Nodes() override;
    void read_Design_Elements(DesignControl* design) override;
    void read_Design_Joints(DesignControl* design) override;
    void read_Design_Supports(DesignControl* design) override;
    void read_Design_Loads(DesignControl* design) override;
    void read_Design_Refinement(DesignControl* design) override;
    void read_Element_Sets() override;
    void read_Node_Sets() override;
    void read_Opt_Bounds() override;
    void read_Opt_Variables() override;
    void read_Opt_Link_Functions() override;
    void read_Opt_Response_Functions() override;
    void read_Opt_State_Derivatives() override;
    void read_Opt_Line_Searches() override;
    void read_Opt_Convergence() override;
    void read_Opt_Control() override;
    void read_Model_Order_Reduction() override;
    void read_Control_Problems() override;
    void read_Actuators() override;
    void read_Sensors() override;
    void read_Ctrl_Nets() override;
    void read_Ctrl_Points() override;
    void read_Nurbs_Setups() override;
    void read_Nurbs_Topologies() override;

    const std::string& get_File_Name() const { return file_name; }

    // Turns the file's text into the reader's buffer: every line (ended by
    // "\n", "\r\n" or "\r", or the end of the text) is taken up to its first
    // "!" and followed by "\n"; a line starting with "!" is dropped whole.
    // With `file_lines`, the file line (from 1) of each line of the result
    // is appended there.
    static std::string strip_Comments(const std::string& text, std::vector<int>* file_lines = nullptr);

    // Ends the run when a line of the buffer starts a block ("EL-PROP 0 ...")
    // with an ID below 1: objects are numbered from 1, parts from 0.
    void check_Block_Ids() const;

    // --- recorders of accepted blocks -------------------------------------
    // Grammar actions called with [first, last) of an accepted block.
    struct add_parsed_block {
        InputBasis* reader;
        void operator()(const char* first, const char* last) const {
            reader->add_Parsed_Block(TextRange{first, last});
        }
    };
    struct add_mesh_block {
        InputBasis* reader;
        void operator()(const char* first, const char* last) const {
            reader->add_Mesh_Block(TextRange{first, last});
        }
    };

    // --- semantic actions of the node and element sections ----------------
    // One node record: checks the counts, builds the Node with its node
    // vectors and DOFs, registers it, resets the tables.
    struct set_Node {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        DoubleVectorTable* double_vector_table;
        void operator()(const char* first, const char* last) const;
    };
    // The values of one element record, as the element grammar read them.
    struct ElementRecord {
        int element_id;
        int part_id;
        int property_id;
        int block_number;  // of the enclosing EL-TOP block
        const std::vector<int>& node_ids;
        const std::vector<int>& eval_pt_numbers;  // only their count is used
        const std::vector<double>& eval_pt_values;
    };
    // Builds and registers the element of one record (see set_Element).
    static void build_Element(const ElementRecord& record);
    // What set_Element hands each record to; build_Element unless replaced
    // (tests of the grammar watch the records here).
    static void (*element_Record_Handler)(const ElementRecord& record);
    // The stored values of evaluation point `point` of a record: with n
    // points and m values, each point takes k = m / n values in order.
    static std::vector<double> eval_Pt_Values(const ElementRecord& record, std::size_t point);

    // The evaluation points of a record that carries stored values: point i
    // (from 0) is made by the material from its values under key 0.
    static std::vector<EvalPtBasis*> make_Eval_Pts(MaterialBasis* material, const ElementRecord& record);
    // Enters a new element in the registry (a second element of the same ID
    // ends the run) and in the element list of its EL-TOP block.
    static void register_Element(ElementBasis* element, int block_number);

    // One element record: finds part, property, material and nodes, builds
    // the element of the property's kind and registers it; then empties the
    // evaluation-point lists.
    struct set_Element {
        int* element_id;
        int* part_id;
        int* property_id;
        std::vector<int>* node_ids;
        int* block_number;
        std::vector<int>* eval_pt_numbers;
        std::vector<double>* eval_pt_values;
        void operator()(const char* first, const char* last) const;
    };

    // --- semantic action of the output section (InputOlvex_Output.cpp) ---
    // One PC-OUT block: checks the switch counts, builds the writer of the
    // block's type with the output name and path prefix, keeps it in
    // Output_Map under the block ID, then resets the three tables.
    struct set_Output {
        std::string* output_name;
        std::string* path_prefix;
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        void operator()(const char* first, const char* last) const;
    };

    // --- semantic actions of the solver section (InputOlvex_Solver.cpp) ---
    // One PC-SOLVER block of the action's type, read from the type's own int,
    // double and string tables. The four building actions check the counts,
    // build the solver, register it (a duplicate ID ends the run) and reset
    // the tables; the four Trilinos actions only log that the packages are
    // missing and reset the tables.
#define OLVEX_SOLVER_ACTION(NAME)                                  \
    struct NAME {                                                  \
        IntTable* int_table;                                       \
        DoubleTable* double_table;                                 \
        StringTable* string_table;                                 \
        void operator()(const char* first, const char* last) const; \
    };
    OLVEX_SOLVER_ACTION(set_solver_sandia_ldl)
    OLVEX_SOLVER_ACTION(set_solver_crout_skyline)
    OLVEX_SOLVER_ACTION(set_solver_MKL_CG)
    OLVEX_SOLVER_ACTION(set_solver_eigen_subspace_it)
    OLVEX_SOLVER_ACTION(set_solver_amesos_direct_sparse)
    OLVEX_SOLVER_ACTION(set_solver_aztecoo_iterative_sparse)
    OLVEX_SOLVER_ACTION(set_solver_tri_anasazi)
    OLVEX_SOLVER_ACTION(set_solver_tri_subspace)
#undef OLVEX_SOLVER_ACTION

    // --- semantic actions of the analysis section (InputOlvex_Analysis.cpp)
    // One PC-ANALYSIS block of the action's kind, from the kind's int,
    // double, string and int-list tables: checks the counts, looks the named
    // blocks up, builds the analysis, keeps it in Analysis_Map under the
    // block ID (a second analysis of that ID ends the run) and resets the
    // tables.
#define OLVEX_ANALYSIS_ACTION(NAME)                                \
    struct NAME {                                                  \
        IntTable* int_table;                                       \
        DoubleTable* double_table;                                 \
        StringTable* string_table;                                 \
        IntVectorTable* int_vector_table;                          \
        void operator()(const char* first, const char* last) const; \
    };
    OLVEX_ANALYSIS_ACTION(set_analysis_sta_geo_lin)
    OLVEX_ANALYSIS_ACTION(set_analysis_eigenvalue)
    OLVEX_ANALYSIS_ACTION(set_reduced_model_analysis)
    OLVEX_ANALYSIS_ACTION(set_analysis_dynamic)  // InputOlvex_Analysis_Dynamic.cpp
    OLVEX_ANALYSIS_ACTION(set_analysis_fsi)      // InputOlvex_Coupled.cpp
    OLVEX_ANALYSIS_ACTION(set_analysis_cutting_pattern)  // InputOlvex_CuttingPattern.cpp
#undef OLVEX_ANALYSIS_ACTION
    // Model order reduction (InputOlvex_ModelOrderReduction.cpp): one
    // PC-MODEL_ORDER_REDUCTION block: checks the counts, looks the named
    // blocks up, builds the scheme, keeps it in ReducedModel_Map under the
    // block ID (a second scheme of that ID ends the run), resets the tables.
    struct set_model_order_reduction {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        IntVectorTable* int_vector_table;
        void operator()(const char* first, const char* last) const;
    };
    // Nonlinear statics (InputOlvex_Analysis_StaGeoNonlin.cpp): the same with
    // the kind's real-list table; faults are collected, then reported.
    struct set_analysis_sta_geo_nonlin {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        IntVectorTable* int_vector_table;
        DoubleVectorTable* double_vector_table;
        void operator()(const char* first, const char* last) const;
    };

    // Form finding (InputOlvex_Formfinding.cpp): the kind's int, double,
    // string and int-list tables and the three node lists of its NUMGEO and
    // GEO_LINE lines; faults are collected, then reported. The node lists are
    // emptied with the tables, so each block sees only its own lines.
    struct set_analysis_formfinding {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        IntVectorTable* int_vector_table;
        std::vector<int>* node_i;
        std::vector<int>* node_j;
        std::vector<int>* line_nodes;
        void operator()(const char* first, const char* last) const;
    };

    // Pneumatic structures (InputOlvex_Pneumatic.cpp): the same tables as
    // nonlinear statics; faults are collected, then reported.
    struct set_analysis_pneumatic_structures {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        IntVectorTable* int_vector_table;
        DoubleVectorTable* double_vector_table;
        void operator()(const char* first, const char* last) const;
    };
    // One EL-CHAMBER block (InputOlvex_Pneumatic.cpp): builds the chamber,
    // keeps it in Chamber_Map under its ID (a later block of the same ID
    // replaces it) and resets the tables.
    struct set_Chamber {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        void operator()(const char* first, const char* last) const;
    };

    // --- mesh regularizations (InputOlvex_MeshRegularization.cpp) --------
    // One EL-REGULARIZATION block of type LAPLACE or MSR: checks the fields,
    // resolves the node sets, builds the regularization, keeps it in
    // MeshRegularization_Map under the block ID (a second block of that ID
    // ends the run) and resets its kind's four tables.
    struct set_Regularization_Laplace {
        IntTable* int_table;
        IntVectorTable* int_vector_table;
        DoubleTable* double_table;
        StringTable* string_table;
        void operator()(const char* first, const char* last) const;
    };
    struct set_Regularization_MSR {
        IntTable* int_table;
        IntVectorTable* int_vector_table;
        DoubleTable* double_table;
        StringTable* string_table;
        void operator()(const char* first, const char* last) const;
    };

    // --- semantic action of the problem section (InputOlvex_Problem.cpp) --
    // One PC-PROBLEM block: registers the named problems as masterjobs in
    // list order, sets the program-wide global math space, resets the tables.
    struct set_Problem_Definition_Block {
        IntVectorTable* int_vector_table;
        StringVectorTable* string_vector_table;
        StringTable* string_table;
        void operator()(const char* first, const char* last) const;
    };

    // --- semantic actions of the control sections (InputOlvex_Control.cpp)
    // One CONTROL-ACT entry: appends an actuator on the node load to
    // Actuator_Map[block number]; resets the tables.
    struct set_Actuator_Nodeload {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        DoubleVectorTable* double_vector_table;
        int* block_number;
        void operator()(const char* first, const char* last) const;
    };
    // One CONTROL-SENS entry: appends a NODE_DISP sensor to
    // Sensor_Map[block number]; resets the tables.
    struct set_Sensors {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        DoubleVectorTable* double_vector_table;
        int* block_number;
        void operator()(const char* first, const char* last) const;
    };
    // One PC-CONTROLPROBLEM block: checks it, builds the control problem of
    // its CONTROL kind into ControlProblem_Map (a second block of the same
    // ID ends the run), resets the tables.
    struct set_controlled_analysis {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        IntVectorTable* int_vector_table;
        void operator()(const char* first, const char* last) const;
    };

    // --- semantic actions of the model-definition sections ---------------
    // Sets (InputOlvex_Sets.cpp): one ND-SET or EL-SET block from its tables
    // and the ID lists its grammar collected; the set goes to NodeSet_Map or
    // ElementSet_Map (a second set of the same ID ends the run).
    struct set_nodes2set {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        std::vector<int>* node_ids;
        void operator()(const char* first, const char* last) const;
    };
    struct set_elements2set {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        std::vector<int>* element_ids;
        std::vector<int>* part_ids;
        void operator()(const char* first, const char* last) const;
    };

    // Materials (InputOlvex_Materials.cpp): one EL-MAT block of the action's
    // type from that type's own tables; the material goes to Material_Map
    // (the linear isotropic one also into the registry).
#define OLVEX_MODEL_ACTION3(NAME)                                  \
    struct NAME {                                                  \
        IntTable* int_table;                                       \
        DoubleTable* double_table;                                 \
        StringTable* string_table;                                 \
        void operator()(const char* first, const char* last) const; \
    };
    OLVEX_MODEL_ACTION3(set_Material_Lin_isotrop)
    OLVEX_MODEL_ACTION3(set_Material_Lin_orthotrop)
    OLVEX_MODEL_ACTION3(set_Material_Elastoplastic_isotrop)
    struct set_Material_Hyper_Elast {
        IntTable* int_table;
        DoubleTable* double_table;
        int* hyperelastic_kind;  // 0: St. Venant-Kirchhoff
        void operator()(const char* first, const char* last) const;
    };
    // NON_LIN_ELAST_NURBS_1D (kind 0) and _2D (kind 1): builds the
    // response-surface material on the named NURBS_TOP curve and surfaces
    // and writes their plot scripts; a name that no topology of that
    // dimension built ends the run.
    struct set_Material_RS_Nurbs {
        IntTable* int_table;
        DoubleTable* double_table;
        int* kind;
        void operator()(const char* first, const char* last) const;
    };
    struct set_Material_Multi_Lin_isotrop {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        std::vector<double>* stresses;  // the POINT lines, in input order
        std::vector<double>* strains;
        void operator()(const char* first, const char* last) const;
    };

    // Properties (InputOlvex_Properties.cpp): one EL-PROP block of the
    // action's element kind; registers the property objects and records the
    // property's material ID in PropertyMaterial_Map.
    OLVEX_MODEL_ACTION3(set_Property3DSolid1)
    OLVEX_MODEL_ACTION3(set_PropertyQuad1)
    OLVEX_MODEL_ACTION3(set_PropertyMembrane1)
    OLVEX_MODEL_ACTION3(set_PropertyTruss1)
    OLVEX_MODEL_ACTION3(set_PropertyShell_NURBS_KL)
    struct set_PropertyShell8 {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        IntVectorTable* int_vector_table;  // "EAS"
        void operator()(const char* first, const char* last) const;
    };

    // Parts and domains (InputOlvex_PartsDomains.cpp).
    OLVEX_MODEL_ACTION3(set_Part)
#undef OLVEX_MODEL_ACTION3
    // One ELEMENTS line of an EL-DOMAIN block; elements_lines counts the
    // ELEMENTS lines of the current block (a second one is refused) and
    // block_first is where the block's keyword stands.
    struct set_Domain {
        IntTable* int_table;
        IntVectorTable* int_vector_table;
        DoubleTable* double_table;
        StringTable* string_table;
        int* elements_lines;
        const char** block_first;
        void operator()(const char* first, const char* last) const;
    };

    // Dirichlet conditions (InputOlvex_Dirichlet.cpp): the line actions
    // append the conditions of the current line to `conditions`; the block
    // action wraps them into the registered BcDirichletBlock.
    // A NODE line of SPC-ZERO or SPC-NONZERO must name a DOF (a line cut
    // short would otherwise leave its node free); block_id names the block
    // in that message.
    struct set_BcDirichletSpcZero {
        int* node_id;
        std::vector<int>* dof_types;
        std::vector<BcDirichletBasis*>* conditions;
        int* block_id;
        void operator()(const char* first, const char* last) const;
    };
    struct set_BcDirichletSpcNonZero {
        int* node_id;
        std::vector<int>* dof_types;
        std::vector<double>* values;
        std::vector<BcDirichletBasis*>* conditions;
        int* block_id;
        void operator()(const char* first, const char* last) const;
    };
    // Ends the run when a NODE line names no DOF (see above).
    static void refuse_Node_Line_Without_Dofs(const char* heading, int block_id, int node_id,
                                              const std::vector<int>& dof_types, const char* line);
    struct set_BcDirichletRbe {
        IntTable* int_table;
        IntVectorTable* int_vector_table;
        std::vector<int>* dof_types;
        std::vector<BcDirichletBasis*>* conditions;
        void operator()(const char* first, const char* last) const;
    };
    struct set_BcDirichletSpcDirection {
        IntTable* int_table;
        IntVectorTable* int_vector_table;
        DoubleVectorTable* double_vector_table;
        StringTable* string_table;
        std::vector<int>* dof_types;
        std::vector<BcDirichletBasis*>* conditions;
        void operator()(const char* first, const char* last) const;
    };
    struct set_BcDirichletMpcCoupling {
        IntVectorTable* int_vector_table;
        std::vector<int>* dof_types;
        std::vector<BcDirichletBasis*>* conditions;
        void operator()(const char* first, const char* last) const;
    };
    struct set_BcDirichletBlock {
        int* block_id;
        std::vector<BcDirichletBasis*>* conditions;
        void operator()(const char* first, const char* last) const;
    };

    // Loads (InputOlvex_Loads.cpp).
    struct set_NodeLoad {
        IntTable* int_table;  // "LD-CURVE"
        int* load_id;
        std::string* load_type;
        std::vector<Node*>* nodes;
        std::vector<std::vector<double>>* directions;
        std::vector<double>* values;
        void operator()(const char* first, const char* last) const;
    };
    struct set_ElementLoad {
        IntTable* int_table;  // "LD-CURVE"
        int* load_id;
        std::string* load_type;
        std::vector<int>* part_ids;
        std::vector<double>* direction;  // D1, D2, D3 of every TYPE line
        double* value;
        int* type_lines;  // TYPE lines of the block
        void operator()(const char* first, const char* last) const;
    };
    struct set_TempLoad {
        int* load_id;
        std::vector<int>* part_ids;
        void operator()(const char* first, const char* last) const;
    };
    // One NODE (or ND-SET) line of a temperature block.
    struct add_nodes_to_temperature_load {
        int* load_id;
        int* line_number;
        std::vector<int>* ids;
        std::vector<int>* layers;
        std::vector<double>* temperatures;
        void operator()(const char* first, const char* last) const;
    };
    struct add_nodesets_to_temperature_load {
        int* load_id;
        int* line_number;
        std::vector<int>* ids;
        std::vector<int>* layers;
        std::vector<double>* temperatures;
        void operator()(const char* first, const char* last) const;
    };
    // The temperatures of one line by layer: entry k - 1 holds the value of
    // layer k, unnamed layers 0.0. Ends the run when the lists differ in
    // length or a layer is below 1 (`caller` heads the messages).
    static std::vector<double> layer_Temperatures(const char* caller, const std::vector<int>& layers,
                                                  const std::vector<double>& temperatures);

    // Load curves and load cases (InputOlvex_Curves.cpp).
    struct set_LoadCurve {
        int* curve_id;
        std::string* curve_type;
        std::vector<double>* times;
        std::vector<double>* factors;
        void operator()(const char* first, const char* last) const;
    };
    struct set_CompCase {
        int* case_id;
        std::vector<std::string>* load_kinds;
        std::vector<int>* load_ids;
        std::vector<double>* factors;
        std::vector<int>* dirichlet_ids;
        void operator()(const char* first, const char* last) const;
    };

    // NURBS blocks (InputOlvex_Nurbs.cpp). One CTRLPT line of a
    // CTRL_PTS_DEF block (block number in "ID"): registers the point under
    // (point number, block number) and appends it to CtrlPt_Map.
    struct set_Nurbs_Ctrl_Pt {
        int* point_number;
        double* x;
        double* y;
        double* z;
        double* w;
        IntTable* int_table;
        void operator()(const char* first, const char* last) const;
    };
    // One CTRLNET row of a CTRL_NET_DEF block: appends it to CtrlNet_Map.
    struct set_Nurbs_Ctrl_Net {
        IntTable* int_table;
        std::vector<int>* row;
        void operator()(const char* first, const char* last) const;
    };
    // One NURBS_SETUP block (dimension 0 curve, 1 surface): appends its
    // parameter rows and knot vectors to the setup maps.
    struct set_Nurbs_Setup {
        IntTable* int_table;
        DoubleVectorTable* double_vector_table;
        int* dimension;
        void operator()(const char* first, const char* last) const;
    };
    // One NURBS_TOP block: builds the curve (Nurbs1D_Map) or the patch
    // (Nurbs2D_Map and the registry) from its setup, points and net. The
    // control points stay the registry's.
    struct set_Nurbs_Topology {
        IntTable* int_table;
        StringTable* string_table;
        int* dimension;
        void operator()(const char* first, const char* last) const;
    };
    // --- semantic actions of the optimization sections --------------------
    // OPT-BOUND (InputOlvex_OptBounds.cpp): one bound block of the action's
    // type from the section's int, double and string tables: checks the
    // counts, builds the bound, keeps it in OptVarBound_Map under the block
    // ID (a second block of the same ID ends the run) and resets the tables.
#define OLVEX_OPT_BOUND_ACTION(NAME)                               \
    struct NAME {                                                  \
        IntTable* int_table;                                       \
        DoubleTable* double_table;                                 \
        StringTable* string_table;                                 \
        void operator()(const char* first, const char* last) const; \
    };
    OLVEX_OPT_BOUND_ACTION(set_abs_scalar_bound)
    OLVEX_OPT_BOUND_ACTION(set_rel_sphere_bound)
    OLVEX_OPT_BOUND_ACTION(set_abs_box_bound)
    OLVEX_OPT_BOUND_ACTION(set_abs_cylinder_bound)
    OLVEX_OPT_BOUND_ACTION(set_abs_plane_bound)
#undef OLVEX_OPT_BOUND_ACTION
    // OPT-VAR (InputOlvex_OptVariables.cpp): one variable record of the block
    // `block_id`: checks the record, builds its design variables, appends
    // them to OptDesVar_Map[block_id] and resets the four tables.
#define OLVEX_OPT_VAR_ACTION(NAME)                                 \
    struct NAME {                                                  \
        IntTable* int_table;                                       \
        DoubleTable* double_table;                                 \
        StringTable* string_table;                                 \
        IntVectorTable* int_vector_table;                          \
        int* block_id;                                             \
        void operator()(const char* first, const char* last) const; \
    };
    OLVEX_OPT_VAR_ACTION(set_opt_des_var_nodepos)
    OLVEX_OPT_VAR_ACTION(set_opt_des_var_nodeload)
#undef OLVEX_OPT_VAR_ACTION
    // OPT-RESPONSE_FCT (InputOlvex_OptResponse.cpp): one response block:
    // checks the keys, builds the response function of the block's type and
    // stores it in OptRespFunc_Map under the block ID, resets the tables.
    struct set_respfunc {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        IntVectorTable* int_vector_table;
        void operator()(const char* first, const char* last) const;
    };
    // OPT-STATE_DERIVATIVE (InputOlvex_OptStateDerivative.cpp): one block:
    // checks the keys, builds the state derivative and stores it in
    // OptStateDeriv_Map under the block ID, resets the tables.
    struct set_state_deriv {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        IntVectorTable* int_vector_table;
        void operator()(const char* first, const char* last) const;
    };
    // Optimization control (InputOlvex_OptControl.cpp). OPT-LINKFUNC: one
    // filter function into OptLinkFunc_Map (a second one of the same ID ends
    // the run). OPT-LINE_SEARCH and OPT-CONVERGENCE: one line search or
    // convergence record into the registry. OPT-CTR: one optimization
    // problem into OptProblem_Map (a second block of the same ID ends the run).
    // Each action checks its keys, ends the run on a fault and resets the
    // tables.
    struct set_circ_linkfunc {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        void operator()(const char* first, const char* last) const;
    };
    struct set_line_search {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        IntVectorTable* int_vector_table;
        void operator()(const char* first, const char* last) const;
    };
    struct set_opt_convergence {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        void operator()(const char* first, const char* last) const;
    };
    struct set_opt_control {
        IntTable* int_table;
        DoubleTable* double_table;
        StringTable* string_table;
        IntVectorTable* int_vector_table;
        void operator()(const char* first, const char* last) const;
    };

    // Design blocks (InputOlvex_Design.cpp). One DE-NODE line: its
    // coordinates into DesignNode_Map, replacing an earlier entry.
    struct set_Design_Node {
        int* node_id;
        double* x;
        double* y;
        double* z;
        void operator()(const char* first, const char* last) const;
    };
    // One design-element line of a DE-ELTOP block: builds the design element
    // on the NURBS_TOP patch, or (topology -1) on a bilinear patch through
    // its four design nodes, and adds it to the design control, to
    // DesignElement_Map and to the registry.
    struct set_Design_Element {
        DesignControl* design;
        int* element_id;
        int* part_id;
        int* property_id;
        int* topology_id;
        std::vector<int>* node_ids;
        void operator()(const char* first, const char* last) const;
    };
    // One refinement line of a DE-REFINEMENT block: one refinement step of
    // the registered design element.
    struct set_Design_Refinement {
        DesignControl* design;
        int* element_id;
        int* dp;
        int* dq;
        std::vector<double>* ru_knots;
        std::vector<double>* rv_knots;
        int* ru;
        int* rv;
        void operator()(const char* first, const char* last) const;
    };
    // Joint, support and load lines (InputOlvex_DesignJointsSupportsLoads.cpp).
    // One DE-JOINT line: a joint of the first two listed design elements.
    struct set_Design_Joint {
        DesignControl* design;
        int* joint_id;
        std::vector<int>* element_ids;
        double* strip_parameter;
        void operator()(const char* first, const char* last) const;
    };
    // One DE-SUP line: a support on u, v, w (-1 the whole range, else that
    // boundary) of the design element.
    struct set_Design_Support {
        DesignControl* design;
        int* support_id;
        int* element_id;
        int* u;
        int* v;
        int* w;
        std::vector<int>* dof_types;
        bool* clamped;
        void operator()(const char* first, const char* last) const;
    };
    // One DE-LOAD: a load of its type on the parameter ranges of the design
    // element; given[d][e] tells whether bound e of direction d was written.
    struct set_Design_Load {
        DesignControl* design;
        int* load_id;
        std::string* type;
        int* element_id;
        double (*range)[2];
        int (*given)[2];
        double* direction;
        double* value;
        void operator()(const char* first, const char* last) const;
    };

    // --- semantic actions of the interface, surface and contact sections
    // (InputOlvex_Contact.cpp) ---
    // An EL-IF header and each of its NIP lines (InputOlvex_Coupled.cpp):
    // the interface of the block's number (replacing one of the same number)
    // and one coupling partition per NIP line.
    struct set_Interface {
        int* interface_id;
        void operator()(const char* first, const char* last) const;
    };
    struct set_CoupledPartition {
        int* interface_id;
        int* nip;
        int* export_type;
        int* director_flag;
        std::vector<int>* element_ids;
        std::vector<int>* range_ends;
        std::vector<int>* mesh_tags;
        std::vector<int>* border;
        void operator()(const char* first, const char* last) const;
    };
    // A node or element SURFACE block: looks up the nodes or elements
    // (fatal when missing) and registers the Surface, named by its kind.
    struct set_node_surface {
        int* surface_id;
        std::string* kind;
        std::vector<int>* node_ids;
        void operator()(const char* first, const char* last) const;
    };
    struct set_element_surface {
        int* surface_id;
        std::string* kind;
        std::vector<int>* element_ids;
        std::vector<int>* face_ids;
        void operator()(const char* first, const char* last) const;
    };
    // SURFACE-INTERACTION, CONTACT-PAIR and CONTACT blocks: every field is
    // compulsory; the faults of a block are collected and reported together.
    struct set_contactInteraction {
        IntTable* int_table;
        StringTable* string_table;
        DoubleVectorTable* double_vector_table;
        void operator()(const char* first, const char* last) const;
    };
    struct set_contactPairing {
        IntTable* int_table;
        StringTable* string_table;
        void operator()(const char* first, const char* last) const;
    };
    struct set_contact {
        IntTable* int_table;
        IntVectorTable* int_vector_table;
        void operator()(const char* first, const char* last) const;
    };

    // --- reader-side maps, shared by all readers of the run ---------------
    // Objects of block kinds that live outside the registry, by block ID.
    static std::map<int, OutputBasis*> Output_Map;
    static std::map<int, MaterialBasis*> Material_Map;
    static std::map<int, int> PropertyMaterial_Map;
    static std::map<int, PropertyMembrane1*> MembraneProperty_Map;
    static std::map<int, PropertyShell8*> Shell8Property_Map;
    static std::map<int, PropertyShell_NURBS_KL*> NurbsKLProperty_Map;
    static std::map<int, Domain*> Domain_Map;
    static std::map<int, MeshSet*> ElementSet_Map;
    static std::map<int, MeshSet*> NodeSet_Map;
    static std::map<int, LoadCurveBasis*> LoadCurve_Map;
    static std::map<int, NodeLoad*> NodeLoad_Map;
    static std::map<int, CompCase*> CompCase_Map;
    static std::map<int, AnalysisBasis*> Analysis_Map;
    static std::map<int, ModelOrderReductionBasis*> ReducedModel_Map;
    // Actuators and sensors by CONTROL-ACT / CONTROL-SENS block number, in
    // input order; control problems by PC-CONTROLPROBLEM ID.
    static std::map<int, std::vector<ActuatorBasis*>> Actuator_Map;
    static std::map<int, std::vector<SensorBasis*>> Sensor_Map;
    static std::map<int, ControlProblemBasis*> ControlProblem_Map;
    static std::map<int, Chamber*> Chamber_Map;
    static std::map<int, MeshRegularBasis*> MeshRegularization_Map;
    static std::map<int, Interface*> Interface_Map;
    static std::map<int, std::vector<CtrlPt*>> CtrlPt_Map;
    static std::map<int, std::vector<std::vector<int>>> CtrlNet_Map;
    static std::map<int, std::vector<std::vector<double>>> NurbsSetup_Knot_Map;
    static std::map<int, std::vector<std::vector<int>>> NurbsSetup_Degree_Map;
    static std::map<int, Nurbs1D*> Nurbs1D_Map;
    static std::map<int, Nurbs2D*> Nurbs2D_Map;
    static std::map<int, std::vector<double>> DesignNode_Map;
    static std::map<int, DesignElement2D*> DesignElement_Map;
    static std::map<int, DesignSupport*> DesignSupport_Map;
    static std::map<int, DesignLoad*> DesignLoad_Map;
    // Optimization objects: the bounds by OPT-BOUND ID, the design variables
    // by OPT-VAR ID (in the order of construction).
    static std::map<int, Opt::OptVarBoundBasis*> OptVarBound_Map;
    static std::map<int, std::vector<Opt::OptDesVarBasis*>> OptDesVar_Map;
    // The response functions by OPT-RESPONSE_FCT ID, in creation order.
    static std::map<int, std::vector<Opt::OptRespFuncBasis*>> OptRespFunc_Map;
    // The displacement state derivatives by OPT-STATE_DERIVATIVE ID.
    static std::map<int, Opt::OptDisplStateDerivBasis*> OptStateDeriv_Map;
    // The filter functions by OPT-LINKFUNC ID; the optimization problems by
    // OPT-CTR ID (the problem table).
    static std::map<int, Opt::LinkAndFiltFuncBasis*> OptLinkFunc_Map;
    static std::map<int, Opt::OptProblemBasis*> OptProblem_Map;

private:
    std::string file_name;
    std::ifstream input_file;
};

#endif
