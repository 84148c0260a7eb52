/*
 * Turns loops and notes filters into fixed-size stored bytes and back, and orders a loop's value
 * range. The loop's fields are written and read in one fixed sequence with no tags between them,
 * so a change to one side must be made on the other.
 */
#include "engine/loop_record.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/byte_codec.h"

namespace sonavine {

NotesFilter NotesFilter::allAllowed() {
  NotesFilter f;
  std::memset(f.allowed, 1, sizeof f.allowed);
  return f;
}

// Clamping comes first, so two values beyond the same end meet there and are then parted. With
// maxValue 127, 60 and 60 become 60 and 61, while 130 and 127 become 126 and 127. maxValue must be
// at least 1, or lowValue drops to -1.
void orderValueRange(int16_t& lowValue, int16_t& highValue, int16_t maxValue) {
  lowValue = std::clamp<int16_t>(lowValue, 0, maxValue);
  highValue = std::clamp<int16_t>(highValue, 0, maxValue);
  if (highValue < lowValue) std::swap(lowValue, highValue);
  if (highValue == lowValue) {
    if (highValue < maxValue)
      ++highValue;
    else
      --lowValue;
  }
}

// The sizes add up to kLoopRecordSize: 87 bytes of text, 10 of settings, 64 of tokens, 32 of
// doubles, 16 of settings and 2000 of values make 2209.
LoopBytes encodeLoop(const LoopRecord& loop) {
  LoopBytes out{};
  ByteWriter w(out);
  w.bytes(loop.name, sizeof loop.name);
  w.bytes(loop.formulaText, sizeof loop.formulaText);
  w.i16(loop.channel);
  w.i16(loop.valueKind);
  w.i16(loop.program);
  w.i16(loop.controller);
  w.i16(loop.lastToken);
  for (int16_t t : loop.tokens) w.i16(t);
  w.f64(loop.yFrom);
  w.f64(loop.yTo);
  w.f64(loop.zFrom);
  w.f64(loop.zTo);
  w.i16(loop.units);
  w.i16(loop.lowValue);
  w.i16(loop.highValue);
  w.i16(loop.randomSpace);
  w.i16(loop.symmetrical);
  w.i16(loop.unitTimeStart);
  w.i16(loop.unitTimeEnd);
  w.i16(loop.randomTime);
  for (int16_t v : loop.values) w.i16(v);
  return out;
}

// Fields come back as stored, with no range check, so code that indexes by units must clamp it
// first.
LoopRecord decodeLoop(std::span<const uint8_t, kLoopRecordSize> bytes) {
  LoopRecord loop;
  ByteReader r(bytes);
  r.bytes(loop.name, sizeof loop.name);
  r.bytes(loop.formulaText, sizeof loop.formulaText);
  loop.channel = r.i16();
  loop.valueKind = r.i16();
  loop.program = r.i16();
  loop.controller = r.i16();
  loop.lastToken = r.i16();
  for (int16_t& t : loop.tokens) t = r.i16();
  loop.yFrom = r.f64();
  loop.yTo = r.f64();
  loop.zFrom = r.f64();
  loop.zTo = r.f64();
  loop.units = r.i16();
  loop.lowValue = r.i16();
  loop.highValue = r.i16();
  loop.randomSpace = r.i16();
  loop.symmetrical = r.i16();
  loop.unitTimeStart = r.i16();
  loop.unitTimeEnd = r.i16();
  loop.randomTime = r.i16();
  for (int16_t& v : loop.values) v = r.i16();
  return loop;
}

FilterBytes encodeFilter(const NotesFilter& filter) {
  FilterBytes out{};
  std::memcpy(out.data(), filter.allowed, kNotesFilterSize);
  return out;
}

NotesFilter decodeFilter(std::span<const uint8_t, kNotesFilterSize> bytes) {
  NotesFilter f;
  std::memcpy(f.allowed, bytes.data(), kNotesFilterSize);
  return f;
}

}  // namespace sonavine
