#include "optimization/design_variable/OptDesVarNodeBasis.h"

#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <boost/numeric/ublas/vector_expression.hpp>

#include <algorithm>
#include <cmath>

namespace ublas = boost::numeric::ublas;

namespace Opt {

OptDesVarNodeBasis::OptDesVarNodeBasis(const std::vector<OptVarBoundBasis*>& bounds, int category, Node* node,
                                       bool boundvar)
    : OptDesVarBasis(bounds, category, boundvar),
      node(node),
      cache_valid(false),
      applied_offset(make_Vector3(0.0, 0.0, 0.0)),
      slaves_moved(false) {
    if (node->get_Coupling_Role() == 0)
        for (Node* slave : node->get_Coupled_Nodes())
            if (slave->is_Surface_Node()) slave_nodes.push_back(slave);
}

void OptDesVarNodeBasis::detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>& all) {
    detect_Neig_Des_Var(all, index_By_Node(all));
}

void OptDesVarNodeBasis::detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>& all, const NodeIndex& index) {
    neighbours.clear();
    // The nodes the elements around the node couple (those that hold it
    // and those that take it as a support node), each once.
    std::vector<int> ids;
    for (const std::vector<ElementBasis*>* list : {&node->get_Neighbour_Elem_List(), &node->get_Supported_Elem_List()})
        for (ElementBasis* element : *list)
            for (size_t a = 0; a < element->get_Nmb_Assembly_Nodes(); ++a)
                ids.push_back(element->get_Assembly_Node(a)->get_ID());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const size_t wanted = ids.size();
    if (wanted == 0) return;
    // The candidates through the index, then in the order the outward search
    // meets them: the search would stop at the wanted count.
    const long r = running_number;
    std::vector<std::pair<long, size_t>> found;  // (order of the search, position)
    found.reserve(3 * wanted);
    for (int id : ids) {
        auto at = index.find(id);
        if (at == index.end()) continue;
        for (size_t position : at->second) {
            if (all[position]->get_Category() != category) continue;
            const long p = static_cast<long>(position);
            found.emplace_back(p == r ? 0 : p < r ? 2 * (r - p) - 1 : 2 * (p - r), position);
        }
    }
    std::sort(found.begin(), found.end());
    if (found.size() > wanted) found.resize(wanted);
    neighbours.reserve(found.size());
    for (const auto& entry : found) neighbours.push_back(all[entry.second]);
}

double OptDesVarNodeBasis::comp_Discretization_Sensi_Weight_Fac() {
    double weight = 0.0;
    for (ElementBasis* element : node->get_Neighbour_Elems(1)) weight += element->comp_Dimension_Disc_Element(node);
    return weight;
}

void OptDesVarNodeBasis::apply_Scaled_Design_Update(double) {}

Vector3 OptDesVarNodeBasis::valid_Direction(const char* message) {
    Vector d;
    bool valid = false;
    get_Current_Direction(d, valid);
    if (!valid) OLVEX_FAIL_LINES("Error in OptDesVarNodeBasis::get_Current_Direction:", message, "Exit!");
    return to_Vector3(d);
}

Vector3 OptDesVarNodeBasis::update_Vector() const {
    Vector u;
    if (!node->get_Node_Vector(GEOM_UPD, u)) return make_Vector3(0.0, 0.0, 0.0);
    return to_Vector3(u);
}

void OptDesVarNodeBasis::set_Design_Update(double value) {
    const Vector3 d = valid_Direction("OptDesVarNodeBasis::add_Design_Update, size of direction not valid!");
    node->set_Node_Vector(GEOM_UPD, to_Vector(value * d));
}

void OptDesVarNodeBasis::add_Design_Update(double value) {
    const Vector3 d = valid_Direction("OptDesVarNodeBasis::add_Design_Update, size of direction not valid!");
    node->add_Node_Vector(GEOM_UPD, to_Vector(value * d));
}

void OptDesVarNodeBasis::reduce_Design_Update(double amount) {
    const Vector3 d = valid_Direction("OptDesVarNodeBasis::reduce_Design_Update, size of direction not valid!");
    const Vector3 u = update_Vector();
    const double sign = ublas::inner_prod(d, u) > 0.0 ? -1.0 : 1.0;
    node->add_Node_Vector(GEOM_UPD, to_Vector(sign * amount * d));
}

void OptDesVarNodeBasis::invert_Design_Update() {
    Vector u;
    node->get_Node_Vector(GEOM_UPD, u);
    node->set_Node_Vector(GEOM_UPD, -u);
}

double OptDesVarNodeBasis::get_Design_Update() {
    Vector u;
    if (!node->get_Node_Vector(GEOM_UPD, u))
        OLVEX_FAIL_LINES("Error in OptDesVarNodeBasis::get_Design_Update:", "OptDesVarNodeBasis::get_Design_Update",
                         "call for design update failed.");
    return ublas::norm_2(u);
}

