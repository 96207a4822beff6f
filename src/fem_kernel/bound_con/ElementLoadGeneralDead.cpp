/*
 * Applies a dead load by passing itself to its elements: activation checks densities and enters
 * the load into their lists, assembly lets each element add its own vector, and deactivation takes
 * the load out again.
 */
#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"

#include "control/Part.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "output/LogSinks.h"

#include <string>

ElementLoadGeneralDead::ElementLoadGeneralDead(int id, LoadCurveBasis* curve,
                                           const std::vector<ElementBasis*>& element_list,
                                           const std::vector<double>& dir, double load_magnitude)
    : ElementLoadGeneralDirected(id, curve, element_list, dir, load_magnitude,
                                 "ElementLoadGeneralDead::ElementLoadGeneralDead") {}

void ElementLoadGeneralDead::activate_Yourself(double factor) {
    // The load is the weight of the elements' mass: a negative density would
    // turn it against its direction.
    if (const ElementBasis* element = element_With_Invalid_Density(elements)) {
        std::string context = olvex_log::format("element %d", element->get_ID());
        // An element may have no part; the message then names the element and the load only.
        if (const Part* part = element->get_Part()) context += olvex_log::format(" of Part %d", part->get_ID());
        context += olvex_log::format(", dead load LD-ELEM %d", ID);
        OLVEX_FAIL_LINES("Error in ElementLoadGeneralDead::activate_Yourself:",
                         invalid_Density_Line(*element, context, "a dead load needs"));
    }
    activation_factor = factor;
    for (ElementBasis* element : elements)
        if (acts_On(element)) element->add_Load_Dead(this);
}

void ElementLoadGeneralDead::deactivate_Yourself() {
    // No filter here: it may have been replaced since activation, and a filtered loop could leave
    // the load in some lists.
    for (ElementBasis* element : elements) element->remove_Load_Dead(this);
}

void ElementLoadGeneralDead::calc_And_Ass_Your_Load(GlobalVectorBasis& load_vector) {
    for (ElementBasis* element : elements)
        if (acts_On(element)) element->calc_And_Ass_Load_Dead(this, load_vector);
}
