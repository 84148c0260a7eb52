#pragma once
// The name rule for files whose name the user types without a path (scale and
// MIDI files): the caller appends the extension.

#include <string>

namespace sonavine {

// name is in code page 1252, as the name prompt gives it: one byte, one
// character. Upper case (a-z only); an empty name becomes "NO_NAME"; every
// other byte than 0-9 and A-Z becomes "_", so the result is as long as name.
std::string normaliseFileName(const std::string& name);

}  // namespace sonavine
