#ifndef OLVEX_OUTPUT_REALTEXT_H
#define OLVEX_OUTPUT_REALTEXT_H

// The written form of a real number in the system's text files, the input
// file and the restart files alike: an optional "+" or "-", digits with an
// optional "." and fraction (a digit before or after the point), then an
// optional exponent: "e" or "E", an optional sign and digits. Nothing else
// is a real: no hexadecimal form, no "nan" or "inf", no blank inside.
namespace real_text {

// Where the real form that starts at `first` ends, scanning no further than
// `last`.
struct Scan {
    const char* mantissa_end;      // after the sign, the digits, the point and the fraction
    bool has_mantissa;             // a digit before or after the point
    bool exponent_without_digits;  // an "e" or "E" (and sign) with no digit after it
    const char* end;               // one past the real; meaningful only when it is one
};
Scan scan(const char* first, const char* last);

// The value of the real [first, last) (a text of the form above), correctly
// rounded; false when a double cannot hold it (a value too small reads as 0
// or the nearest subnormal, one too large is none).
bool value_Of(const char* first, const char* last, double& value);

// Whether [first, last) is, as a whole, one real of that form whose value a
// double holds (see value_Of), which then goes to `value`.
bool read_Whole(const char* first, const char* last, double& value);

}  // namespace real_text

#endif
