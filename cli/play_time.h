#pragma once
// The play start as the tool's --from option writes it.

#include <cstdint>
#include <string>

namespace sonavine {

// "H:M:S:T" into tenths; false when it is not a time (minutes and seconds
// 0..59, tenths 0..9, hours 0..127).
bool parsePlayTime(const std::string& text, int32_t& tenths);

}  // namespace sonavine
