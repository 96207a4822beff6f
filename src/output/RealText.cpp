#include "output/RealText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace real_text {

Scan scan(const char* first, const char* last) {
    const char* p = first;
    std::ptrdiff_t digits = 0;
    auto skip_Digits = [&p, last, &digits]() {
        while (p < last && *p >= '0' && *p <= '9') ++p, ++digits;
    };
    if (p < last && (*p == '+' || *p == '-')) ++p;
    skip_Digits();
    if (p < last && *p == '.') {
        ++p;
        skip_Digits();
    }
    Scan result{p, digits > 0, false, p};
    if (!result.has_mantissa) return result;
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < last && (*p == '+' || *p == '-')) ++p;
        digits = 0;
        skip_Digits();
        if (digits == 0) result.exponent_without_digits = true;
        else result.end = p;
    }
    return result;
}

bool value_Of(const char* first, const char* last, double& value) {
    const std::string text(first, last);
    errno = 0;
    const double read = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(read) || (errno == ERANGE && std::fabs(read) > 1.0)) return false;
    value = read;
    return true;
}

bool read_Whole(const char* first, const char* last, double& value) {
    const Scan s = scan(first, last);
    return s.has_mantissa && !s.exponent_without_digits && s.end == last && value_Of(first, last, value);
}

}  // namespace real_text
