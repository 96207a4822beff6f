/*
 * Sends a load's assembly down the linear or nonlinear path, with the pressure surface chosen for
 * that one call.
 */
#include "fem_kernel/bound_con/ElementLoadBasis.h"

ElementLoadBasis::ElementLoadBasis(int id, LoadCurveBasis* curve)
    : time(0.0), ID(id), activation_factor(0.0), load_curve(curve) {}

ElementLoadBasis::~ElementLoadBasis() {}

void ElementLoadBasis::calc_And_Ass_Your_Load_On_Surface(GlobalVectorBasis& load_vector, bool on_reference_surface,
                                                         bool nonlinear) {
    const bool before = reference_surface;
    reference_surface = on_reference_surface;
    if (nonlinear)
        calc_And_Ass_Nonlinear_Load(load_vector);
    else
        calc_And_Ass_Your_Load(load_vector);
    // Putting back the previous value, not a fixed one, keeps an outer choice intact when calls
    // nest.
    reference_surface = before;
}
