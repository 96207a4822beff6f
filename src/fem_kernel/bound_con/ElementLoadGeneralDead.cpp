#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"

#include "fem_kernel/elements/ElementBasis.h"

ElementLoadGeneralDead::ElementLoadGeneralDead(int id, LoadCurveBasis* curve,
                                           const std::vector<ElementBasis*>& element_list,
                                           const std::vector<double>& dir, double load_magnitude)
    : ElementLoadGeneralDirected(id, curve, element_list, dir, load_magnitude,
                                 "ElementLoadGeneralDead::ElementLoadGeneralDead") {}

void ElementLoadGeneralDead::activate_Yourself(double factor) {
    activation_factor = factor;
    for (ElementBasis* element : elements) element->add_Load_Dead(this);
}

void ElementLoadGeneralDead::deactivate_Yourself() {
    for (ElementBasis* element : elements) element->remove_Load_Dead(this);
}

void ElementLoadGeneralDead::calc_And_Ass_Your_Load(GlobalVectorBasis& load_vector) {
    for (ElementBasis* element : elements) element->calc_And_Ass_Load_Dead(this, load_vector);
}
