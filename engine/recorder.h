#pragma once
// Recording of a composition play into per-channel SMF track buffers, and
// the writing of the format-1 MIDI file. One instance, owned by the
// application; the MIDI output layer hands it every channel message.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sonavine {

class CompositionModel;
class Shell;

class Recorder {
 public:
  Recorder(CompositionModel& model, Shell& shell);

  int16_t recording = 0;
  std::array<std::vector<uint8_t>, 16> recordBuffers;
  std::array<bool, 16> bufferExists{};
  std::array<uint32_t, 16> recordLengths{};
  std::array<int32_t, 16> lastRecordTime{};
  int32_t recordNow = 0;
  std::array<int32_t, 16> recordDelta{};

  void beginRecording(int32_t& hundredths);
  void releaseRecording();
  // Writes the recording; beeps and writes nothing when the file cannot be created.
  void writeMidiFile(const std::string& path);

  uint32_t deltaTicks(int channel) const;
  void markRecorded(int channel);
  void recordEvent(uint32_t delta, uint8_t statusBase, int channel, const uint8_t* data, int length);
  void recordVarLen(uint32_t value, int channel);
  void recordByte(int channel, uint8_t byte);
  void reportRecordingError();

  // Every pass of the play loop while recording: recordNow and the deltas.
  void updateDeltas(int32_t hundredths);

 private:
  CompositionModel& model_;
  Shell& shell_;
};

}  // namespace sonavine
