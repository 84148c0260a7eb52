#pragma once
// Recording of a composition play into per-channel SMF track buffers, and
// the writing of the format-1 MIDI file. One instance, owned by the
// application; the MIDI output layer hands it every channel message, the
// play loop refreshes its deltas on every pass. It reads the model's tempo
// and time base, and writes the file through the safe save.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/composition_model.h"
#include "engine/midi_device.h"
#include "engine/record_buffer.h"

namespace sonavine {

class Shell;

// The most a recording keeps, all channels together: far beyond any play a
// user means to record (tens of hours of dense notes), and well inside the
// 32-bit lengths of the buffers and of the file's chunks.
inline constexpr uint32_t kMaxRecordingBytes = 1u << 30;

// The contact text event of the tempo track.
inline constexpr const char* kMidiFileContact = "Sonavine for Linux - contact: sonavine@users.example.org";

class Recorder {
 public:
  Recorder(CompositionModel& model, Shell& shell);

  int16_t recording = 0;
  // recordLengths[j] is recordBuffers[j].size().
  std::array<RecordBuffer, kMidiChannels> recordBuffers;
  std::array<bool, kMidiChannels> bufferExists{};
  std::array<uint32_t, kMidiChannels> recordLengths{};
  std::array<int32_t, kMidiChannels> lastRecordTime{};
  int32_t recordNow = 0;
  std::array<int32_t, kMidiChannels> recordDelta{};

  // Clears the recording clock (the engine's hundredths) with everything else.
  void beginRecording(int32_t& hundredths);
  void releaseRecording();
  // Writes the recording through the safe save. Beeps when the file cannot be
  // created, says "Disk or file error " when it cannot be written; either way
  // any previous file stays as it was. Returns whether the file was written.
  bool writeMidiFile(const std::string& path);

  uint32_t deltaTicks(int channel) const;
  void markRecorded(int channel) {
    assert(channel >= 0 && channel < kMidiChannels && "channel");
    if (static_cast<unsigned>(channel) >= kMidiChannels) return;
    if (recordDelta[channel] != 0) {
      lastRecordTime[channel] = recordNow;
      recordDelta[channel] = 0;
    }
  }
  // A channel message as the output hands it over: recorded at the
  // channel's delta, which is then cleared. Every note of a play passes
  // here: the common event (a delta of one byte, room in the buffer) is
  // written inline, with no call; everything else goes out of line.
  void recordChannelMessage(uint8_t statusBase, int channel, const uint8_t* data, int length) {
    assert(channel >= 0 && channel < kMidiChannels && "channel");
    if (static_cast<unsigned>(channel) >= kMidiChannels) return;
    const uint32_t n = 2 + (length > 0) + (length > 1);
    uint8_t ticks = 0;
    uint8_t* out = roomInPlace(channel, n, ticks);
    if (!out) return recordChannelMessageOutOfLine(statusBase, channel, data, length);
    commitInPlace(channel, n);
    if (recording) noteSounding(statusBase, channel, data, length);
    out[0] = ticks;
    out[1] = static_cast<uint8_t>(statusBase + channel);
    if (length > 0) out[2] = data[0];
    if (length > 1) out[3] = data[1];
  }
  // A note off then a note on on one channel (data bytes 0..127), as a
  // track's unit changes its note, recorded as the two channel messages
  // would be: both written at once when there is room for both.
  void recordNoteChange(int channel, uint8_t offNote, uint8_t onNote, uint8_t velocity) {
    assert(channel >= 0 && channel < kMidiChannels && "channel");
    if (static_cast<unsigned>(channel) >= kMidiChannels) return;
    uint8_t ticks = 0;
    uint8_t* out = roomInPlace(channel, 8, ticks);
    if (!out) return recordNoteChangeApart(channel, offNote, onNote, velocity);
    commitInPlace(channel, 8);
    if (recording) {
      sounding_[channel][offNote] = false;
      sounding_[channel][onNote] = velocity != 0;
    }
    out[0] = ticks;
    out[1] = static_cast<uint8_t>(0x80 + channel);
    out[2] = offNote;
    out[3] = 0;
    out[4] = 0;  // the note on's delta
    out[5] = static_cast<uint8_t>(0x90 + channel);
    out[6] = onNote;
    out[7] = velocity;
  }
  void recordEvent(uint32_t delta, uint8_t statusBase, int channel, const uint8_t* data, int length);
  void recordVarLen(uint32_t value, int channel);
  // False when the byte could not be stored (the buffer could not grow).
  bool recordByte(int channel, uint8_t byte);
  void reportRecordingError();
  // Whether the recording since beginRecording was cut short by a memory
  // error (the size limit included); the user has been told.
  bool cutShort() const { return cutShort_; }

