#include "math/NURBS_Toolbox/NurbsWriterTools.h"

#include "output/LogSinks.h"

#include <cstdio>

namespace nurbs_writer {

std::string file_Name(const std::string& stem, const char* extension) {
    return stem.substr(0, 1023) + extension;
}

std::string fmt(double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%.6f", value);
    return buffer;
}

NurbsVector sampling_Parameters(double first, double last, int n) {
    if (n < 0) n = 0;
    NurbsVector values(n + 1);
    const double h = n > 0 ? (last - first) / n : 0.0;
    double value = first;
    values(0) = first;
    for (int i = 1; i <= n; ++i) {
        value += h;
        // Rounding of the sum may step a few units past the end knot.
        values(i) = value > last ? last : value;
    }
    return values;
}

const char* hyphen_Line() { return "%--------------------------------------------------"; }

}  // namespace nurbs_writer
