/*
 * Turns nodes, elements and nodal vectors into bulk-data cards with 8-column fields and holds them
 * in memory until write_Output_Files flushes them. The constructor starts the master and mesh
 * files and fills data_type_files, which the mesh write calls consult: data without an entry there
 * is skipped. A write call formats its card first, drops it with a warning when a number does not
 * fit, and otherwise buffers it under an integer block key. A flush writes mesh blocks before
 * result blocks and then clears the header and footer maps they share. Written cards are
 * remembered per mesh, so a repeated mesh adds nothing and a conflicting one gets its own files.
 */
#include "output/nastran/OutputNastran.h"

#include "output/CheckedFile.h"
#include "output/LogSinks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Spacing of the block keys: each data type owns one million keys, and the step, label or part is
// added below that. Step 5 of data type 2 gives 2000000 + 1000000 + 5 = 3000005. Steps and labels
// must stay below one million to keep out of the next type's range.
const long long MILLION = 1000000LL;
// Data fields on one line of a small-field card: columns 9 to 72.
const std::size_t FIELDS_PER_LINE = 8;
const char* const NOT_GENERATED_NODE = "NASTRAN output! Output for this node is not generated!";
const char* const NOT_GENERATED_ELEMENT = "NASTRAN output! Output for this element is not generated!";

// Exactly 1 means on; other non-zero values count as off.
bool is_On(int switch_value) { return switch_value == 1; }

// An integer right-aligned in 8 columns; false when it does not fit.
bool integer_Field(int value, std::string& field) {
    // The gap is the number of leading blanks: 123 gets a gap of 5 and becomes five blanks and
    // "123". Negative values and values of nine or more digits are refused.
    int gap = 0;
    if (!OutputNastran::compute_Gap_To_8_Digits(value, gap)) return false;
    field.assign(static_cast<std::size_t>(gap), ' ');
    field += std::to_string(value);
    return true;
}

}  // namespace

