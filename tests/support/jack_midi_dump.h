#pragma once
// Reading what jack_midi_dump -a printed: one line per event, the frame (of
// the cycles the dump itself ran, counted from its start), a colon, the bytes
// in hexadecimal, then its reading of them.

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace sonavine::testing {

struct DumpedEvent {
  int64_t frame = 0;
  std::vector<uint8_t> bytes;
};

inline std::vector<DumpedEvent> parseJackMidiDump(const std::string& text) {
  std::vector<DumpedEvent> out;
  std::istringstream lines(text);
  std::string line;
  const std::regex form(R"(^\s*(\d+):((?: [0-9a-f]{2})+)(?: .*)?$)");
  std::smatch m;
  while (std::getline(lines, line)) {
    if (!std::regex_match(line, m, form)) continue;
    DumpedEvent e;
    e.frame = std::stoll(m[1]);
    std::istringstream hex(m[2]);
    for (std::string b; hex >> b;) e.bytes.push_back(static_cast<uint8_t>(std::stoi(b, nullptr, 16)));
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace sonavine::testing
