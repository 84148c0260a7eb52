#pragma once
// The program's one MIDI output: discovery, switching between the internal
// synthesiser and the MIDI port, the sending operations and the volume.
// One instance, owned by the application; it owns the open device and uses
// the model's settings, the recorder and the device list by reference.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "engine/midi_device.h"
#include "engine/recorder.h"
#include "engine/shell.h"

namespace sonavine {

class CompositionModel;
class Shell;

// Whether a message also goes to the recording, when one is running.
enum class Recorded { Yes, No };

class MidiOutput {
 public:
  MidiOutput(CompositionModel& model, Shell& shell, OutputList& outputs, Recorder* recorder);

  bool midiPortPresent = false;
  bool synthPresent = false;
  uint16_t midiPortId = 0;
  uint16_t synthId = 0;
  bool volumeAvailable = false;

  // Every send names the moment its message is meant for (kNow from dialogs
  // and set-up, the tick's moment from the play loop).
  void noteOn(MidiMoment at, int channel, int note, int velocity);
  void noteOff(MidiMoment at, int channel, int note);
  // noteOff then noteOn, as a play's unit changes its note: with no device,
  // the recording takes both in one go. Inline: the offline render makes
  // this call for nearly every unit.
  void noteChange(MidiMoment at, int channel, int offNote, int onNote, int velocity) {
    // In range already, as a play's notes are: nothing to clamp.
    const bool plain =
        static_cast<unsigned>(channel) < 16 && static_cast<unsigned>(offNote | onNote | velocity) < 0x80;
    // With nothing to send to, the recorder takes both as channelMessage
    // would hand them over.
    if (plain && !device_ && recorder_ && recorder_->recording)
      return recorder_->recordNoteChange(channel, uint8_t(offNote), uint8_t(onNote), uint8_t(velocity));
    noteOffThenOn(at, channel, offNote, onNote, velocity);
  }
  void controlChange(MidiMoment at, int controller, int channel, int value, Recorded recorded = Recorded::Yes);
  void programChange(MidiMoment at, int channel, int program);
  void startMessage(MidiMoment at);
  void stopMessage(MidiMoment at);
  void clockMessage(MidiMoment at);
  // The stored controller values over the reset channels; a stop sends them
  // Recorded::No, as they are not part of the performance.
  void sendControllerDefaults(MidiMoment at, Recorded recorded);

  void findOutputs();
  void selectInternalOutput();
  void selectMidiPort();
  // Start-up: opens the output remembered in outputChoice, when a device is
  // present. The caller sends the controller defaults afterwards.
  void openRememberedOutput();
  void refreshVolume();
  void setVolume();
  // Closes the open device, if any. Any pause the hardware needs between a
  // close and the next open is the device list's business.
  void closeOutput();
  // The program's end: every note the open device still sounds is switched
  // off and the controller defaults go out (not recorded), so nothing hangs
  // on a synthesiser or an instrument; then the device closes.
  void closeOutputSilenced();
  bool isOpen() const { return device_ != nullptr; }
  // The open device, or null: a clock that follows a transport tells a
  // device that places by frames where the play lands.
  MidiDevice* device() const { return device_.get(); }
  // True once a send found the open device gone for good; nothing is sent to
  // it any more. The play loop ends on it.
  bool outputLost() const { return lost_ && device_; }
  // "The MIDI port is not available !" and the lost device closed, once per
  // loss; nothing while the output is fine.
  void reportLostOutput();
  // A device was lost since the last one opened (reported or not).
  bool wasLost() const { return lost_; }

  // Wiring to the windows and the configuration file; each may stay empty.
  std::function<void(bool internalChecked, bool portChecked)> checkMenu;
  std::function<void(int position)> setVolumeScroll;
  std::function<void(int16_t outputChoice)> saveOutputChoice;

 private:
  void channelMessage(MidiMoment at, uint8_t statusBase, int channel, int data1, int data2, int dataBytes,
                      Recorded recorded);
  // Hands one whole message to the open device, if any.
  void sendMessage(std::span<const uint8_t> bytes, MidiMoment at);
  // Out of line, so the common note change saves no registers.
  [[gnu::noinline]] void noteOffThenOn(MidiMoment at, int channel, int offNote, int onNote, int velocity);
  // One side of a switch: the device, the choice it makes, what its failure says.
  struct SwitchChoice {
    bool& present;
    uint16_t id;
    int16_t choice;
    const char* failure;
    MessageIcon icon;
  };
  bool openDevice(bool present, uint16_t id);
  void switchTo(const SwitchChoice& wanted, const SwitchChoice& fallback);
  void finishSwitch();
  void countNote(std::span<const uint8_t> bytes);

  CompositionModel& model_;
  Shell& shell_;
  OutputList& outputs_;
  Recorder* recorder_;
  std::unique_ptr<MidiDevice> device_;
  bool lost_ = false;
  // Note ons the open device took and no note off has answered yet.
  std::array<std::array<uint8_t, 128>, 16> sounding_{};
};

}  // namespace sonavine