// The order of the appends shapes the master file: head, include lines, then ENDDATA. With APPEND
// on, the master is neither emptied nor given a head or an end, and only the include lines of the
// mesh files are added to it.
OutputNastran::OutputNastran(int id, std::string stem_, std::string path_prefix_, int geom, int disp, int stress,
                             int prec, int pure_grad, int smooth_grad, int design_update, int design_variable,
                             int filter_function, int variable_bound, int opt_design, int domain_decomp,
                             int spread_files, int append, int fpn, double value_offset_, int support_force,
                             int nodal_director_ref, int nodal_director_act, int temperature)
    : OutputBasis(id, stem_, path_prefix_, geom, disp, stress, prec, pure_grad, smooth_grad, design_update,
                  design_variable, filter_function, variable_bound, opt_design, domain_decomp, spread_files,
                  append, fpn, value_offset_, support_force, nodal_director_ref, nodal_director_act,
                  temperature) {
    // A master file is started only when at least one of these switches is on, so a writer with
    // all of them off does not touch the disk here.
    const int counted_switches[] = {GEOM,           DISP,          STRESS,        PURE_GRAD,
                                    SMOOTH_GRAD,    DESIGN_UPDATE, DESIGN_VARIABLE, FILTER_FUNCTION,
                                    OPT_DESIGN,     DOMAIN_DECOMP, SUPPORT_FORCE, NODAL_DIRECTOR_REF,
                                    NODAL_DIRECTOR_ACT};
    int switches_on = 0;
    for (int s : counted_switches)
        if (is_On(s)) ++switches_on;
    const char* op = "OutputNastran::OutputNastran";
    const bool whole_master = switches_on > 0 && !is_On(APPEND);
    const std::string master_file = get_Master_File_Name();

    if (whole_master) {
        empty_File(master_file, op);
        append_To_File(master_file, "$\n$  NASTRAN DATA FILE CREATED BY OLVEX \n$\nBEGIN BULK\n$\n", op);
    }
    // These two entries open the way for mesh data: write_Node_Geometry and write_Element_Topology
    // return early for a data type that is not in data_type_files. The mesh files are emptied even
    // with APPEND on, unlike the master.
    if (is_On(GEOM)) {
        data_type_files[OutputDataType::MESH_NODES] = get_Node_File_Name();
        data_type_files[OutputDataType::MESH_ELEMENTS] = get_Element_File_Name();
        empty_File(get_Node_File_Name(), op);
        empty_File(get_Element_File_Name(), op);
        // The first mesh starts with no recorded cards, so it agrees with whatever the first flush
        // brings and takes it.
        meshes.push_back(MeshFiles{get_Node_File_Name(), get_Element_File_Name(), {}, {}});
        // The master holds references rather than cards. It can therefore be finished here, while
        // the cards are appended to the included files by later flushes.
        append_To_File(master_file, "$\n$ Elements:\nINCLUDE " + get_Element_File_Name() + "\n$\n$ Nodes:\nINCLUDE " +
                                        get_Node_File_Name() + "\n", op);
    }

    struct SwitchWarning {
        int switch_value;
        const char* message;
    };
    const SwitchWarning warnings[] = {
        {DISP, "OutputNastran::OutputNastran: displacement output not implemented yet!"},
        {STRESS, "OutputNastran::OutputNastran: stress output not implemented yet!"},
        {PURE_GRAD, "OutputNastran::OutputNastran: gradient output not implemented yet!"},
        {SMOOTH_GRAD, "OutputNastran::OutputNastran: gradient output not implemented yet!"},
        {SUPPORT_FORCE, "OutputNastran::OutputNastran: Support_Force output not implemented yet!"},
        {NODAL_DIRECTOR_REF, "OutputNastran::OutputNastran: Nodal_Director_Ref output not implemented yet!"},
        {NODAL_DIRECTOR_ACT, "OutputNastran::OutputNastran: Nodal_Director_Act output not implemented yet!"},
        {DESIGN_VARIABLE, "OutputNastran::OutputNastran: des_var output not implemented yet!"},
        {FILTER_FUNCTION, "OutputNastran::OutputNastran: filter function output not implemented yet!"},
        {VARIABLE_BOUND, "OutputNastran::OutputNastran: output of var_bounds not implemented yet!"},
        {DOMAIN_DECOMP, "OutputNastran::OutputNastran: domain decomp output not implemented yet!"}};
    // A switch without an implementation draws a warning and construction goes on.
    for (const SwitchWarning& w : warnings)
        if (is_On(w.switch_value)) rWarning("%s", w.message);

    // Has to come last, since ENDDATA closes the bulk data and whatever follows it is not read as
    // part of the deck.
    if (whole_master) append_To_File(master_file, "$\nENDDATA\n", op);
}

OutputNastran::~OutputNastran() {}

// ---------------------------------------------------------------------------
// Files

void OutputNastran::empty_File(const std::string& file_name, const char* operation) const {
    checked_file::empty_File(file_name, operation);
}

void OutputNastran::append_To_File(const std::string& file_name, const std::string& text,
                                   const char* operation) const {
    checked_file::append_Text(file_name, text, operation);
}

// ---------------------------------------------------------------------------
// Fields and cards

bool OutputNastran::compute_Gap_To_8_Digits(int value, int& gap) {
    // A negative value returns before gap is set, so callers may use gap only after a true result.
    if (value < 0) {
        rWarning("OutputNastran::compute_Gap_To_8_Digits: negative numbers not expected!");
        return false;
    }
    gap = 7;
    // limit is the smallest number with too many digits for the current gap. 12345 fails against
    // 10, 100, 1000 and 10000 and stops at 100000 with gap 3; 0 stops at once with gap 7. The last
    // test is 100000000 with gap 0, so 99999999 is the largest value that fits.
    for (int limit = 10; gap >= 0; limit *= 10, --gap) {
        if (value < limit) return true;
        if (gap == 0) break;
    }
    return false;
}

