#pragma once
// A loop as the program stores it, and its notes filter. Both are plain value
// types; their stored forms (2209 and 128 bytes) come from the codecs below.

#include <array>
#include <cstdint>
#include <span>

namespace sonavine {

inline constexpr int kLoopRecordSize = 2209;
inline constexpr int kNotesFilterSize = 128;
inline constexpr int kMaxTokens = 32;
inline constexpr int kMaxValues = 1000;

enum ValueKind : int16_t { kNotes = 0, kControl = 1 };
// A Notes value is a MIDI note; a Control value is held on 0..32767 and
// sent as its high byte.
inline constexpr int kHighestNote = 127;
inline constexpr int kHighestControlValue = 32767;

struct LoopRecord {
  char name[10] = {};
  char formulaText[77] = {};
  int16_t channel = 0;
  int16_t valueKind = kNotes;
  int16_t program = 0;
  int16_t controller = 0;
  int16_t lastToken = -1;
  int16_t tokens[kMaxTokens] = {};
  double yFrom = 0, yTo = 0, zFrom = 0, zTo = 0;
  int16_t units = 0;
  int16_t lowValue = 0;
  int16_t highValue = 0;
  int16_t randomSpace = 0;
  int16_t symmetrical = 0;
  int16_t unitTimeStart = 0;
  int16_t unitTimeEnd = 0;
  int16_t randomTime = 0;
  int16_t values[kMaxValues] = {};

  bool operator==(const LoopRecord&) const = default;
};

struct NotesFilter {
  uint8_t allowed[kNotesFilterSize] = {};

  static NotesFilter allAllowed();
  bool operator==(const NotesFilter&) const = default;
};

// The top of a loop's value range: note numbers, or the controller scale.
inline constexpr int16_t kNotesMaxValue = 127;
inline constexpr int16_t kControlMaxValue = 32767;
inline int16_t maxValueOf(int16_t valueKind) { return valueKind == kNotes ? kNotesMaxValue : kControlMaxValue; }

// lowValue and highValue as the loop editor leaves them: each within
// 0..maxValue, ordered, and never equal (the higher one moves up by one when
// it can, else the lower one down).
void orderValueRange(int16_t& lowValue, int16_t& highValue, int16_t maxValue);

using LoopBytes = std::array<uint8_t, kLoopRecordSize>;
using FilterBytes = std::array<uint8_t, kNotesFilterSize>;

LoopBytes encodeLoop(const LoopRecord& loop);
LoopRecord decodeLoop(std::span<const uint8_t, kLoopRecordSize> bytes);
FilterBytes encodeFilter(const NotesFilter& filter);
NotesFilter decodeFilter(std::span<const uint8_t, kNotesFilterSize> bytes);

}  // namespace sonavine
