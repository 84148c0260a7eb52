#pragma once
// Reading a typed number the way every form of the program does.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sonavine {

// Reads the first maxChars characters of text as a decimal number: leading
// blanks skipped, one optional sign, then digits up to the first non-digit.
// No digits give 0. Values too large for 64 bits saturate, so a long run of
// digits still compares as "too big".
int64_t readDecimal(std::string_view text, size_t maxChars);

}  // namespace sonavine