std::vector<ElementBasis*> OptDesVarNodeBasis::get_Influenced_Elements() {
    if (!cache_valid) {
        std::vector<ElementBasis*> elements = node->get_Neighbour_Elems(2);
        const bool shell8_near = std::any_of(elements.begin(), elements.end(),
                                             [](ElementBasis* e) { return e->get_Element_Type() == 5; });
        if (!shell8_near) elements = node->get_Neighbour_Elems(1);
        // An element that takes the node as a support node changes with it.
        const std::vector<ElementBasis*>& supported = node->get_Supported_Elem_List();
        elements.insert(elements.end(), supported.begin(), supported.end());
        std::sort(elements.begin(), elements.end(),
                  [](ElementBasis* a, ElementBasis* b) { return a->get_ID() < b->get_ID(); });
        elements.erase(std::unique(elements.begin(), elements.end(),
                                   [](ElementBasis* a, ElementBasis* b) { return a->get_ID() == b->get_ID(); }),
                       elements.end());
        influenced_elements = elements;
        cache_valid = true;
    }
    return influenced_elements;
}

Vector OptDesVarNodeBasis::get_Position() { return to_Vector(coords_Of(node)); }

void OptDesVarNodeBasis::get_initial_value(Vector& position) {
    if (!node->get_Node_Vector(INIT_COORD, position))
        OLVEX_FAIL_LINES("Error in OptDesVarNodeBasis::get_initial_value:", "OptDesVarNodeBasis::get_initial_value:",
                         "Call for initial coordinates failed.");
}

void OptDesVarNodeBasis::write_Restart_Data() {}

Vector OptDesVarNodeBasis::get_Design_Update_Vec() { return to_Vector(update_Vector()); }

int OptDesVarNodeBasis::get_Node_ID() { return node->get_ID(); }

void OptDesVarNodeBasis::get_Pure_Gradient_Vec(Vector&, bool&) {}

void OptDesVarNodeBasis::get_Smooth_Gradient_Vec(Vector&, bool&) {}

void OptDesVarNodeBasis::scaled_Direction(double factor, Vector& out, bool& valid) {
    Vector d;
    get_Current_Direction(d, valid);
    out = to_Vector(factor * to_Vector3(d));
}

void OptDesVarNodeBasis::move_Slave_Nodes(const Vector3& offset) {
    for (Node* slave : slave_nodes) {
        const Vector3 x = coords_Of(slave) + offset;
        slave->set_Coords(x(0), x(1), x(2));
    }
}

void OptDesVarNodeBasis::disturb_Along(double amount, const Vector3& d, bool with_slaves) {
    applied_offset = amount * d;
    const Vector3 x = coords_Of(node) + applied_offset;
    node->set_Coords(x(0), x(1), x(2));
    slaves_moved = with_slaves;
    if (with_slaves) move_Slave_Nodes(0.5 * applied_offset);
    disturbance = amount;
    disturbed = true;
}

void OptDesVarNodeBasis::undo_Disturbance() {
    const Vector3 x = coords_Of(node) - applied_offset;
    node->set_Coords(x(0), x(1), x(2));
    if (slaves_moved) move_Slave_Nodes(-0.5 * applied_offset);
    applied_offset = make_Vector3(0.0, 0.0, 0.0);
    slaves_moved = false;
    disturbance = 0.0;
    disturbed = false;
}

void OptDesVarNodeBasis::write_Direction(OutputBasis* writer, int step, double factor, int data_type,
                                         const std::string& result_name, const std::string& label) {
    Vector d;
    bool valid = false;
    get_Current_Direction(d, valid);
    writer->write_Node_Output(step, node->get_ID(), to_Std(factor * to_Vector3(d)), data_type, result_name, label);
}

void OptDesVarNodeBasis::print_Gradient(GlobalVectorBasis& gradient, int gradient_type, OutputBasis* writer,
                                        int step, const std::string& result_name, const std::string& label,
                                        const char* heading) {
    if (gradient_type != OutputDataType::PURE_GRADIENT && gradient_type != OutputDataType::SMOOTH_GRADIENT)
        OLVEX_FAIL_LINES(heading, "Unknown gradient type specified for output!");
    write_Direction(writer, step, gradient.get_Value_At(problem_index), gradient_type, result_name, label);
}

void OptDesVarNodeBasis::print_Direction(OutputBasis* writer, int step, const std::string& result_name,
                                         const std::string& label) {
    write_Direction(writer, step, boundvar ? 0.5 : 1.0, OutputDataType::DESIGN_VARIABLES, result_name, label);
}

}  // namespace Opt
