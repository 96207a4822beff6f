/*
 * Passes the id on to MaterialBasis and adds no behaviour.
 */
#include "fem_kernel/material/linear_elastic/MatLinElastBasis.h"

MatLinElastBasis::MatLinElastBasis(int id) : MaterialBasis(id) {}

MatLinElastBasis::~MatLinElastBasis() {}
