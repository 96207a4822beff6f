/*
 * Applies a snow load through its elements: activation stores the factor and registers the load
 * with those in the domain, and assembly has the same elements add their vectors.
 */
#include "fem_kernel/bound_con/ElementLoadGeneralSnow.h"

#include "fem_kernel/elements/ElementBasis.h"

ElementLoadGeneralSnow::ElementLoadGeneralSnow(int id, LoadCurveBasis* curve,
                                           const std::vector<ElementBasis*>& element_list,
                                           const std::vector<double>& dir, double load_magnitude)
    : ElementLoadGeneralDirected(id, curve, element_list, dir, load_magnitude,
                                 "ElementLoadGeneralSnow::ElementLoadGeneralSnow") {}

void ElementLoadGeneralSnow::activate_Yourself(double factor) {
    // Stored for get_Load_Values, which multiplies by it on every query.
    activation_factor = factor;
    for (ElementBasis* element : elements)
        if (acts_On(element)) element->add_Load_Snow(this);
}

void ElementLoadGeneralSnow::deactivate_Yourself() {
    // Goes through the full list, so that a filter changed since activation leaves no entry
    // behind.
    for (ElementBasis* element : elements) element->remove_Load_Snow(this);
}

void ElementLoadGeneralSnow::calc_And_Ass_Your_Load(GlobalVectorBasis& load_vector) {
    for (ElementBasis* element : elements)
        if (acts_On(element)) element->calc_And_Ass_Load_Snow(this, load_vector);
}