  // Every pass of the play loop while recording: recordNow and the deltas.
  void updateDeltas(int32_t hundredths);

  // Lets a test make the growth of a buffer fail.
  std::function<bool()> allocationFails;
  // Lets a test reach the size limit with a small recording.
  uint32_t maxRecordingBytes = kMaxRecordingBytes;

 private:
  // The longest channel event: a delta of four bytes, status, two data bytes.
  static constexpr uint32_t kMaxEventBytes = 4 + 1 + 2;

  // Hundredths to the file's ticks. 64-bit: the 32-bit product wraps for
  // gaps of a few minutes. Only a time base left unnormalised by a cut load
  // can pass 32 bits: held at the top.
  uint32_t ticksOf(int64_t delta) const {
    const int64_t ticks = model_.timeBase != 0 ? delta * model_.timeBase * model_.tempo / 6000 : delta * 10;
    return static_cast<uint32_t>(std::clamp<int64_t>(ticks, 0, UINT32_MAX));
  }
  // ticksOf for the in-place writes, through a memo of the last delta: the
  // deltas of a play are mostly the same few hundredths. Keyed on the tempo
  // and time base too, which a recording does not hold still.
  uint32_t memoTicksOf(int32_t delta) {
    const uint16_t tempo = model_.tempo;
    const int16_t timeBase = model_.timeBase;
    if (delta != ticksMemo_.delta || tempo != ticksMemo_.tempo || timeBase != ticksMemo_.timeBase)
      ticksMemo_ = {delta, tempo, timeBase, ticksOf(delta)};
    return ticksMemo_.ticks;
  }
  // Where an event of `bytes` bytes with a delta of one byte, `ticks`, goes
  // with no growth, or null. Byte by byte the buffer would not grow for it
  // either, so the size limit cuts the recording where it always did.
  uint8_t* roomInPlace(int channel, uint32_t bytes, uint8_t& ticks) {
    const uint32_t t = memoTicksOf(recordDelta[channel]);
    if (t >= 0x80 || !bufferExists[channel] || granted_[channel] <= recordLengths[channel] + bytes) return nullptr;
    ticks = static_cast<uint8_t>(t);
    return recordBuffers[channel].contiguous(bytes);
  }
  // Counts the n bytes to be written at roomInPlace and clears the channel's
  // delta. The callers count before they write: after a store through a byte
  // pointer the compiler would load every field again.
  void commitInPlace(int channel, uint32_t n) {
    recordBuffers[channel].commit(n);
    recordLengths[channel] += n;
    markRecorded(channel);
  }
  void recordChannelMessageOutOfLine(uint8_t statusBase, int channel, const uint8_t* data, int length);
  void recordNoteChangeApart(int channel, uint8_t offNote, uint8_t onNote, uint8_t velocity);
  bool grow(int channel);
  bool writeInPlace(uint32_t delta, uint8_t statusBase, int channel, const uint8_t* data, int length);
  void noteSounding(uint8_t statusBase, int channel, const uint8_t* data, int length) {
    if (length < 2 || (statusBase != 0x90 && statusBase != 0x80)) return;
    sounding_[channel][data[0] & 0x7F] = statusBase == 0x90 && data[1] != 0;
  }
  void closeSoundingNotes();

  CompositionModel& model_;
  Shell& shell_;
  // Notes switched on in the recording and not yet off, so a recording that
  // stops at the size limit still ends every note it began.
  // Bytes, not bits: every note of a play sets one.
  std::array<std::array<bool, 128>, kMidiChannels> sounding_{};
  // What each buffer may hold before it next grows, in steps of a kilobyte
  // past its length: the size limit counts these, not the memory reserved.
  std::array<uint32_t, kMidiChannels> granted_{};
  struct TicksMemo {
    int32_t delta = 0;
    uint16_t tempo = 0;
    int16_t timeBase = 0;
    uint32_t ticks = 0;  // no delta is no ticks, whatever the tempo
  };
  TicksMemo ticksMemo_;
  bool limitReached_ = false;
  bool cutShort_ = false;
  bool closing_ = false;
};

}  // namespace sonavine
