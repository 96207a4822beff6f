#ifndef OLVEX_OUTPUT_GID_OUTPUTGID_H
#define OLVEX_OUTPUT_GID_OUTPUTGID_H

#include "output/OutputBasis.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// Writer of the GiD post-processor files: the mesh file (".post.msh"), the
// result file (".post.res") and the side files of the optimization and of the
// domain decomposition.
//
// The write operations build MESH, Result and GaussPoints blocks in memory,
// keyed by an integer block key; write_Output_Files appends them to their
// files in ascending key order (all GaussPoints blocks of a flush first).
// The constructor creates, empties and heads the files, so this happens while
// the input is read.
class OutputGid : public OutputBasis {
public:
    // Arguments as OutputBasis: ID, stem (output name), path prefix, then the
    // switches of the PC-OUT block.
    OutputGid(int id, std::string stem, std::string path_prefix, int geom, int disp, int stress, int prec,
              int pure_grad, int smooth_grad, int design_update, int design_variable, int filter_function,
              int variable_bound, int opt_design, int domain_decomp, int spread_files, int append, int fpn,
              double value_offset, int support_force, int nodal_director_ref, int nodal_director_act,
              int temperature);
    ~OutputGid() override;

    void write_interface(Interface* interface, int step, int data_type, std::string result_name,
                         std::string analysis_name) override;
    void write_Node_Geometry(int node_id, std::vector<double> coords, int label, int data_type) override;
    void write_Node_Output(int step, int node_id, double value, int data_type, std::string result_name,
                           std::string analysis_name) override;
    void write_Node_Output(int step, int node_id, std::vector<double> values, int data_type,
                           std::string result_name, std::string analysis_name) override;
    void write_Element_Topology(int element_id, std::vector<int> node_ids, std::string part_name, int part_id,
                                int discretization_type, int data_type) override;
    void write_GP_Data(int discretization_type, int number_of_gauss_points,
                       std::vector<std::vector<double> > natural_coordinates, int element_id,
                       boost::numeric::ublas::matrix<double> values, std::vector<int> kinds,
                       std::string analysis_name, int step, int data_type) override;
    void write_Output_Files() override;
    void prepare_Output_Files() override;
    bool output_Necessary(int data_type) override;
    void print_Output_Block(std::string& text) override;

    // The colour line of a part: "# color " and its RGB triple. Parts 0 to 19
    // take their own entry of the colour table, higher IDs entry 9.
    std::string specify_Colour_Code(int part_id) const;
    // GiD element type name and dimension of a discretization type; false (an
    // empty name, dimension 0) for a type the table does not know.
    static bool specify_Element_Type(int discretization_type, std::string& type, int& dimension);
    // Result name of a Gauss-point kind code ("Sig X", ..., "von Mises Bottom").
    static void specify_GP_Data_Type(int code, std::string& name);

    // The file that a data type goes to ("" when the writer does not want it).
    std::string get_File_Of_Data_Type(int data_type) const;
    std::string get_Mesh_File_Name() const { return path_prefix + stem + ".post.msh"; }
    std::string get_Result_File_Name() const { return path_prefix + stem + ".post.res"; }

protected:
    typedef long long BlockKey;

    // The optimization side files (their include line in the result file,
    // "includes.dat", each side file emptied and given `header`) and the files
    // of the variable bounds and of the domain decomposition. Without
    // include_line the result file is left as it is.
    void set_Up_Side_Files(const char* operation, const char* header, bool include_line = true);
    // Opens the file with truncation and closes it again.
    void empty_File(const std::string& file_name, const char* operation) const;
    // Appends text to a file. A file that cannot be written ends the run.
    void append_To_File(const std::string& file_name, const std::string& text, const char* operation) const;
    // True when the data type has a file; data of other types is not buffered.
    bool wants_Data(int data_type) const;
    // No result file holds a number that is not finite: the first one ends
    // the run, naming what went non-finite (`what`, e.g. "Result \"Displacement\"
    // of step 2 at node 5"). What earlier writes flushed stays written.
    static void check_Finite(const char* function, const std::string& what, double value);
    // Gives the block the file of its data type and, on first use, its header
    // and footer; later calls with the same key keep the first header.
    void open_Block(BlockKey key, int data_type, const std::string& header, const std::string& footer);
    // A node's line of `count` values in the block of its result and step.
    void write_Node_Values(int step, int node_id, const double* values, size_t count, int data_type,
                           const std::string& result_name, const std::string& analysis_name, const char* value_kind);
    // The block of a nodal result of one step ("Scalar" or "Vector" values),
    // opened under the first result name and analysis name given for it.
    BlockKey open_Node_Result_Block(int step, int data_type, const std::string& result_name,
                                    const std::string& analysis_name, const char* value_kind);
    // Fresh stream in the writer's number format.
    std::ostringstream number_Stream() const;

    std::vector<std::string> colour_table;
    std::map<BlockKey, std::string> bodies;
    std::map<BlockKey, std::string> headers;
    std::map<BlockKey, std::string> gauss_point_definitions;
    std::map<BlockKey, std::string> gauss_point_files;
    std::map<BlockKey, std::string> footers;
    std::map<BlockKey, std::string> block_files;
    std::map<int, std::string> data_type_files;
};

#endif
