#pragma once
// Recording of a composition play into per-channel SMF track buffers, and
// the writing of the format-1 MIDI file. One instance, owned by the
// application; the MIDI output layer hands it every channel message, the
// play loop refreshes its deltas on every pass. It reads the model's tempo
// and time base, and writes the file through the safe save.

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/midi_device.h"
#include "engine/record_buffer.h"

namespace sonavine {

class CompositionModel;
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
  void markRecorded(int channel);
  // A channel message as the output hands it over: recorded at the
  // channel's delta, which is then cleared.
  void recordChannelMessage(uint8_t statusBase, int channel, const uint8_t* data, int length);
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
  bool grow(int channel);
  bool writeInPlace(uint32_t delta, uint8_t statusBase, int channel, const uint8_t* data, int length);
  void noteSounding(uint8_t statusBase, int channel, const uint8_t* data, int length);
  void closeSoundingNotes();

  CompositionModel& model_;
  Shell& shell_;
  // Notes switched on in the recording and not yet off, so a recording that
  // stops at the size limit still ends every note it began.
  std::array<std::bitset<128>, kMidiChannels> sounding_;
  // What each buffer may hold before it next grows, in steps of a kilobyte
  // past its length: the size limit counts these, not the memory reserved.
  std::array<uint32_t, kMidiChannels> granted_{};
  bool limitReached_ = false;
  bool cutShort_ = false;
  bool closing_ = false;
};

}  // namespace sonavine
