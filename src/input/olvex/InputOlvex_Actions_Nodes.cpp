// Semantic action of the node records: InputOlvex::set_Node.

#include "control/GlobalObjectManager.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"
#include "output/LogSinks.h"

#include <string>
#include <vector>

namespace {

struct DofKeyword {
    const char* name;
    int type;
    std::string key;          // "DOF_<name>"
    std::string disp_key;     // "DOF_<name>_DISP"
    std::string upd_ref_key;  // "DOF_<name>_UPD_REF"
    DofKeyword(const char* n, int t)
        : name(n), type(t), key(std::string("DOF_") + n), disp_key(key + "_DISP"), upd_ref_key(key + "_UPD_REF") {}
};
// In the order the node record's DOFs are checked.
const DofKeyword kNodeDofs[9] = {{"DISP_X", DISP_X},
                                 {"DISP_Y", DISP_Y},
                                 {"DISP_Z", DISP_Z},
                                 {"ROT_X", ROT_X},
                                 {"ROT_Y", ROT_Y},
                                 {"ROT_Z", ROT_Z},
                                 {"DIR_DIFF_SHELL8_X", DIR_DIFF_SHELL8_X},
                                 {"DIR_DIFF_SHELL8_Y", DIR_DIFF_SHELL8_Y},
                                 {"DIR_DIFF_SHELL8_Z", DIR_DIFF_SHELL8_Z}};
const std::string kId = "ID", kX = "X", kY = "Y", kZ = "Z", kThick = "THICK";

Node::Vector to_Vector(const std::vector<double>& values) {
    Node::Vector v(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) v(i) = values[i];
    return v;
}

}  // namespace

void InputOlvex::set_Node::operator()(const char*, const char*) const {
    IntTable& ints = *int_table;
    DoubleTable& doubles = *double_table;
    StringTable& strings = *string_table;
    DoubleVectorTable& lists = *double_vector_table;

    std::vector<std::string> errors;

    // The node's ID as the messages write it: the last ID given, or "?" when
    // the record gave none.
    const int id = ints.value(kId);
    const int id_count = ints.count(kId);
    const std::string id_text = id_count > 0 ? std::to_string(id) : std::string("?");
    if (id_count != 1) errors.push_back("Error while reading node ID!");
    // The result files number nodes from 1: a lower ID cannot be written.
    if (id_count == 1 && id < 1)
        errors.push_back("Node ID " + id_text + " is not valid: IDs start at 1 (node block ND-COOR)");

    double coords[3] = {0.0, 0.0, 0.0};
    const std::string* const axes[3] = {&kX, &kY, &kZ};
    for (int i = 0; i < 3; ++i) {
        KeywordEntry<double>& axis = doubles[*axes[i]];
        if (axis.count == 1) {
            coords[i] = axis.value;
            const std::string fault =
                model_input::magnitude_Fault(*axes[i] + " coordinate of node " + id_text, coords[i], false);
            if (!fault.empty()) errors.push_back(fault);
        } else
            errors.push_back("Error while reading " + *axes[i] + " coord of node " + id_text + "!");
    }

    std::map<int, Node::Vector> node_vectors;
    const int thick_count = doubles.count(kThick);
    if (thick_count == 1)
        node_vectors[NODAL_THICKNESS] = Node::Vector(1, doubles.value(kThick));
    else if (thick_count > 1)
        errors.push_back("Multiple thicknesses at node " + id_text + " not valid!");

    struct VectorKeyword {
        std::string key;
        int node_vector;
        const char* multiple_message;
    };
    static const VectorKeyword vector_keywords[3] = {
        {"GEOM_UPD", GEOM_UPD, "Definition of multiple geometry updates not possible!"},
        {"INIT_COORD", INIT_COORD, "Definition of multiple initial coordinates not possible!"},
        {"PROJ_VEC", PROJ_VEC, "Definition of multiple projection vectors not possible!"}};
    for (const VectorKeyword& keyword : vector_keywords) {
        const int count = lists.count(keyword.key);
        if (count == 1)
            node_vectors[keyword.node_vector] = to_Vector(lists.value(keyword.key));
        else if (count > 1)
            errors.push_back(keyword.multiple_message);
    }

    // DOFs declared by the record, with their stored results. Rotations are
    // only restored: the node takes them when the model gives it rotations
    // (a rigid body's master node), so that a restart file reads back and a
    // node without rotations does not get a DOF nothing holds.
    std::map<int, std::map<int, double>> dof_results;
    std::map<int, std::map<int, double>> restored_results;
    for (const DofKeyword& dof : kNodeDofs) {
        const int count = strings.count(dof.key);
        if (count == 1) {
            std::map<int, double> results;
            const int disp_count = doubles.count(dof.disp_key);
            if (disp_count == 1)
                results[DISP] = doubles.value(dof.disp_key);
            else if (disp_count > 1)
                errors.push_back(std::string("Parameter 'DISP'  of dof '") + dof.name + "' of node " + id_text +
                                 " not valid!");
            const int upd_count = doubles.count(dof.upd_ref_key);
            if (upd_count == 1)
                results[UPD_REF] = doubles.value(dof.upd_ref_key);
            else if (upd_count > 1)
                errors.push_back(std::string("Parameter 'UPD_REF' of dof '") + dof.name + "' of node " + id_text +
                                 " not valid!");
            if (dof.type == ROT_X || dof.type == ROT_Y || dof.type == ROT_Z)
                restored_results[dof.type] = results;
            else
                dof_results[dof.type] = results;
        } else if (count > 1) {
            errors.push_back(std::string("Multiple definition of ") + dof.name + " at node " + id_text + "!");
        }
    }

    if (!errors.empty()) OLVEX_FAIL_LINES(model_input::fault_Lines("Error in InputOlvex::set_Node:", errors));

    Node* node = nullptr;
    if (node_vectors.empty() && dof_results.empty()) {
        node = new Node(id, coords[0], coords[1], coords[2]);
    } else {
        std::map<int, Dof*> dofs;
        for (const auto& entry : dof_results) dofs[entry.first] = new Dof(entry.first, entry.second);
        node = new Node(id, coords[0], coords[1], coords[2], node_vectors, dofs);
    }
    for (const auto& entry : restored_results) node->set_Restored_Results(entry.first, entry.second);
    InputBasis::get_Registry()->add_Node(node, true);

    reset_Int_Table(ints);
    reset_Double_Table(doubles);
    reset_String_Table(strings);
    reset_Double_Vector_Table(lists);
}
