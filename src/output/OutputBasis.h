#ifndef OLVEX_OUTPUT_OUTPUTBASIS_H
#define OLVEX_OUTPUT_OUTPUTBASIS_H

#include <boost/numeric/ublas/matrix.hpp>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

class Domain;
class Interface;

// Output data types: the codes by which problems and writers name the kinds of
// output data (output_Necessary and every write operation take one).
namespace OutputDataType {
enum {
    MESH_NODES = 0,          // GEOM
    MESH_ELEMENTS = 1,       // GEOM
    DOF_RESULTS = 2,         // DISP
    SUPPORT_FORCES = 3,      // SUPPORT_FORCE
    DIRECTOR_REF = 4,        // NODAL_DIRECTOR_REF
    DIRECTOR_ACT = 5,        // NODAL_DIRECTOR_ACT
    TEMPERATURE_FIELD = 6,   // TEMPERATURE
    GP_STRESSES = 7,         // STRESS
    PURE_GRADIENT = 8,       // PURE_GRAD
    SMOOTH_GRADIENT = 9,     // SMOOTH_GRAD
    DESIGN_VARIABLES = 10,   // DESIGN_VARIABLE
    FILTER_FUNCTIONS = 11,   // FILTER_FUNCTION
    NONE = 12,               // wanted by no writer
    DESIGN_UPDATES = 13,     // DESIGN_UPDATE
    VARIABLE_BOUNDS = 14,    // VARIABLE_BOUND
    OPTIMIZED_DESIGN = 15,   // OPT_DESIGN
    DOMAIN_DECOMPOSITION = 16  // DOMAIN_DECOMP
};
}

// A result writer, built from one PC-OUT block.
//
// A problem drives it in a fixed pattern: for each kind of data it asks
// output_Necessary with a data type; if the answer is yes it hands the data
// over item by item through the write operations, which only buffer text in
// memory; then it calls write_Output_Files, which appends the buffered text to
// the writer's files.
//
// Every file name of a writer is the path prefix, the stem and a suffix.
// A switch is on only when it holds exactly 1.
class OutputBasis {
public:
    virtual ~OutputBasis() {}

    int get_ID() const { return ID; }

    // Writes the geometry of the domain as a whole; false when the writer has no
    // such output (the default). The int is read by no writer.
    virtual bool write_geometry(Domain* domain, int number, int data_type);
    // Interface output of coupled problems; no writer reads the arguments.
    virtual void write_interface(Interface* interface, int step, int data_type, std::string result_name,
                                 std::string analysis_name) = 0;
    // Buffers one node of a mesh (coordinates x, y, z).
    virtual void write_Node_Geometry(int node_id, std::vector<double> coords, int label, int data_type) = 0;
    // Buffers one scalar result at a node.
    virtual void write_Node_Output(int step, int node_id, double value, int data_type, std::string result_name,
                                   std::string analysis_name) = 0;
    // Buffers one vector result at a node.
    virtual void write_Node_Output(int step, int node_id, std::vector<double> values, int data_type,
                                   std::string result_name, std::string analysis_name) = 0;
    // Buffers one element of a mesh.
    virtual void write_Element_Topology(int element_id, std::vector<int> node_ids, std::string part_name,
                                        int part_id, int discretization_type, int data_type) = 0;
    // Buffers the Gauss-point results of one element: one row of `values` per
    // Gauss point, one column per kind of data, whose codes `kinds` lists.
    virtual void write_GP_Data(int discretization_type, int number_of_gauss_points,
                               std::vector<std::vector<double> > natural_coordinates, int element_id,
                               boost::numeric::ublas::matrix<double> values, std::vector<int> kinds,
                               std::string analysis_name, int step, int data_type) = 0;
    // The problem whose results follow ("PC-ANALYSIS 2 (STA_GEO_LIN)"), for a
    // writer that keeps the results of the problems sharing it apart. The
    // default ignores it.
    virtual void set_Result_Source(const std::string& problem) { (void)problem; }
    // Calls prepare_Output_Files, appends every buffered text to its file and
    // clears the buffers.
    virtual void write_Output_Files() = 0;
    // Hook that runs before anything is written.
    virtual void prepare_Output_Files() = 0;
    // True if the writer wants data of that output data type.
    virtual bool output_Necessary(int data_type) = 0;
    // Appends the writer's PC-OUT block in input syntax to `text`.
    virtual void print_Output_Block(std::string& text) = 0;

    // The largest node and element IDs that any writer has buffered so far.
    static int max_Node_Id;
    static int max_Element_Id;

