#include "engine/file_names.h"

namespace sonavine {
namespace {

bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string normaliseFileName(const std::string& name) {
  if (name.empty()) return "NO_NAME";
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      out += '_';
      if (c >= 0xC0)
        while (i + 1 < name.size() && isContinuationByte(static_cast<unsigned char>(name[i + 1]))) ++i;
    }
  }
  return out;
}

}  // namespace sonavine