namespace {

// Significant digits of a fixed-point text: the digits from the first that
// is not zero on.
int significant_Digits(const char* text) {
    // Leading zeros on either side of the point are skipped, but trailing zeros count: "0.00123"
    // has 3, "12.5000" has 6 and "0.00000" has 0.
    int count = 0;
    bool started = false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') continue;
        started = started || *c != '0';
        if (started) ++count;
    }
    return count;
}

// The small-field exponent form of a non-zero finite value in at most 8
// characters with the most mantissa digits ("1.2345+6", "-1.234-6"), and
// its number of significant digits; 0 when none fits.
int exponent_Form(double value, std::string& text) {
    // Tries the longest mantissa first, so the first candidate that fits is the most precise.
    // 1234500 gives "1.2345+6" with 4 decimals, exactly 8 characters; the minus sign of -1234500
    // costs one decimal, and a two- or three-digit exponent costs one or two more.
    for (int decimals = 4; decimals >= 0; --decimals) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.*e", decimals, std::fabs(value));
        const char* e = std::strchr(buffer, 'e');
        if (e == nullptr) return 0;
        // atoi turns "+06" into 6, which drops the padding zero that would waste a column.
        const int exponent = std::atoi(e + 1);
        std::string mantissa(buffer, static_cast<std::size_t>(e - buffer));
        // With no decimals snprintf writes no point, and a bulk-data field without one would not
        // be read as a real number.
        if (mantissa.find('.') == std::string::npos) mantissa += '.';
        // The exponent carries no "E", so its sign is what separates it from the mantissa and must
        // be written for positive exponents too.
        std::string candidate = (value < 0.0 ? "-" : "") + mantissa + (exponent < 0 ? "-" : "+") +
                                std::to_string(exponent < 0 ? -exponent : exponent);
        if (candidate.size() <= 8) {
            text = candidate;
            // One digit before the point plus the decimals, which is what format_Real_Field
            // compares with the fixed-point form.
            return decimals + 1;
        }
    }
    return 0;
}

}  // namespace

// Builds a fixed-point and an exponent form and keeps the one with more significant digits.
// 0.00012345 is "0.00012" in fixed point (2 digits) but "1.2345-4" with an exponent (5 digits), so
// the exponent form wins. 12.5 keeps 6 digits as "12.5000" against 5, so it stays fixed.
bool OutputNastran::format_Real_Field(double value, std::string& field) {
    // Infinities and NaN have no field text; the false result makes append_Grid_Line drop the
    // whole card.
    if (!std::isfinite(value)) return false;
    const double magnitude = std::fabs(value);
    std::string fixed;
    int fixed_digits = -1;  // -1: the fixed-point form does not fit
    // Above this bound, rounding to no decimals could give "1000000.", one character too many for
    // the seven columns left beside the sign. 999999.5 therefore goes to the exponent form.
    if (magnitude <= 999999.0) {
        char digits[32];
        int length = 0;
        // Any magnitude up to 999999 fits with no decimals ("999999.").
        for (int decimals = 5; decimals >= 0; --decimals) {
            // The size passed is one less than the buffer, which keeps room for the point added by
            // hand when decimals is 0. The length is checked after rounding: 99.99999 becomes
            // "100.0000" at 4 decimals, still 8 long, and settles at "100.000".
            length = std::snprintf(digits, sizeof(digits) - 1, "%.*f", decimals, magnitude);
            if (decimals == 0) {
                digits[length++] = '.';
                digits[length] = '\0';
            }
            if (length <= 7) break;
        }
        // A value that rounds to zero is written as zero, never as "-0.00000".
        const bool rounds_to_zero = std::strspn(digits, "0.") == static_cast<std::size_t>(length);
        // The sign has the first column to itself and the digits the other seven, so -12.5 becomes
        // "-12.5000" and 12.5 the same digits after a blank.
        fixed.assign(1, value < 0.0 && !rounds_to_zero ? '-' : ' ');
        fixed.append(static_cast<std::size_t>(7 - length), ' ');
        fixed += digits;
        fixed_digits = significant_Digits(digits);
    }
    std::string exponent;
    // Zero has no exponent form. Its fixed text also counts 0 digits, and the >= below then
    // selects that text. A tiny non-zero value such as 1e-7 also has 0 fixed digits but 5 with an
    // exponent, so it is not flattened to zero.
    const int exponent_digits = value == 0.0 ? 0 : exponent_Form(value, exponent);
    if (fixed_digits >= 0 && fixed_digits >= exponent_digits) {
        field = fixed;
        return true;
    }
    if (exponent_digits == 0) return false;
    field.assign(8 - exponent.size(), ' ');
    field += exponent;
    return true;
}

