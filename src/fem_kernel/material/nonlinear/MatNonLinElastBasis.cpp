/*
 * Passes the id on to MatNonLinBasis and adds no behaviour.
 */
#include "fem_kernel/material/nonlinear/MatNonLinElastBasis.h"

MatNonLinElastBasis::MatNonLinElastBasis(int id) : MatNonLinBasis(id) {}

MatNonLinElastBasis::~MatNonLinElastBasis() {}
