#pragma once
// The name rule for files whose name the user types without a path (scale and
// MIDI files): the caller appends the extension.

#include <string>

namespace sonavine {

// Upper case; an empty name becomes "NO_NAME"; every character other than
// 0-9 and A-Z becomes "_" (a multi-byte UTF-8 character counts as one).
std::string normaliseFileName(const std::string& name);

}  // namespace sonavine