// Names are padded to 8 characters because they fill the first field of the card, and append_Card
// adds no separator. The blank name of type 0 and the empty name of an unknown type are both
// rejected by write_Element_Topology.
void OutputNastran::specify_Element_Type(int discretization_type, std::string& card) {
    switch (discretization_type) {
        case 0: card = "        "; return;
        // A line element is a pin-jointed bar (the truss): the rod card, which
        // needs no orientation.
        case 1: card = "CROD    "; return;
        case 3: card = "CTRIA3  "; return;
        case 4: card = "CTRIA6  "; return;
        // The 4-node card that bulk-data readers take as a quadrilateral.
        case 6: card = "CQUAD4  "; return;
        case 10: case 11: case 12: card = "CHEXA   "; return;
        case 13:
            rWarning("OutputNastran::specify_Element_Type: NASTRAN does not support hexahedrons");
            rWarning("with more than 20 nodes!");
            card = "CHEXA   ";
            return;
        case 14: card = "CPENTA  "; return;
        case 15: case 16: case 17: card = "CTETRA  "; return;
        default: break;
    }
    rWarning("OutputNastran::specify_Element_Type");
    rWarning("Discretization type not known!");
    card = "";
}

// Expects a name and fields that are each 8 characters wide, since columns alone separate them. A
// 20-node hexahedron has 22 fields (element, part and nodes) and takes three lines of 8, 8 and 6.
void OutputNastran::append_Card(std::string& text, const std::string& name, const std::vector<std::string>& fields) {
    text += name;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // The continuation mark fills the first field of the new line. Testing k before the field
        // is added avoids a dangling continuation line when the count is an exact multiple of 8.
        if (k > 0 && k % FIELDS_PER_LINE == 0) text += "\n+       ";
        text += fields[k];
    }
    text += "\n";
}

// Serves both coordinates and nodal results, which are laid out alike: ID, blank CP field, then
// the values. The text is extended only at the end, so a refused value leaves the caller's string
// unchanged.
bool OutputNastran::append_Grid_Line(std::string& text, int node_id, const std::vector<double>& values,
                                     const char* operation) {
    std::vector<std::string> fields(2);
    if (!integer_Field(node_id, fields[0])) {
        rWarning("%s: node ID exceeds limit for", operation);
        rWarning("%s", NOT_GENERATED_NODE);
        return false;
    }
    fields[1].assign(8, ' ');  // empty CP field
    for (double v : values) {
        std::string field;
        if (!format_Real_Field(v, field)) {
            rWarning("%s: value exceeds limit for", operation);
            rWarning("%s", NOT_GENERATED_NODE);
            return false;
        }
        fields.push_back(field);
    }
    append_Card(text, "GRID    ", fields);
    return true;
}

// ---------------------------------------------------------------------------
// Buffering

void OutputNastran::write_interface(Interface*, int, int, std::string, std::string) {
    OLVEX_FAIL_LINES("Error in OutputNastran::write_interface:",
                     "Function OutputNastran::write_interface() is not defined yet!");
}

void OutputNastran::write_Node_Geometry(int node_id, std::vector<double> coords, int label, int data_type) {
    auto file = data_type_files.find(data_type);
    if (file == data_type_files.end()) {
        rDebug("OutputNastran %d: node data type %d is not written by this writer.", ID, data_type);
        return;
    }
    const BlockKey key = label + data_type * MILLION + MILLION;
    std::string line;
    // Formatting comes before the block is opened, so a refused node leaves no header behind and
    // does not raise max_Node_Id.
    if (!append_Grid_Line(line, node_id, coords, "OutputNastran::write_Node_Geometry")) return;
    if (!headers.count(key)) {
        headers[key] = "$\n$  BEGIN GRID DATA \n$\n";
        footers[key] = "";
        mesh_types[key] = data_type;
    }
    // The ID is kept beside the text because the flush compares and filters mesh cards by ID,
    // unlike result lines, which are simply joined into a body.
    mesh_cards[key].push_back(MeshCard{node_id, line});
    if (node_id > max_Node_Id) max_Node_Id = node_id;
}

