#include "fem_kernel/bound_con/ElementLoadBasis.h"

ElementLoadBasis::ElementLoadBasis(int id, LoadCurveBasis* curve)
    : time(0.0), ID(id), activation_factor(0.0), load_curve(curve) {}

ElementLoadBasis::~ElementLoadBasis() {}
