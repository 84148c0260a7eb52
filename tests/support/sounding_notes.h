#pragma once
// Notes an output was left sounding: for every channel and note, the note ons
// that no note off (or note on of velocity 0) answered. Empty when every note
// was switched off. A release with no note on before it (one that left before
// a listener was connected) releases nothing.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace sonavine::testing {

inline std::map<std::pair<int, int>, int> soundingNotes(const std::vector<std::vector<uint8_t>>& messages) {
  std::map<std::pair<int, int>, int> on;
  for (const std::vector<uint8_t>& m : messages) {
    const int kind = m[0] & 0xF0;
    if ((kind != 0x90 && kind != 0x80) || m.size() < 3) continue;
    int& count = on[{m[0] & 0x0F, m[1]}];
    if (kind == 0x90 && m[2] > 0)
      ++count;
    else if (count > 0)
      --count;
  }
  std::erase_if(on, [](const auto& entry) { return entry.second == 0; });
  return on;
}

}  // namespace sonavine::testing