void OutputNastran::write_Node_Output(int, int, double, int, std::string, std::string) {
    rWarning("OutputNastran: no output of scalar nodal data available.");
}

void OutputNastran::write_Node_Output(int step, int node_id, std::vector<double> values, int data_type,
                                      std::string result_name, std::string) {
    // Keys have the same form as those of the nodes and share the headers map with them; the data
    // type keeps the two apart.
    const BlockKey key = step + data_type * MILLION + MILLION;
    std::string line;
    if (!append_Grid_Line(line, node_id, values, "OutputNastran::write_Node_Output")) return;
    // The first call for a step and data type fixes the file and the header. Later calls with the
    // same key only add lines, even under another result name.
    if (!block_files.count(key)) {
        block_files[key] = get_Result_File_Name(result_name, step);
        // One comment line names the problem and the step of each block, so
        // that the blocks of problems sharing the writer stay apart.
        headers[key] = "$ " + (result_source.empty() ? std::string() : result_source + ": ") + result_name +
                       ", step " + std::to_string(step) + "\n";
        footers[key] = "";
        if (data_type == OutputDataType::DOF_RESULTS) displacement_files.push_back(block_files[key]);
    }
    bodies[key] += line;
    if (node_id > max_Node_Id) max_Node_Id = node_id;
}

void OutputNastran::write_Element_Topology(int element_id, std::vector<int> node_ids, std::string, int part_id,
                                           int discretization_type, int data_type) {
    auto file = data_type_files.find(data_type);
    if (file == data_type_files.end()) {
        rDebug("OutputNastran %d: element data type %d is not written by this writer.", ID, data_type);
        return;
    }
    std::vector<std::string> fields(2);
    // Holds the name of the first number that does not fit and stays null while all is well; the
    // node loop stops as soon as it is set.
    const char* failed = nullptr;
    if (!integer_Field(element_id, fields[0]))
        failed = "element ID";
    else if (!integer_Field(part_id, fields[1]))
        failed = "part ID";
    // A pentahedron is stored as a hexahedron with its third and sixth node
    // repeated; the card takes its six distinct nodes.
    if (discretization_type == 14 && node_ids.size() == 8)
        node_ids = {node_ids[0], node_ids[1], node_ids[2], node_ids[4], node_ids[5], node_ids[6]};
    for (std::size_t k = 0; !failed && k < node_ids.size(); ++k) {
        std::string field;
        if (!integer_Field(node_ids[k], field))
            failed = "node ID";
        else
            fields.push_back(field);
    }
    if (failed) {
        rWarning("OutputNastran::write_Element_Topology: %s exceeds limit for", failed);
        rWarning("%s", NOT_GENERATED_ELEMENT);
        return;
    }

    std::string card;
    specify_Element_Type(discretization_type, card);
    // No card without a name (8 blanks would continue the previous card), and
    // no 27-node hexahedron, which no card holds.
    if (card.empty() || card[0] == ' ' || discretization_type == 13) {
        rWarning("OutputNastran::write_Element_Topology: discretization type %d not supported by",
                 discretization_type);
        rWarning("%s", NOT_GENERATED_ELEMENT);
        return;
    }

    // One block per part and element type, sorted by part and then by type. Part 3 with type 6
    // adds 3000 + 7 to the base of its data type. Part IDs must stay below 1000 to remain within
    // that type's million.
    const BlockKey key = data_type * MILLION + part_id * 1000LL + discretization_type + 1000001LL;
    if (!headers.count(key)) {
        headers[key] = "$\n$ " + card + " elements of property id " + std::to_string(part_id) + "\n";
        footers[key] = "";
        mesh_types[key] = data_type;
    }
    std::string text;
    append_Card(text, card, fields);
    mesh_cards[key].push_back(MeshCard{element_id, text});
    // Reached only by elements that were buffered, so refused elements do not raise the maximum.
    if (element_id > max_Element_Id) max_Element_Id = element_id;
}

