/*
 * Turns a name into capitals, digits and underscores byte by byte, so a two-byte UTF-8 letter
 * becomes two underscores.
 */
#include "engine/file_names.h"

namespace sonavine {

std::string normaliseFileName(const std::string& name) {
  if (name.empty()) return "NO_NAME";
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += c;
    } else {
      out += '_';
    }
  }
  return out;
}

}  // namespace sonavine
