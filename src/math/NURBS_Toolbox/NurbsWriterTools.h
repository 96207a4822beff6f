#ifndef OLVEX_MATH_NURBS_TOOLBOX_NURBSWRITERTOOLS_H
#define OLVEX_MATH_NURBS_TOOLBOX_NURBSWRITERTOOLS_H

// Helpers shared by the NURBS script and text writers.

#include "math/NURBS_Toolbox/NurbsBasis.h"

#include <string>

namespace nurbs_writer {

// At most the first 1023 characters of the stem, then the extension.
std::string file_Name(const std::string& stem, const char* extension);
// Fixed notation with six digits after the decimal point.
std::string fmt(double value);
// n + 1 sampling parameters from the first knot on, the step
// (last - first) / n added n times; samples never pass the last knot.
NurbsVector sampling_Parameters(double first, double last, int n);
// "%" and 50 hyphens.
const char* hyphen_Line();

}  // namespace nurbs_writer

#endif