void OutputNastran::write_GP_Data(int, int, std::vector<std::vector<double> >, int,
                                  boost::numeric::ublas::matrix<double>, std::vector<int>, std::string, int, int) {
    OLVEX_FAIL_LINES("Error in OutputNastran::write_GP_Data:",
                     "Function OutputNastran::write_GP_Data() is not defined yet!");
}

// ---------------------------------------------------------------------------
// Writing

void OutputNastran::prepare_Output_Files() {}

// An ID the mesh does not have yet is no conflict, so a mesh may grow from flush to flush. Only
// the same ID with another card text rules the mesh out.
bool OutputNastran::agrees_With(const MeshFiles& mesh) const {
    for (const auto& block : mesh_cards) {
        // Nodes and elements are numbered independently, so node 1 and element 1 must be looked up
        // in separate maps.
        const std::map<int, std::string>& written =
            mesh_types.at(block.first) == OutputDataType::MESH_NODES ? mesh.grids : mesh.cards;
        for (const MeshCard& card : block.second) {
            auto it = written.find(card.id);
            if (it != written.end() && it->second != card.text) return false;
        }
    }
    return true;
}

// Makes a complete set for a further mesh: with k = 2 the names end in "_mesh2.nodes.nas",
// "_mesh2.elements.nas" and "_mesh2.master.nas". The master gets its end line at once, since cards
// go only to the two included files. All three are emptied regardless of APPEND.
OutputNastran::MeshFiles OutputNastran::new_Mesh_Files(int k) {
    const char* op = "OutputNastran::write_Output_Files";
    const std::string base = path_prefix + stem + "_mesh" + std::to_string(k);
    MeshFiles mesh{base + ".nodes.nas", base + ".elements.nas", {}, {}};
    const std::string master = base + ".master.nas";
    empty_File(master, op);
    empty_File(mesh.nodes, op);
    empty_File(mesh.elements, op);
    append_To_File(master,
                   "$\n$  NASTRAN DATA FILE CREATED BY OLVEX \n$\nBEGIN BULK\n$\n$\n$ Elements:\nINCLUDE " +
                       mesh.elements + "\n$\n$ Nodes:\nINCLUDE " + mesh.nodes + "\n$\nENDDATA\n",
                   op);
    return mesh;
}

void OutputNastran::write_Mesh_Blocks() {
    if (mesh_cards.empty() || meshes.empty()) return;
    // Takes the first mesh without a conflict. If mesh A is followed by a conflicting B and then
    // by A again, the third flush finds A's files and has nothing to add.
    std::size_t m = 0;
    while (m < meshes.size() && !agrees_With(meshes[m])) ++m;
    if (m == meshes.size()) {
        // The index is raised by one for the name: the constructor's mesh has index 0 and no
        // number, so the first extra one, at index 1, is "_mesh2".
        meshes.push_back(new_Mesh_Files(static_cast<int>(m) + 1));
        rInfo("OutputNastran: PC-OUT %d: the mesh written now has cards of the IDs of a mesh written before with "
              "other content; it goes to %s%s_mesh%d.master.nas and its files.",
              ID, path_prefix.c_str(), stem.c_str(), static_cast<int>(m) + 1);
    }
    // The reference is taken after the push_back above, which may move the vector's elements and
    // would leave an earlier reference dangling.
    MeshFiles& mesh = meshes[m];
    for (const auto& block : mesh_cards) {
        const bool nodes = mesh_types[block.first] == OutputDataType::MESH_NODES;
        std::map<int, std::string>& written = nodes ? mesh.grids : mesh.cards;
        std::string body;
        // emplace records a card and reports whether its ID was new, so a card already in the file
        // is not written twice. When none is new, the block's header is left out as well.
        for (const MeshCard& card : block.second)
            if (written.emplace(card.id, card.text).second) body += card.text;
        if (!body.empty())
            append_To_File(nodes ? mesh.nodes : mesh.elements, headers[block.first] + body + footers[block.first],
                           "OutputNastran::write_Output_Files");
    }
    mesh_cards.clear();
    mesh_types.clear();
}

