#pragma once
// An output list for tests: devices described by the test, each of which can
// be told to fail opening, to refuse sends, to be lost midway, or to offer a
// volume. Every message that reaches a device is kept in the list's log with
// its moment, so it survives the device being closed. The list owns the log;
// the devices it opens point back at it and must not outlive it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/midi_device.h"

namespace sonavine::testing {

struct RecordedMessage {
  unsigned device = 0;
  std::vector<uint8_t> bytes;
  MidiMoment moment = 0;
};

struct TestDeviceSetup {
  std::string name;
  OutputTechnology technology = OutputTechnology::Other;
  bool failOpen = false;
  bool refuseSends = false;
  bool hasVolume = false;
  uint32_t volume = 0xFFFFFFFF;
  int lostAfter = -1;  // >= 0: the device is gone for good after that many messages
};

class RecordingOutputList : public OutputList {
 public:
  RecordingOutputList() = default;
  explicit RecordingOutputList(std::vector<TestDeviceSetup> setups) : devices(std::move(setups)) {}

  static TestDeviceSetup synth(std::string name = "synth") {
    return {std::move(name), OutputTechnology::Synth, false, false, true, 0xFFFFFFFF};
  }
  static TestDeviceSetup port(std::string name = "port") {
    return {std::move(name), OutputTechnology::MidiPort, false, false, false, 0};
  }

  std::vector<OutputDescription> describe() override {
    std::vector<OutputDescription> out;
    for (const TestDeviceSetup& d : devices) out.push_back({d.name, d.technology});
    return out;
  }

  std::unique_ptr<MidiDevice> open(unsigned id) override {
    opens.push_back(id);
    if (id >= devices.size() || devices[id].failOpen) return nullptr;
    return std::make_unique<Device>(*this, id);
  }

  // Bytes of every message, in the order they arrived.
  std::vector<std::vector<uint8_t>> bytes() const {
    std::vector<std::vector<uint8_t>> out;
    for (const RecordedMessage& m : messages) out.push_back(m.bytes);
    return out;
  }

  std::vector<TestDeviceSetup> devices;
  std::vector<RecordedMessage> messages;
  std::vector<unsigned> opens;   // every open asked for, successful or not
  std::vector<unsigned> closes;  // every device closed
  std::vector<uint32_t> volumesSet;
  int sendsTried = 0;  // every send that reached a device, refused or not

 private:
  class Device : public MidiDevice {
   public:
    Device(RecordingOutputList& list, unsigned id) : list_(list), id_(id) {}
    ~Device() override { list_.closes.push_back(id_); }
    bool send(const uint8_t* bytes, size_t count, MidiMoment moment) override {
      ++list_.sendsTried;
      if (list_.devices[id_].refuseSends || lost()) return false;
      list_.messages.push_back({id_, std::vector<uint8_t>(bytes, bytes + count), moment});
      ++sent_;
      return true;
    }
    bool lost() const override { return list_.devices[id_].lostAfter >= 0 && sent_ >= list_.devices[id_].lostAfter; }
    bool supportsVolume() const override { return list_.devices[id_].hasVolume; }
    uint32_t volume() const override { return list_.devices[id_].volume; }
    void setVolume(uint32_t v) override {
      list_.devices[id_].volume = v;
      list_.volumesSet.push_back(v);
    }

   private:
    RecordingOutputList& list_;
    unsigned id_;
    int sent_ = 0;
  };
};

}  // namespace sonavine::testing
