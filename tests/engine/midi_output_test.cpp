/*
 * Checks the MIDI output from device discovery to the bytes that leave it and the copy that a
 * recorder keeps. Discovery notes which kinds of device are present, the remembered choice opens
 * one, and messages then go to a recording device list. Choice 0 is the internal synthesiser and 1
 * the MIDI port; a failed open falls back to the other. Further tests cover volume, the closing
 * note offs, and recording, which goes on even when no device is open.
 */
#include "engine/midi_output.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/composition_model.h"
#include "engine/recorder.h"
#include "tests/support/recording_output.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

using testing::RecordingOutputList;
using Bytes = std::vector<uint8_t>;

constexpr const char* kSynthGone = "The internal sound card is not available.";

class MidiOutputTest : public ::testing::Test {
 protected:
  // The output gets no recorder here; tests that need one build their own MidiOutput on the same
  // model and device list.
  MidiOutputTest() : model(shell), output(model, shell, outputs, nullptr) {
    model.initComposition();
    // The callbacks write to vectors declared after output. They are set in the constructor body,
    // when all members exist.
    output.checkMenu = [this](bool internal, bool port) { menu.push_back({internal, port}); };
    output.saveOutputChoice = [this](int16_t choice) { saved.push_back(choice); };
    output.setVolumeScroll = [this](int position) { scroll.push_back(position); };
  }

  // Discovers the given devices and opens the remembered output, as start-up does.
  void startWith(std::vector<testing::TestDeviceSetup> devices, int16_t choice) {
    // Discovery has to come before opening, since it sets the presence flags and device ids that
    // opening relies on. The logs are cleared last, so a test sees only what it causes itself. The
    // sent messages are not cleared: a test that calls this in a loop must count from where it
    // began.
    outputs.devices = std::move(devices);
    output.findOutputs();
    model.outputChoice = choice;
    output.openRememberedOutput();
    shell.clear();
    menu.clear();
    saved.clear();
    scroll.clear();
    outputs.opens.clear();
    outputs.closes.clear();
  }

  testing::RecordingShell shell;
  CompositionModel model;
  RecordingOutputList outputs;
  MidiOutput output;
  std::vector<std::pair<bool, bool>> menu;
  std::vector<int16_t> saved;
  std::vector<int> scroll;
};

TEST_F(MidiOutputTest, EveryMessageKindLeavesWithItsBytesAndMoment) {
  startWith({RecordingOutputList::port()}, 1);
  output.noteOn(1000, 3, 60, 100);
  output.noteOff(1000, 3, 60);
  // The controller comes before the channel in this call, and the data byte is the value's high
  // byte: 32767 gives 127, 255 gives 0 and 256 gives 1.
  output.controlChange(2000, 7, 15, 32767);
  output.controlChange(2000, 7, 0, 255);
  output.controlChange(2000, 7, 0, 256);
  output.programChange(2000, 2, 5);
  model.sendProgramChange = 0;
  output.programChange(2000, 2, 6);  // flag off: nothing leaves
  output.startMessage(kNow);
  output.stopMessage(kNow);
  output.clockMessage(kNow);

  const std::vector<Bytes> expected = {
      {0x93, 60, 100}, {0x83, 60, 0}, {0xBF, 7, 127}, {0xB0, 7, 0}, {0xB0, 7, 1},
      {0xC2, 5},       {0xFA},        {0xFC},         {0xF8}};
  EXPECT_EQ(outputs.bytes(), expected);
  // kNow is passed on as moment 0. The suppressed program change leaves no entry, so both lists
  // have nine.
  const std::vector<MidiMoment> moments = {1000, 1000, 2000, 2000, 2000, 2000, 0, 0, 0};
  ASSERT_EQ(outputs.messages.size(), moments.size());
  for (size_t i = 0; i < moments.size(); ++i) EXPECT_EQ(outputs.messages[i].moment, moments[i]) << i;
  EXPECT_EQ(shell.beeps, 0);
}

