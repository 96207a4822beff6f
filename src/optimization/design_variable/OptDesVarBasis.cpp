#include "optimization/design_variable/OptDesVarBasis.h"

#include "control/Domain.h"
#include "optimization/variable_bound/OptVarBoundBasis.h"
#include "output/LogSinks.h"

#include <algorithm>

namespace Opt {

int OptDesVarBasis::next_running_number = 0;

OptDesVarBasis::OptDesVarBasis(const std::vector<OptVarBoundBasis*>& bounds, int category, bool boundvar)
    : bounds(bounds),
      category(category),
      boundvar(boundvar),
      input_tag(-1),
      running_number(next_running_number++),
      disturbed(false),
      disturbance(0.0),
      bound_active(false),
      problem_index(0),
      pure_gradient(0.0),
      smooth_gradient(0.0),
      design_update(0.0),
      search_window{0, 0} {}

OptDesVarBasis::OptDesVarBasis(int category) : OptDesVarBasis(std::vector<OptVarBoundBasis*>(), category, false) {}

void OptDesVarBasis::apply_Scaled_Design_Update(double) {}

void OptDesVarBasis::set_Design_Update(double value) { design_update = value; }

void OptDesVarBasis::add_Design_Update(double value) { design_update += value; }

void OptDesVarBasis::reduce_Design_Update(double amount) {
    if (design_update > 0.0)
        design_update -= amount;
    else
        design_update += amount;
}

void OptDesVarBasis::invert_Design_Update() { design_update = -design_update; }

double OptDesVarBasis::get_Design_Update() { return design_update; }

Vector OptDesVarBasis::get_Position() {
    rError("Error in OptDesVarBasis:get_Position:");
    rError("Function not defined for this design variable");
    return make_Vector(0.0, 0.0, 0.0);
}

bool OptDesVarBasis::get_Direction(Vector& direction) {
    rWarning("Error in OptDesVarBasis:get_Direction:");
    rWarning("Function not defined for this design variable");
    direction = make_Vector(0.0, 0.0, 0.0);
    return false;
}

void OptDesVarBasis::get_initial_value(Vector&) {}

void OptDesVarBasis::print_Design_Update(OutputBasis*, int, const std::string&, const std::string&) {
    rWarning("Error in OptDesVarBasis:print_Design_Update:");
    rWarning("Function not (yet) defined for this design variable");
}

void OptDesVarBasis::write_Restart_Data() {
    rWarning("Error in OptDesVarBasis::write_Restart_Data:");
    rWarning("Function not (yet) defined for this design variable");
}

Vector OptDesVarBasis::get_Design_Update_Vec() { return make_Vector(0.0, 0.0, 0.0); }

int OptDesVarBasis::get_Node_ID() { return 0; }

void OptDesVarBasis::get_Pure_Gradient_Vec(Vector&, bool&) {}

void OptDesVarBasis::get_Smooth_Gradient_Vec(Vector&, bool&) {}

void OptDesVarBasis::get_Current_Direction(Vector&, bool& valid) { valid = false; }

int OptDesVarBasis::enforce_Bounds() {
    int acted = 0;
    for (OptVarBoundBasis* bound : bounds) {
        bound_active = bound->enforce_Bound(this) >= 1;
        if (bound_active) ++acted;
    }
    return acted;
}

OptDesVarBasis::NodeIndex OptDesVarBasis::index_By_Node(const std::vector<OptDesVarBasis*>& all) {
    NodeIndex index;
    for (size_t position = 0; position < all.size(); ++position) index[all[position]->get_Node_ID()].push_back(position);
    return index;
}

namespace {

std::vector<ElementBasis*> elements_In(std::vector<ElementBasis*> elements, const Domain* domain) {
    if (!domain) return elements;
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [domain](const ElementBasis* e) { return !domain->holds_Element(e); }),
                   elements.end());
    return elements;
}

}  // namespace

std::vector<ElementBasis*> OptDesVarBasis::get_Influenced_Elements_In(const Domain* domain) {
    return elements_In(get_Influenced_Elements(), domain);
}

std::vector<ElementBasis*> OptDesVarBasis::get_Step_Elements_In(const Domain* domain) {
    return elements_In(get_Step_Elements(), domain);
}

}  // namespace Opt
