#pragma once
// Reading and writing typed numbers the way every form of the program does,
// whatever locale Qt has set for the C library.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sonavine {

// Reads the first maxChars characters of text as a decimal number: leading
// blanks skipped, one optional sign, then digits up to the first non-digit.
// No digits give 0. Values too large for 64 bits saturate, so a long run of
// digits still compares as "too big".
int64_t readDecimal(std::string_view text, size_t maxChars);

// Reads text as a real number in the plain decimal form only: leading blanks,
// one optional sign, digits with at most one point, then an optional
// exponent ("e" or "E", a sign, digits). Reading stops at the first character
// that does not fit; no digits give 0. "inf", "nan" and hexadecimal forms are
// not numbers here. A value beyond the double range becomes the largest
// double of its sign, one too small for it becomes 0.
double readReal(std::string_view text);

// The value with five significant digits in the C library's "%g" form
// ("0", "100", "6.28", "1e-05", "1.2346e+08"), with a point for the decimal
// separator.
std::string writeReal5(double value);

}  // namespace sonavine