TEST_F(MidiOutputTest, OnlyChannelsAndDataBytesInRangeLeaveAndAreRecorded) {
  // The recorder is declared before the output that points to it, so it is destroyed after it.
  Recorder recorder(model, shell);
  MidiOutput out(model, shell, outputs, &recorder);
  outputs.devices = {RecordingOutputList::port()};
  out.findOutputs();
  model.outputChoice = 1;
  out.openRememberedOutput();
  struct Case {
    const char* what;
    std::function<void()> send;
    Bytes expected;
  };
  // Values out of range are moved to the nearest limit, not wrapped: channel 100 becomes 15, note
  // 200 becomes 127 and controller 200 becomes 95. A control value of 40000 ends as 127, although
  // as a signed 16-bit number it would turn negative and give 0.
  const Case cases[] = {
      {"note on, channel 100", [&] { out.noteOn(kNow, 100, 60, 127); }, {0x9F, 60, 127}},
      {"note on, everything below", [&] { out.noteOn(kNow, -1, -3, -1); }, {0x90, 0, 0}},
      {"note on, note and velocity above", [&] { out.noteOn(kNow, 2, 200, 255); }, {0x92, 127, 127}},
      {"note off, channel 16", [&] { out.noteOff(kNow, 16, 300); }, {0x8F, 127, 0}},
      {"controller 200", [&] { out.controlChange(kNow, 200, 3, 32767); }, {0xB3, 95, 127}},
      {"control value -1", [&] { out.controlChange(kNow, 7, 3, -1); }, {0xB3, 7, 0}},
      {"control value -32768", [&] { out.controlChange(kNow, 7, 3, -32768); }, {0xB3, 7, 0}},
      {"control value 40000", [&] { out.controlChange(kNow, 7, 3, 40000); }, {0xB3, 7, 127}},
      {"program 128", [&] { out.programChange(kNow, 3, 128); }, {0xC3, 127}},
      {"program -1, channel -9", [&] { out.programChange(kNow, -9, -1); }, {0xC0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t hundredths = 0;
    // Recording starts anew for each case, so the buffer holds this one message with no time
    // before it.
    recorder.beginRecording(hundredths);
    outputs.messages.clear();
    c.send();
    EXPECT_EQ(outputs.bytes(), std::vector<Bytes>{c.expected});
    // The recording is looked up under the channel that was sent, not the one asked for: a note on
    // for channel 100 belongs in buffer 15.
    const int channel = c.expected[0] & 0x0F;
    Bytes recorded = recorder.recordBuffers[channel].bytes();
    Bytes expectedRecord{0x00};  // delta 0
    expectedRecord.insert(expectedRecord.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(recorded, expectedRecord);
  }
  EXPECT_EQ(shell.beeps, 0);
}

TEST_F(MidiOutputTest, ControllerDefaultsGoControllerMajorOverAllChannels) {
  startWith({RecordingOutputList::synth()}, 0);
  // Defaults are kept on the scale of control values, so 100 << 8 leaves as data byte 100.
  // Controller 1 is set after 7 but sent before it, because the order follows the controller
  // number.
  model.controllerDefaults[7] = 100 << 8;
  model.controllerDefaults[1] = 0;
  output.sendControllerDefaults(kNow, Recorded::Yes);

  std::vector<Bytes> expected;
  for (int k = 0; k < 16; ++k) expected.push_back({uint8_t(0xB0 + k), 1, 0});
  for (int k = 0; k < 16; ++k) expected.push_back({uint8_t(0xB0 + k), 7, 100});
  EXPECT_EQ(outputs.bytes(), expected);
}

// The program's end leaves nothing sounding: an off for each note on not yet
// answered (as often as it was struck), then the defaults; a switch of
// device forgets what the old one sounded.
TEST_F(MidiOutputTest, TheEndSwitchesOffWhatStillSoundsThenSendsTheDefaults) {
  struct Case {
    const char* name;
    std::function<void(MidiOutput&)> play;
    std::vector<Bytes> offs;
  };
  // Notes on are counted per channel and note. Struck twice and released once leaves one off to
  // send, and the offs come in channel order, so 0x83 goes before 0x8F.
  const Case cases[] = {
      {"nothing played", [](MidiOutput&) {}, {}},
      {"all answered",
       [](MidiOutput& o) {
         o.noteOn(kNow, 2, 60, 90);
         o.noteOff(kNow, 2, 60);
         o.noteOn(kNow, 4, 61, 90);
         o.noteOn(kNow, 4, 61, 0);  // velocity 0 is an off
       },
       {}},
      {"struck twice, one off, one other left",
       [](MidiOutput& o) {
         o.noteOn(kNow, 3, 60, 90);
         o.noteOn(kNow, 3, 60, 90);
         o.noteOff(kNow, 3, 60);
         o.noteOn(kNow, 15, 127, 1);
         o.noteOff(kNow, 0, 50);  // an off of nothing releases nothing
       },
       {{0x83, 60, 0}, {0x8F, 127, 0}}},
      {"sounded on the device switched away from",
       [](MidiOutput& o) {
         o.noteOn(kNow, 0, 60, 90);
         // The switch clears the count for the synthesiser's note 60, so at the end only note 62,
         // played on the port, gets an off.
         o.selectMidiPort();
         o.noteOn(kNow, 1, 62, 90);
       },
       {{0x81, 62, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startWith({RecordingOutputList::synth(), RecordingOutputList::port()}, 0);
    // A negative default is not sent. With only controller 64 set, each case ends in exactly
    // sixteen default messages, one per channel.
    model.controllerDefaults.fill(-1);
    model.controllerDefaults[64] = 0;
    c.play(output);
    // Messages from earlier cases and from the play itself are still in the list, so only what
    // follows this count is compared.
    const size_t before = outputs.messages.size();
    output.closeOutputSilenced();
    std::vector<Bytes> expected = c.offs;
    for (int k = 0; k < 16; ++k) expected.push_back({uint8_t(0xB0 + k), 64, 0});
    const std::vector<Bytes> all = outputs.bytes();
    EXPECT_EQ(std::vector<Bytes>(all.begin() + long(before), all.end()), expected);
    EXPECT_FALSE(output.isOpen());
    output.closeOutput();
  }
}

TEST_F(MidiOutputTest, WithoutADeviceNothingIsSentAndNothingBeeps) {
  for (auto devices : {std::vector<testing::TestDeviceSetup>{},
                       std::vector<testing::TestDeviceSetup>{{"mapper", OutputTechnology::Other}}}) {
    startWith(devices, 0);
    // Gives sendControllerDefaults something it would send if a device were open.
    model.controllerDefaults[7] = 1000;
    output.noteOn(kNow, 0, 60, 127);
    output.controlChange(kNow, 1, 0, 1000);
    output.programChange(kNow, 0, 1);
    output.startMessage(kNow);
    output.clockMessage(kNow);
    output.sendControllerDefaults(kNow, Recorded::Yes);
    EXPECT_TRUE(outputs.messages.empty());
    EXPECT_TRUE(outputs.opens.empty());
    EXPECT_EQ(shell.beeps, 0);
    EXPECT_FALSE(output.isOpen());
  }
}

TEST_F(MidiOutputTest, ARefusedSendBeepsAndIsDropped) {
  startWith({RecordingOutputList::port()}, 1);
  // Set after the open, so the device is in use and only the sends fail. Unlike having no device,
  // which is silent, each refused send beeps once.
  outputs.devices[0].refuseSends = true;
  output.noteOn(kNow, 0, 60, 127);
  output.clockMessage(kNow);
  EXPECT_EQ(shell.beeps, 2);
  EXPECT_TRUE(outputs.messages.empty());
}

TEST_F(MidiOutputTest, DiscoveryTakesTheFirstOfEachTechnologyAndSpeaksWhenThereIsNone) {
  using testing::TestDeviceSetup;
  struct Case {
    std::vector<TestDeviceSetup> devices;
    int16_t portPresent, synthPresent;
    uint16_t portId, synthId;
    std::vector<std::string> texts;
    MessageIcon icon;
  };
  // A mapper is neither kind of device, so it counts as no output but still takes up id 0. In the
  // long list the first port is therefore 1 and the first synthesiser 2, and the later ones are
  // ignored.
  const TestDeviceSetup mapper{"mapper", OutputTechnology::Other};
  const std::vector<Case> cases = {
      {{}, 0, 0, 0, 0, {"There is not an internal synthetiser"}, MessageIcon::Information},
      {{mapper}, 0, 0, 0, 0, {"No internal synthe. No MIDI port.-> No sound !"}, MessageIcon::Error},
      {{mapper, RecordingOutputList::port("a"), RecordingOutputList::synth("b"), RecordingOutputList::port("c"),
        RecordingOutputList::synth("d")},
       1, 1, 1, 2, {}, MessageIcon::None},
      {{RecordingOutputList::synth()}, 0, 1, 0, 0, {}, MessageIcon::None},
  };
  for (const Case& c : cases) {
    shell.clear();
    outputs.devices = c.devices;
    output.midiPortPresent = output.synthPresent = 1;  // stale flags are cleared
    output.findOutputs();
    EXPECT_EQ(output.midiPortPresent, c.portPresent);
    EXPECT_EQ(output.synthPresent, c.synthPresent);
    // An id has meaning only while its presence flag is set, so it is not compared otherwise.
    if (c.portPresent) {
      EXPECT_EQ(output.midiPortId, c.portId);
    }
    if (c.synthPresent) {
      EXPECT_EQ(output.synthId, c.synthId);
    }
    EXPECT_EQ(shell.texts(), c.texts);
    if (!c.texts.empty()) {
      EXPECT_EQ(shell.messages[0].caption, kAppTitle);
      EXPECT_EQ(shell.messages[0].icon, c.icon);
    }
  }
}

TEST_F(MidiOutputTest, StartUpOpensTheRememberedOutput) {
  for (int16_t choice : {0, 1}) {
    // With the port listed first, choice and device id run opposite ways: choice 0 opens device 1
    // and choice 1 opens device 0. Mixing up the two would fail here.
    outputs.devices = {RecordingOutputList::port(), RecordingOutputList::synth()};
    outputs.opens.clear();
    shell.clear();
    menu.clear();
    saved.clear();
    output.closeOutput();
    output.findOutputs();
    model.outputChoice = choice;
    output.openRememberedOutput();
    EXPECT_EQ(model.outputChoice, choice);
    EXPECT_EQ(outputs.opens, std::vector<unsigned>{choice == 0 ? 1u : 0u});
    EXPECT_EQ(menu, (std::vector<std::pair<bool, bool>>{{choice == 0, choice == 1}}));
    // The choice is saved and the menu marked even when the remembered output opens as it was.
    EXPECT_EQ(saved, std::vector<int16_t>{choice});
    EXPECT_EQ(shell.log, (std::vector<std::string>{"wait", "arrow"}));
    EXPECT_EQ(output.volumeAvailable, choice == 0);
  }
}

TEST_F(MidiOutputTest, AStoredChoiceOutOfRangeOpensTheMidiPort) {
  outputs.devices = {RecordingOutputList::synth(), RecordingOutputList::port()};
  output.findOutputs();
  // Any value but 0 and 1 would leave the menu without a match, so the stored choice itself is
  // corrected to 1, not just the device opened.
  model.outputChoice = 7;
  output.openRememberedOutput();
  EXPECT_EQ(model.outputChoice, 1);
  EXPECT_EQ(outputs.opens, std::vector<unsigned>{1});
}

TEST_F(MidiOutputTest, SwitchingClosesTheOpenDeviceFirstAndChoosingTheCurrentOutputDoesNothing) {
  startWith({RecordingOutputList::synth(), RecordingOutputList::port()}, 0);
  model.outputChoice = 0;

  output.selectInternalOutput();  // already the output
  EXPECT_TRUE(outputs.opens.empty());
  EXPECT_TRUE(shell.log.empty());
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(scroll.empty());

  output.selectMidiPort();
  EXPECT_EQ(outputs.closes, std::vector<unsigned>{0});
  EXPECT_EQ(outputs.opens, std::vector<unsigned>{1});
  EXPECT_EQ(model.outputChoice, 1);
  EXPECT_EQ(saved, std::vector<int16_t>{1});
  EXPECT_EQ(output.volumeAvailable, 0);

  output.noteOn(kNow, 0, 1, 2);
  // The message carries the id of the device it went to, which shows that sending follows the
  // switch.
  EXPECT_EQ(outputs.messages.back().device, 1u);

  // Already the MIDI port: only the volume state is refreshed.
  output.volumeAvailable = 1;
  output.selectMidiPort();
  EXPECT_EQ(outputs.opens.size(), 1u);
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(output.volumeAvailable, 0);

  output.selectInternalOutput();
  EXPECT_EQ(outputs.closes, (std::vector<unsigned>{0, 1}));
  EXPECT_EQ(model.outputChoice, 0);
  EXPECT_EQ(menu.back(), std::make_pair(true, false));
  EXPECT_EQ(output.volumeAvailable, 1);
}

// One switch command with the devices that fail to open, and the state expected after it. If both
// fail, choiceAfter is the output tried last: 1 when the internal one was asked for, 0 when the
// port was.
struct FallbackCase {
  const char* label;
  bool toInternal;  // which command runs
  bool synthFails, portFails;
  int16_t choiceAfter;
  std::vector<std::string> texts;
  std::vector<MessageIcon> icons;
  int16_t synthPresent, portPresent;
};

// GoogleTest finds this by its name and prints the label in place of the raw bytes of the
// parameter.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.label; }

class MidiOutputFallback : public MidiOutputTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(MidiOutputFallback, FallsBackToTheOtherDeviceAndRemembersTheFailure) {
  const FallbackCase& c = GetParam();
  // Starts on the opposite output, because choosing the current one does nothing. The failures are
  // set only afterwards, so this first open succeeds.
  startWith({RecordingOutputList::synth(), RecordingOutputList::port()}, c.toInternal ? 1 : 0);
  outputs.devices[0].failOpen = c.synthFails;
  outputs.devices[1].failOpen = c.portFails;

  if (c.toInternal) output.selectInternalOutput(); else output.selectMidiPort();

  EXPECT_EQ(model.outputChoice, c.choiceAfter);
  EXPECT_EQ(shell.texts(), c.texts);
  ASSERT_EQ(shell.messages.size(), c.icons.size());
  for (size_t i = 0; i < c.icons.size(); ++i) {
    EXPECT_EQ(shell.messages[i].icon, c.icons[i]);
    EXPECT_EQ(shell.messages[i].caption, kAppTitle);
  }
  EXPECT_EQ(output.synthPresent, c.synthPresent);
  EXPECT_EQ(output.midiPortPresent, c.portPresent);
  // Saved once, with the final choice, even when two devices were tried.
  EXPECT_EQ(saved, std::vector<int16_t>{c.choiceAfter});
  EXPECT_EQ(menu, (std::vector<std::pair<bool, bool>>{{c.choiceAfter == 0, c.choiceAfter == 1}}));
  EXPECT_EQ(shell.log.front(), "wait");
  EXPECT_EQ(shell.log.back(), "arrow");

  // A failed device stays absent: it is not tried again, and with both gone
  // nothing is sent.
  const size_t opensBefore = outputs.opens.size();
  // Puts the choice back to the starting one, so that the same command counts as a switch again
  // and is not skipped as already chosen.
  model.outputChoice = c.toInternal ? 1 : 0;
  if (c.toInternal) output.selectInternalOutput(); else output.selectMidiPort();
  for (size_t i = opensBefore; i < outputs.opens.size(); ++i) {
    if (c.synthFails) {
      EXPECT_NE(outputs.opens[i], 0u);
    }
    if (c.portFails) {
      EXPECT_NE(outputs.opens[i], 1u);
    }
  }
  outputs.messages.clear();
  output.noteOn(kNow, 0, 60, 1);
  EXPECT_EQ(outputs.messages.size(), (c.synthFails && c.portFails) ? 0u : 1u);
}

// The port has two texts: the one with the exclamation mark appears when it was tried as the
// fallback, the one with the full stop when it was asked for directly. The synthesiser uses the
// same text both ways.
const char* kPortGoneBang = "The MIDI port is not available !";
const char* kPortGoneDot = "The MIDI port is not available.";
constexpr MessageIcon kInfo = MessageIcon::Information;
constexpr MessageIcon kError = MessageIcon::Error;

INSTANTIATE_TEST_SUITE_P(
    Switching, MidiOutputFallback,
    ::testing::Values(FallbackCase{"InternalFailsToPort", true, true, false, 1, {kSynthGone}, {kInfo}, 0, 1},
                      FallbackCase{"InternalBothFail", true, true, true, 1, {kSynthGone, kPortGoneBang},
                                   {kInfo, kError}, 0, 0},
                      FallbackCase{"PortFailsToInternal", false, false, true, 0, {kPortGoneDot}, {kError}, 1, 0},
                      FallbackCase{"PortBothFail", false, true, true, 0, {kPortGoneDot, kSynthGone},
                                   {kError, kInfo}, 0, 0}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.label); });

TEST_F(MidiOutputTest, VolumeReadsAndWritesInStepsOf655) {
  outputs.devices = {RecordingOutputList::synth(), RecordingOutputList::port()};
  // The low word 0x8000 is 32768, and 32768 / 655 gives 50. The high word would give 7.
  outputs.devices[0].volume = 0x12348000;  // only the low word counts
  output.findOutputs();
  model.outputChoice = 0;
  output.openRememberedOutput();
  EXPECT_EQ(output.volumeAvailable, 1);
  EXPECT_EQ(model.volumePercent, 50);
  EXPECT_EQ(scroll, std::vector<int>{50});

  model.volumePercent = 30;
  output.setVolume();
  // The same level goes into both halves of the word: 30 * 655 = 19650.
  EXPECT_EQ(outputs.volumesSet, std::vector<uint32_t>{(19650u << 16) | 19650u});

  model.volumePercent = 100;
  output.setVolume();
  // Full volume is 100 * 655 = 65500, which still fits in 16 bits and reads back as 100.
  EXPECT_EQ(outputs.volumesSet.back(), (65500u << 16) | 65500u);
  output.refreshVolume();
  EXPECT_EQ(model.volumePercent, 100);

  // Through the MIDI port, or a synthesiser without volume, there is none.
  output.selectMidiPort();
  EXPECT_EQ(output.volumeAvailable, 0);
  output.setVolume();
  EXPECT_EQ(outputs.volumesSet.size(), 2u);
  outputs.devices[0].hasVolume = false;
  output.selectInternalOutput();
  EXPECT_EQ(output.volumeAvailable, 0);
  // The scroll bar moved at the first open and at the refresh; switching to an output without
  // volume does not move it.
  EXPECT_EQ(scroll.size(), 2u);
}

TEST_F(MidiOutputTest, ChannelMessagesAreRecordedEvenWithoutADeviceRealTimeOnesAndStopDefaultsNever) {
  startWith({}, 0);
  Recorder recorder(model, shell);
  MidiOutput recorded(model, shell, outputs, &recorder);
  int32_t hundredths = 0;
  recorder.beginRecording(hundredths);
  recorded.noteOn(kNow, 2, 60, 100);
  recorded.noteOff(kNow, 2, 60);
  recorded.controlChange(kNow, 7, 2, 256);
  recorded.programChange(kNow, 2, 5);
  model.sendProgramChange = 0;
  recorded.programChange(kNow, 2, 6);
  recorded.startMessage(kNow);
  recorded.clockMessage(kNow);
  recorded.stopMessage(kNow);
  model.controllerDefaults[7] = 1000;
  model.lastResetChannel = 15;
  recorded.sendControllerDefaults(kNow, Recorded::No);  // as at a stop: sent, never recorded

  // Each message has a delta of 0 in front, as no time passes. The control value 256 is stored as
  // its high byte 1, and program 6 is absent because its flag was off.
  const Bytes expected = {0x00, 0x92, 60, 100, 0x00, 0x82, 60, 0, 0x00, 0xB2, 7, 1, 0x00, 0xC2, 5};
  ASSERT_EQ(recorder.recordLengths[2], expected.size());
  EXPECT_EQ(recorder.recordBuffers[2].bytes(), expected);
  EXPECT_TRUE(outputs.messages.empty());
  EXPECT_EQ(shell.beeps, 0);
  recorder.releaseRecording();
}

// A unit's note change is recorded in one go where the buffer has room; it
// must leave the recording exactly as its note off and note on one by one
// would, also where the buffer grows, at the size limit (where the notes
// left on are closed) and for values the output clamps.
TEST_F(MidiOutputTest, ANoteChangeRecordsAsItsNoteOffAndNoteOnWould) {
  struct Case {
    const char* what;
    int channel;
    int noteShift;  // added to the play's notes 30..89
    int velocity;
    int32_t step;  // hundredths between changes: 0, one-byte and longer deltas
  };
  const Case cases[] = {
      {"in range", 4, 0, 100, 1},
      {"same pass", 0, 0, 64, 0},
      {"long deltas", 15, 0, 1, 9},
      {"velocity 0", 7, 0, 0, 1},
      {"clamped", 17, 120, 300, 2},
      {"below range", -2, -100, -5, 1},
  };
  startWith({}, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both recorders get the same notes at the same times, one through noteChange and one through
    // separate calls, so any difference comes from the combined path.
    Recorder together(model, shell);
    Recorder apart(model, shell);
    MidiOutput changes(model, shell, outputs, &together);
    MidiOutput offsAndOns(model, shell, outputs, &apart);
    int32_t hundredths = 0;
    for (Recorder* r : {&together, &apart}) {
      // A change takes at least eight bytes, two deltas and two three-byte messages, so 2000
      // changes would need 16000 and the limit is met well before the loop runs out.
      r->maxRecordingBytes = 6 * 1024;  // reached within the loop
      r->beginRecording(hundredths);
    }
    int32_t now = 0;
    int previous = 30 + c.noteShift;
    for (int i = 0; i < 2000 && (together.recording || apart.recording); ++i) {
      // Adds 0, 1 and 2 in turn, so deltas vary within a case, even with a step of 0.
      now += c.step + i % 3;
      together.updateDeltas(now);
      apart.updateDeltas(now);
      // 7 and 60 share no factor, so the notes pass through all sixty values before one repeats:
      // 30, 37, 44 and so on. With a shift of 120 all of them lie above 127, and with -100 all lie
      // below 0.
      const int note = 30 + (i * 7) % 60 + c.noteShift;
      changes.noteChange(kNow, c.channel, previous, note, c.velocity);
      offsAndOns.noteOff(kNow, c.channel, previous);
      offsAndOns.noteOn(kNow, c.channel, note, c.velocity);
      previous = note;
      // Compared after every change, so a failure names the first step at which the two recordings
      // part.
      ASSERT_EQ(together.recordLengths, apart.recordLengths) << i;
      ASSERT_EQ(together.recording, apart.recording) << i;
    }
    // Shows that the size limit ended the loop, so closing the notes left on was part of the
    // comparison.
    EXPECT_TRUE(together.cutShort());
    EXPECT_EQ(together.cutShort(), apart.cutShort());
    EXPECT_EQ(together.recordBuffers, apart.recordBuffers);
    EXPECT_EQ(together.lastRecordTime, apart.lastRecordTime);
    EXPECT_EQ(together.recordDelta, apart.recordDelta);
  }
  EXPECT_TRUE(outputs.messages.empty());
}

TEST_F(MidiOutputTest, ANoteChangeSendsItsNoteOffThenItsNoteOn) {
  startWith({RecordingOutputList::port()}, 1);
  output.noteChange(1000, 3, 60, 64, 100);
  EXPECT_EQ(outputs.bytes(), (std::vector<Bytes>{{0x83, 60, 0}, {0x93, 64, 100}}));
}

}  // namespace
}  // namespace sonavine
