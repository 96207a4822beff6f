#include "output/OutputBasis.h"

bool OutputBasis::write_geometry(Domain*, int, int) { return false; }
