#pragma once
// Reading what jack_midi_dump -a printed: one line per event, the frame (of
// the cycles the dump itself ran, counted from its start), a colon, the bytes
// in hexadecimal, then its reading of them.

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace sonavine::testing {

struct DumpedEvent {
  int64_t frame = 0;
  std::vector<uint8_t> bytes;
};

namespace dump_detail {
inline int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace dump_detail

// "  FRAME: xx xx xx reading..." -> the frame and the bytes: a byte is a
// space and two lowercase hex digits followed by a space or the end. False
// for any other line.
inline bool parseJackMidiDumpLine(std::string_view line, DumpedEvent& e) {
  using dump_detail::hexDigit;
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const size_t digits = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  if (i == digits || i >= line.size() || line[i] != ':' || i - digits > 18) return false;
  e.frame = std::stoll(std::string(line.substr(digits, i - digits)));
  e.bytes.clear();
  ++i;
  while (i + 2 < line.size() && line[i] == ' ' && hexDigit(line[i + 1]) >= 0 && hexDigit(line[i + 2]) >= 0 &&
         (i + 3 == line.size() || line[i + 3] == ' ')) {
    e.bytes.push_back(static_cast<uint8_t>(hexDigit(line[i + 1]) * 16 + hexDigit(line[i + 2])));
    i += 3;
  }
  return !e.bytes.empty();
}

inline std::vector<DumpedEvent> parseJackMidiDump(const std::string& text) {
  std::vector<DumpedEvent> out;
  std::istringstream lines(text);
  std::string line;
  DumpedEvent e;
  while (std::getline(lines, line))
    if (parseJackMidiDumpLine(line, e)) out.push_back(e);
  return out;
}

}  // namespace sonavine::testing