    int get_GEOM() const { return GEOM; }
    int get_DISP() const { return DISP; }
    int get_STRESS() const { return STRESS; }
    int get_PREC() const { return PREC; }
    int get_PURE_GRAD() const { return PURE_GRAD; }
    int get_SMOOTH_GRAD() const { return SMOOTH_GRAD; }
    int get_DESIGN_UPDATE() const { return DESIGN_UPDATE; }
    int get_DESIGN_VARIABLE() const { return DESIGN_VARIABLE; }
    int get_FILTER_FUNCTION() const { return FILTER_FUNCTION; }
    int get_VARIABLE_BOUND() const { return VARIABLE_BOUND; }
    int get_OPT_DESIGN() const { return OPT_DESIGN; }
    int get_DOMAIN_DECOMP() const { return DOMAIN_DECOMP; }
    int get_SPREAD_FILES() const { return SPREAD_FILES; }
    int get_APPEND() const { return APPEND; }
    int get_FPN() const { return FPN; }
    double get_Value_Offset() const { return value_offset; }
    int get_SUPPORT_FORCE() const { return SUPPORT_FORCE; }
    int get_NODAL_DIRECTOR_REF() const { return NODAL_DIRECTOR_REF; }
    int get_NODAL_DIRECTOR_ACT() const { return NODAL_DIRECTOR_ACT; }
    int get_TEMPERATURE() const { return TEMPERATURE; }
    const std::string& get_Stem() const { return stem; }

    // The stem of a writer whose family (GiD and RHINO, or Nastran) already
    // has a writer in the run: "<stem>_PC-OUT-<id>", so that its files are
    // its own.
    static std::string own_Stem(const std::string& stem, int id) { return stem + "_PC-OUT-" + std::to_string(id); }
    // True when the writer's stem is such an own stem.
    bool has_Own_Stem() const;
    const std::string& get_Path_Prefix() const { return path_prefix; }

    // The drawings of variable bounds share one mesh of a writer, so each
    // takes its node and element IDs after those of the drawings handed
    // over before: returns the node and element IDs already taken and
    // counts `nodes` and `elements` more.
    std::pair<int, int> take_Variable_Bound_Ids(int nodes, int elements);

    // True when any switch that selects data holds 1 (GEOM counts; PREC,
    // FPN, SPREAD_FILES and APPEND select none).
    bool wants_Any_Data() const;

    // The value offset of a block: 0.01 multiplied prec times by 0.1 when fpn
    // is 1 (10^-(prec+2)), else 0.
    static double value_Offset_For(int prec, int fpn);

protected:
    // The switches in the order of a PC-OUT block's action; stem is the output
    // name ("out"), path_prefix the directory prefix of every file.
    OutputBasis(int id, std::string stem, std::string path_prefix, int geom, int disp, int stress, int prec,
                int pure_grad, int smooth_grad, int design_update, int design_variable, int filter_function,
                int variable_bound, int opt_design, int domain_decomp, int spread_files, int append, int fpn,
                double value_offset, int support_force, int nodal_director_ref, int nodal_director_act,
                int temperature);

    // Precision PREC; fixed-point notation for FPN 1, scientific for FPN 0,
    // the stream's default otherwise.
    void set_Number_Format(std::ostringstream& stream) const;
    // Appends the value as a stream of set_Number_Format writes it (the same
    // digits: both are printf's %.*f, %.*e or %.*g at PREC), without
    // building a stream for every number.
    void append_Number(std::string& out, double value) const;
    // Appends the PC-OUT echo with the given type keyword ("GID", "NASTRAN").
    void echo_Output_Block(std::string& text, const std::string& type_keyword) const;

    int ID;
    int GEOM;
    int DISP;
    int STRESS;
    int PREC;
    int PURE_GRAD;
    int SMOOTH_GRAD;
    int DESIGN_UPDATE;
    int DESIGN_VARIABLE;
    int FILTER_FUNCTION;
    int VARIABLE_BOUND;
    int OPT_DESIGN;
    int DOMAIN_DECOMP;
    int SPREAD_FILES;
    int APPEND;
    int FPN;
    double value_offset;
    int SUPPORT_FORCE;
    int NODAL_DIRECTOR_REF;
    int NODAL_DIRECTOR_ACT;
    int TEMPERATURE;
    std::string stem;
    std::string path_prefix;

private:
    int variable_bound_nodes = 0;     // node IDs taken by variable-bound drawings
    int variable_bound_elements = 0;  // element IDs taken by them
};

#endif