// The mesh blocks have to go first because they read their headers and footers from the maps that
// are cleared below.
void OutputNastran::write_Output_Files() {
    prepare_Output_Files();
    write_Mesh_Blocks();
    for (const auto& body : bodies) {
        const BlockKey key = body.first;
        const std::string& file = block_files[key];
        // A result file holds this run's results: emptied as the run first
        // writes it (with APPEND = 1 the run's blocks follow what is there).
        if (!started_files[file]) {
            // This record is not cleared with the block maps, so a later flush to the same file
            // appends instead of wiping the earlier results.
            started_files[file] = true;
            if (!is_On(APPEND)) empty_File(file, "OutputNastran::write_Output_Files");
        }
        append_To_File(file, headers[key] + body.second + footers[key], "OutputNastran::write_Output_Files");
    }
    // An entry in headers or block_files marks a block as open. If headers outlived the flush, the
    // next mesh block with the same key would skip its set-up and have no entry in mesh_types,
    // which agrees_With needs.
    headers.clear();
    bodies.clear();
    footers.clear();
    block_files.clear();
    tell_Written_Results();
}

// The constructor's "displacement output not implemented yet!" and the
// "Output type not known!" of each data type the writer has no switch for
// stay as they are; once the displacements are written, one line says what
// was written and which types the writer does not take (the analyses ask
// for those after the displacements, so the line comes before their
// warnings).
void OutputNastran::tell_Written_Results() {
    // results_told limits the message to one per writer, at the first flush that wrote
    // displacements.
    if (!results_told && !displacement_files.empty()) {
        results_told = true;
        std::string files;
        for (const std::string& file : displacement_files) files += (files.empty() ? "" : ", ") + file;
        rWarning("OutputNastran: PC-OUT %d wrote the displacements as GRID lines (%s); the Nastran writer does not "
                 "take support forces, nodal directors or temperature fields, and each of them asked for draws "
                 "\"Output type not known!\".",
                 ID, files.c_str());
    }
    // Cleared on every flush, also once the message is out, so the list does not grow with the
    // number of steps.
    displacement_files.clear();
}

// Answers from the switches alone: nodes and elements share GEOM, and a type without a case draws
// a warning and counts as not wanted.
bool OutputNastran::output_Necessary(int data_type) {
    switch (data_type) {
        case OutputDataType::MESH_NODES:
        case OutputDataType::MESH_ELEMENTS: return is_On(GEOM);
        case OutputDataType::DOF_RESULTS: return is_On(DISP);
        case OutputDataType::GP_STRESSES: return is_On(STRESS);
        case OutputDataType::PURE_GRADIENT: return is_On(PURE_GRAD);
        case OutputDataType::SMOOTH_GRADIENT: return is_On(SMOOTH_GRAD);
        case OutputDataType::DESIGN_VARIABLES: return is_On(DESIGN_VARIABLE);
        case OutputDataType::FILTER_FUNCTIONS: return is_On(FILTER_FUNCTION);
        case OutputDataType::DESIGN_UPDATES: return is_On(DESIGN_UPDATE);
        case OutputDataType::VARIABLE_BOUNDS: return is_On(VARIABLE_BOUND);
        case OutputDataType::OPTIMIZED_DESIGN: return is_On(OPT_DESIGN);
        case OutputDataType::DOMAIN_DECOMPOSITION: return is_On(DOMAIN_DECOMP);
        default: break;
    }
    rWarning("OutputNastran::output_Necessary: Output type not known!");
    return false;
}

void OutputNastran::print_Output_Block(std::string& text) { echo_Output_Block(text, "NASTRAN"); }
