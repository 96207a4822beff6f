/*
 * Applies a pressure by handing itself to each element in its domain, which enters it into a list
 * or adds its load vector; during assembly the element can ask the load which surface to use.
 */
#include "fem_kernel/bound_con/ElementLoadGeneralPres.h"

#include "fem_kernel/elements/ElementBasis.h"

ElementLoadGeneralPres::ElementLoadGeneralPres(int id, LoadCurveBasis* curve,
                                           const std::vector<ElementBasis*>& element_list,
                                           const std::vector<double>& dir, double load_magnitude)
    : ElementLoadGeneralDirected(id, curve, element_list, dir, load_magnitude,
                                 "ElementLoadGeneralPres::ElementLoadGeneralPres") {}

void ElementLoadGeneralPres::activate_Yourself(double factor) {
    activation_factor = factor;
    for (ElementBasis* element : elements)
        if (acts_On(element)) element->add_Load_Pres(this);
}

void ElementLoadGeneralPres::deactivate_Yourself() {
    // Runs over all elements, since the domain filter may differ from the one used at activation.
    for (ElementBasis* element : elements) element->remove_Load_Pres(this);
}

void ElementLoadGeneralPres::calc_And_Ass_Your_Load(GlobalVectorBasis& load_vector) {
    for (ElementBasis* element : elements)
        if (acts_On(element)) element->calc_And_Ass_Load_Pres(this, load_vector);
}
