#ifndef OLVEX_OUTPUT_NASTRAN_OUTPUTNASTRAN_H
#define OLVEX_OUTPUT_NASTRAN_OUTPUTNASTRAN_H

#include "output/OutputBasis.h"

#include <map>
#include <string>
#include <vector>

// Writer of the mesh as Nastran bulk data in small-field format: GRID cards
// for the nodes and element cards for the elements, in 8-character fields.
//
// The constructor writes the master file (".master.nas"): a header comment,
// "BEGIN BULK", an INCLUDE line for the element file (".elements.nas") and
// one for the node file (".nodes.nas"), and "ENDDATA". The write operations
// buffer card lines in blocks keyed by an integer block key; write_Output_Files
// appends them to their files in ascending key order.
//
// Results are outside its scope: nodal vectors go as GRID-style lines into a
// file per result name and step, scalar nodal data is dropped with a warning,
// and Gauss-point or interface data end the run.
class OutputNastran : public OutputBasis {
public:
    // Arguments as OutputBasis: ID, stem (output name), path prefix, then the
    // switches of the PC-OUT block.
    OutputNastran(int id, std::string stem, std::string path_prefix, int geom, int disp, int stress, int prec,
                  int pure_grad, int smooth_grad, int design_update, int design_variable, int filter_function,
                  int variable_bound, int opt_design, int domain_decomp, int spread_files, int append, int fpn,
                  double value_offset, int support_force, int nodal_director_ref, int nodal_director_act,
                  int temperature);
    ~OutputNastran() override;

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

    // The blanks that put an integer right-aligned into 8 columns; false for
    // a negative value (with a warning) and for 100000000 and more.
    static bool compute_Gap_To_8_Digits(int value, int& gap);
    // The 8-character card name of a discretization type: 8 blanks for 0, ""
    // for a type the table does not know (with a warning).
    static void specify_Element_Type(int discretization_type, std::string& card);
    // One real field of exactly 8 characters holding as many significant
    // digits of the value as the field can: the fixed-point form (a blank
    // or "-", then the magnitude with the most decimals, at most 5, that fit
    // in 7 characters) where it holds at least as many as the small-field
    // exponent form ("1.2345+6", "-1.234-6", "1.234-12": mantissa with a
    // decimal point, the exponent's sign and digits without "E"), that form
    // otherwise. Zero is " 0.00000". False only for a value that is not a
    // finite number.
    static bool format_Real_Field(double value, std::string& field);

    void set_Result_Source(const std::string& problem) override { result_source = problem; }

    std::string get_Master_File_Name() const { return path_prefix + stem + ".master.nas"; }
    std::string get_Element_File_Name() const { return path_prefix + stem + ".elements.nas"; }
    std::string get_Node_File_Name() const { return path_prefix + stem + ".nodes.nas"; }
    // The file of a nodal vector result of one step.
    std::string get_Result_File_Name(const std::string& result_name, int step) const {
        return path_prefix + stem + "_" + result_name + "_" + std::to_string(step) + ".nas";
    }

private:
    typedef long long BlockKey;

    // A GRID line (ID, empty CP field, one real field per value) appended to
    // `text`; false, with the two warning lines of `operation`, when the ID or
    // a value does not fit its field.
    static bool append_Grid_Line(std::string& text, int node_id, const std::vector<double>& values,
                                 const char* operation);
    // Appends the card `name` with its data fields: eight fields on the first
    // line, the rest on "+" continuation lines of eight fields each.
    static void append_Card(std::string& text, const std::string& name, const std::vector<std::string>& fields);
    // Opens the file with truncation; failure ends the run, naming the file.
    void empty_File(const std::string& file_name, const char* operation) const;
    // Appends text to a file; failure ends the run, naming the file.
    void append_To_File(const std::string& file_name, const std::string& text, const char* operation) const;

    // Mesh cards are buffered by block with their IDs, so that a card is
    // written once: a mesh output whose cards all agree with those written
    // adds only the new ones; one with a card of a written ID but other
    // content (moved nodes, another mesh) goes complete into files of its
    // own ("_mesh2.master.nas" and its node and element files), so that no
    // file holds two cards of one ID.
    struct MeshCard {
        int id;
        std::string text;
    };
    struct MeshFiles {
        std::string nodes, elements;
        std::map<int, std::string> grids, cards;  // written, by node and element ID
    };
    std::map<BlockKey, std::vector<MeshCard>> mesh_cards;
    std::map<BlockKey, int> mesh_types;  // block -> data type (nodes or elements)
    std::vector<MeshFiles> meshes;        // [0]: the files named in the master file
    // Whether the buffered mesh agrees with the cards written to `mesh`.
    bool agrees_With(const MeshFiles& mesh) const;
    // Files of a further mesh (number k from 2), with their master file.
    MeshFiles new_Mesh_Files(int k);
    void write_Mesh_Blocks();
    // Result files written so far in this run: the first write empties a
    // file (unless APPEND = 1), later ones append.
    std::map<std::string, bool> started_files;
    std::string result_source;

    std::map<BlockKey, std::string> bodies;
    std::map<BlockKey, std::string> headers;
    std::map<BlockKey, std::string> footers;
    std::map<BlockKey, std::string> block_files;
    std::map<int, std::string> data_type_files;
    // For the one line that tells what a writer with DISP = 1 wrote after
    // its constructor warned "displacement output not implemented yet!":
    // the displacement files of the current write and whether the line is
    // written.
    std::vector<std::string> displacement_files;
    bool results_told = false;
    void tell_Written_Results();
};

#endif
