#ifndef OLVEX_INPUT_OLVEX_INPUTOLVEX_H
#define OLVEX_INPUT_OLVEX_INPUTOLVEX_H

#include "input/InputBasis.h"
#include "input/KeywordTable.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

// clang-format off
class OutputBasis; class MaterialBasis; class PropertyMembrane1; class PropertyShell8; class PropertyShell_NURBS_KL;
class Domain; class MeshSet; class LoadCurveBasis; class NodeLoad; class CompCase; class AnalysisBasis; class Chamber;
class MeshRegularBasis; class Interface; class CtrlPt; class Nurbs1D; class Nurbs2D; class DesignElement2D;
class DesignSupport; class DesignLoad; class ElementBasis; class EvalPtBasis; class Node; class BcDirichletBasis;
class ModelOrderReductionBasis; class ActuatorBasis; class SensorBasis; class ControlProblemBasis; class ProblemBasis;
namespace Opt {
class OptVarBoundBasis; class OptDesVarBasis; class OptRespFuncBasis; class OptDisplStateDerivBasis;
class LinkAndFiltFuncBasis; class OptProblemBasis;
}
// clang-format on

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

    // --- records of the element section -----------------------------------
    // The values of one element record, as the element grammar read them.
    struct ElementRecord {
        int element_id;
        int part_id;
        int property_id;
        int block_number;  // of the enclosing EL-TOP block
        const std::vector<int>& node_ids;
        const std::vector<int>& eval_pt_numbers;  // only their count is used
        const std::vector<double>& eval_pt_values;
        const char* first = nullptr;  // where the record starts in the reader's buffer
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

    // --- block actions -----------------------------------------------------
    // Each block action is defined in the section file that holds its
    // grammar (InputOlvex_<Section>.cpp), next to the tables it reads; an
    // action that tests construct is defined in its section's header
    // (InputOlvex_<Section>.h) instead. Their names, by section (names only,
    // so kept on few lines):
    // clang-format off
    // Nodes, elements and output writers.
    struct set_Node; struct set_Element; struct set_Output;
    // Control, solvers, analyses, model order reduction, problems.
    struct set_solver_sandia_ldl; struct set_solver_crout_skyline; struct set_solver_MKL_CG;
    struct set_solver_eigen_subspace_it; struct set_solver_amesos_direct_sparse;
    struct set_solver_aztecoo_iterative_sparse; struct set_solver_tri_anasazi; struct set_solver_tri_subspace;
    struct set_analysis_sta_geo_lin; struct set_analysis_eigenvalue; struct set_reduced_model_analysis;
    struct set_analysis_dynamic; struct set_analysis_fsi; struct set_analysis_cutting_pattern;
    struct set_model_order_reduction; struct set_analysis_sta_geo_nonlin; struct set_analysis_formfinding;
    struct set_analysis_pneumatic_structures; struct set_Chamber;
    struct set_Regularization_Laplace; struct set_Regularization_MSR;
    struct set_Problem_Definition_Block; struct set_controlled_analysis;
    struct set_Actuator_Nodeload; struct set_Sensors;
    // Model definition: sets, materials, properties, parts and domains.
    struct set_nodes2set; struct set_elements2set;
    struct set_Material_Lin_isotrop; struct set_Material_Lin_orthotrop; struct set_Material_Elastoplastic_isotrop;
    struct set_Material_Hyper_Elast; struct set_Material_RS_Nurbs; struct set_Material_Multi_Lin_isotrop;
    struct set_Property3DSolid1; struct set_PropertyQuad1; struct set_PropertyMembrane1; struct set_PropertyTruss1;
    struct set_PropertyShell_NURBS_KL; struct set_PropertyShell8;
    struct set_Part; struct set_Domain;
    // Dirichlet conditions and loads.
    struct set_BcDirichletSpcZero; struct set_BcDirichletSpcNonZero; struct set_BcDirichletRbe;
    struct set_BcDirichletSpcDirection; struct set_BcDirichletMpcCoupling; struct set_BcDirichletBlock;
    // Ends the run when a NODE line of SPC-ZERO or SPC-NONZERO names no DOF
    // (a line cut short would otherwise leave its node free).
    static void refuse_Node_Line_Without_Dofs(const char* heading, int block_id, int node_id,
                                              const std::vector<int>& dof_types, const char* line);
    struct set_NodeLoad; struct set_ElementLoad; struct set_TempLoad;
    struct add_nodes_to_temperature_load; struct add_nodesets_to_temperature_load;
    // The temperatures of one line by layer: entry k - 1 holds the value of
    // layer k, unnamed layers 0.0. Ends the run when the lists differ in
    // length or a layer is below 1 (`caller` heads the messages).
    static std::vector<double> layer_Temperatures(const char* caller, const std::vector<int>& layers,
                                                  const std::vector<double>& temperatures);
    struct set_LoadCurve; struct set_CompCase;
    // NURBS, optimization, design, interfaces, surfaces and contact.
    struct set_Nurbs_Ctrl_Pt; struct set_Nurbs_Ctrl_Net; struct set_Nurbs_Setup; struct set_Nurbs_Topology;
    // Appends the rows of one NURBS_SETUP block (kind 0 curve, 1 surface, 2
    // the reserved solid kind, which stores nothing) to the setup maps under
    // its ID; any other kind ends the run. A later block of the same kind and
    // ID is warned about (the earlier block's rows are the ones used), one of
    // the other kind is refused.
    static void keep_Nurbs_Setup(int id, int kind, const std::vector<int>& u_row, const std::vector<int>& v_row,
                                 const std::vector<double>& u_knots, const std::vector<double>& v_knots,
                                 const char* block_first);
    struct set_abs_scalar_bound; struct set_rel_sphere_bound; struct set_abs_box_bound;
    struct set_abs_cylinder_bound; struct set_abs_plane_bound;
    struct set_opt_des_var_nodepos; struct set_opt_des_var_nodeload;
    struct set_respfunc; struct set_state_deriv;
    struct set_circ_linkfunc; struct set_line_search; struct set_opt_convergence; struct set_opt_control;
    struct set_Design_Node; struct set_Design_Element; struct set_Design_Refinement;
    struct set_Design_Joint; struct set_Design_Support; struct set_Design_Load;
    struct set_Interface; struct set_CoupledPartition; struct set_node_surface; struct set_element_surface;
    struct set_contactInteraction; struct set_contactPairing; struct set_contact;
    // clang-format on

    // The writer, load case and domain that the block `block` `id` (read at
    // `first`) names in OUTPUT, COMPCASE and DOMAIN, each given once; one
    // that names no block ends the run under the heading, naming its field.
    struct OutputCaseDomain {
        OutputBasis* output;
        CompCase* comp_case;
        Domain* domain;
    };
    static OutputCaseDomain output_Case_Domain(const char* heading, IntTable& ints, const char* block, int id,
                                               const char* first);
    // Warns of every node load of the load cases on a node that elements
    // hold but no element of the domain: PC-ANALYSIS `id` leaves that load
    // out (a node of no element at all is refused where its load is read).
    static void warn_Loads_Outside_Domain(const std::vector<CompCase*>& cases, Domain* domain, int id);
    // SHELL_NURBS_KL elements give no stresses and have no mass matrix: an
    // analysis whose domain holds one is refused when its output asks for
    // stresses, or (`needs_mass`) when it needs the mass, before anything is
    // written, naming the switch or the analysis (`type`) with its line.
    static void refuse_What_Nurbs_Shells_Lack(const char* heading, OutputBasis* output, Domain* domain, int id,
                                              const std::string& type, const char* first, bool needs_mass);

    // --- reader-side maps, shared by all readers of the run ---------------
    // Each map is made once and never destroyed: what the maps hold lives
    // until the process ends, and stays reachable from them to the end, so a
    // leak check at exit sees it kept, not lost.
    // Objects of block kinds that live outside the registry, by block ID.
    static std::map<int, OutputBasis*>& Output_Map;
    static std::map<int, MaterialBasis*>& Material_Map;
    static std::map<int, int>& PropertyMaterial_Map;
    static std::map<int, PropertyMembrane1*>& MembraneProperty_Map;
    static std::map<int, PropertyShell8*>& Shell8Property_Map;
    static std::map<int, PropertyShell_NURBS_KL*>& NurbsKLProperty_Map;
    static std::map<int, Domain*>& Domain_Map;
    static std::map<int, MeshSet*>& ElementSet_Map;
    static std::map<int, MeshSet*>& NodeSet_Map;
    static std::map<int, LoadCurveBasis*>& LoadCurve_Map;
    static std::map<int, NodeLoad*>& NodeLoad_Map;
    static std::map<int, CompCase*>& CompCase_Map;
    static std::map<int, AnalysisBasis*>& Analysis_Map;
    static std::map<int, ModelOrderReductionBasis*>& ReducedModel_Map;
    // Actuators and sensors by CONTROL-ACT / CONTROL-SENS block number, in
    // input order; control problems by PC-CONTROLPROBLEM ID.
    static std::map<int, std::vector<ActuatorBasis*>>& Actuator_Map;
    static std::map<int, std::vector<SensorBasis*>>& Sensor_Map;
    static std::map<int, ControlProblemBasis*>& ControlProblem_Map;
    static std::map<int, Chamber*>& Chamber_Map;
    static std::map<int, MeshRegularBasis*>& MeshRegularization_Map;
    static std::map<int, Interface*>& Interface_Map;
    static std::map<int, std::vector<CtrlPt*>>& CtrlPt_Map;
    static std::map<int, std::vector<std::vector<int>>>& CtrlNet_Map;
    static std::map<int, std::vector<std::vector<double>>>& NurbsSetup_Knot_Map;
    static std::map<int, std::vector<std::vector<int>>>& NurbsSetup_Degree_Map;
    static std::map<int, Nurbs1D*>& Nurbs1D_Map;
    static std::map<int, Nurbs2D*>& Nurbs2D_Map;
    static std::map<int, std::vector<double>>& DesignNode_Map;
    static std::map<int, DesignElement2D*>& DesignElement_Map;
    static std::map<int, DesignSupport*>& DesignSupport_Map;
    static std::map<int, DesignLoad*>& DesignLoad_Map;
    // Optimization objects: the bounds by OPT-BOUND ID, the design variables
    // by OPT-VAR ID (in the order of construction).
    static std::map<int, Opt::OptVarBoundBasis*>& OptVarBound_Map;
    static std::map<int, std::vector<Opt::OptDesVarBasis*>>& OptDesVar_Map;
    // The response functions by OPT-RESPONSE_FCT ID, in creation order, and
    // the analysis that each response's ANALYSIS names (none: no entry).
    static std::map<int, std::vector<Opt::OptRespFuncBasis*>>& OptRespFunc_Map;
    static std::map<const Opt::OptRespFuncBasis*, AnalysisBasis*>& OptRespAnalysis_Map;
    // The displacement state derivatives by OPT-STATE_DERIVATIVE ID.
    static std::map<int, Opt::OptDisplStateDerivBasis*>& OptStateDeriv_Map;
    // The filter functions by OPT-LINKFUNC ID; the optimization problems by
    // OPT-CTR ID (the problem table).
    static std::map<int, Opt::LinkAndFiltFuncBasis*>& OptLinkFunc_Map;
    static std::map<int, Opt::OptProblemBasis*>& OptProblem_Map;

    // Once the masterjobs are known: warns once for each analysis that runs
    // only as the ANALYSIS of a response of an OPT-CTR masterjob while its
    // own writer wants data that no masterjob hands it (the mesh and the
    // step results go only to the writers that OUTPUT of the OPT-CTR names).
    static void warn_Writers_Left_Out_Of_Optimization(const std::vector<ProblemBasis*>& masterjobs);

    // --- parts and properties that nothing reads ---------------------------
    // A field of a block other than an element record that names a Part or
    // a property: the field as messages name it ("The PART line"), the
    // block, its ID and where the block starts; `loads` for the part lists
    // of loads (a Part there that holds no elements loads nothing).
    struct Naming {
        const char* field;
        const char* block;
        int block_id;
        const char* position;
        bool loads;
    };
    // The namings of the reading that runs, by Part ID and by property ID.
    static std::map<int, std::vector<Naming>>& PartNaming_Map;
    static std::map<int, std::vector<Naming>>& PropertyNaming_Map;
    // Once every block of every file is read: warns of each load whose part
    // list names a Part that holds no elements, of each EL-PART block that
    // holds no elements and that no other block names, and of each EL-PROP
    // block that no element uses and no other block names, each line naming
    // the block and where it stands. Forgets the namings.
    // Ends the run on the first MEMBRANE1 whose reference shape is folded
    // into a bow tie, naming the element, its block and line.
    static void refuse_Folded_Membranes();
    static void warn_Unused_Parts_And_Properties();

private:
    // Notes every EL-IF head in [read_to, last) after the line the EL-IF walk
    // of a range stopped at (see read_Interfaces): it is not read there.
    void note_Unread_Interfaces(const char* read_to, const char* last);

    std::string file_name;
    std::ifstream input_file;
};

#endif
