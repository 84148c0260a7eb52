/*
 * Checks how the program picks a MIDI output, and what its built-in synthesiser makes of timed
 * messages. The first tests feed made-up ports, a made-up soundfont folder and a machine without
 * devices to the choosing code. The others send MIDI bytes with moments in nanoseconds to a
 * FluidSynthRenderer or a SynthSchedule, then measure the float samples that come out: loudness
 * over a stretch, the 64-frame block of an onset, or the bytes of the WAV file. Those tests skip
 * themselves when no soundfont is installed. Files are made under the current directory, so it
 * must be writable.
 */
#include "platform/midi/system_outputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "platform/midi/alsa_port_device.h"
#include "platform/midi/fluidsynth_renderer.h"
#include "platform/midi/fluidsynth_synth.h"
#include "platform/midi/synth_schedule.h"
#include "platform/midi/hardware_destination.h"
#include "platform/midi/diagnostic_log.h"
#include "tests/support/audio_onsets.h"
#include "tests/support/captured_stderr.h"
#include "tests/support/child_process.h"
#include "tests/support/failing_disk.h"
#include "tests/support/file_bytes.h"
#include "tests/support/playback_rig.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

TEST(HardwareDestination, FirstWritableHardwarePortOtherThanOurs) {
  struct Case {
    const char* label;
    std::vector<PortCandidate> ports;
    std::optional<size_t> chosen;
  };
  // Going by the cases, the three flags say hardware, writable and ours, and a port qualifies only
  // as true, true, false. The answer is an index into the list given: 2 for hwOut when softSynth
  // and hwIn stand before it.
  const PortCandidate softSynth{"128:0", false, true, false};
  const PortCandidate hwIn{"20:0", true, false, false};      // a keyboard's output: read-only
  const PortCandidate hwOut{"24:0", true, true, false};
  const PortCandidate hwOut2{"28:0", true, true, false};
  const PortCandidate ours{"129:0", true, true, true};
  const std::vector<Case> cases = {
      {"none", {}, std::nullopt},
      {"only software", {softSynth}, std::nullopt},
      {"read-only hardware", {hwIn, softSynth}, std::nullopt},
      {"first hardware wins", {softSynth, hwIn, hwOut, hwOut2}, 2},
      {"never our own port", {ours, hwOut2}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseHardwareDestination(c.ports), c.chosen) << c.label;
}

TEST(Soundfont, SearchPrefersTheGmSoundfontsThenTheFirstByName) {
  namespace fs = std::filesystem;
  // Files left by an earlier run would break the first expectation, which needs folders with no
  // soundfont in them, so the tree is emptied and built anew.
  const fs::path root = fs::current_path() / "sounds";
  fs::remove_all(root);
  fs::create_directories(root / "sf2");
  fs::create_directories(root / "sf3");
  auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
  EXPECT_EQ(findSoundfont(root.string()), "");
  touch(root / "sf3" / "a.sf3");
  EXPECT_EQ(findSoundfont(root.string()), (root / "sf3" / "a.sf3").string());
  touch(root / "sf2" / "b.sf2");
  touch(root / "sf2" / "Z.sf2");
  touch(root / "sf2" / "notes.txt");
  // Capitals sort before small letters here, so Z.sf2 comes ahead of b.sf2; notes.txt is passed
  // over for its extension.
  EXPECT_EQ(findSoundfont(root.string()), (root / "sf2" / "Z.sf2").string());
  touch(root / "sf3" / "default-GM.sf3");
  // The GM name outranks the order by name even from the sf3 folder. Once both folders hold one,
  // as below, the sf2 file wins.
  EXPECT_EQ(findSoundfont(root.string()), (root / "sf3" / "default-GM.sf3").string());
  touch(root / "sf2" / "default-GM.sf2");
  EXPECT_EQ(findSoundfont(root.string()), (root / "sf2" / "default-GM.sf2").string());
}

TEST(SystemOutputs, WithNeitherDeviceTheProgramRunsOnSilently) {
  if (AlsaPortDevice::sequencerAvailable()) GTEST_SKIP() << "this machine has an ALSA sequencer";
  // JACK is pointed at a server name that should not exist and told not to start one, so a server
  // running on the machine cannot answer. Both variables stay set for the rest of the process.
  setenv("JACK_DEFAULT_SERVER", "sonavine_no_server_here", 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  std::filesystem::create_directories("no_sounds");
  unsetenv(kLogVariable);
  configureLog(std::getenv(kLogVariable));  // the default: no log

  // Capturing starts before the outputs are built, so anything the audio libraries print while
  // failing to connect is caught too; the test expects none of it to reach the user's terminal.
  testing::CapturedStderr err;
  testing::RecordingShell shell;
  CompositionModel model(shell);
  model.initComposition();
  SystemOutputsOptions options;
  options.soundfontRoot = "no_sounds";
  SystemOutputs outputs(options);
  MidiOutput output(model, shell, outputs, nullptr);
  output.findOutputs();
  output.openRememberedOutput();
  model.controllerDefaults[7] = 1000;
  // From here to clockMessage, messages go to an output that never opened. They must be swallowed
  // without a text, a beep or a crash.
  output.sendControllerDefaults(kNow, Recorded::Yes);
  output.noteOn(kNow, 0, 60, 100);
  output.clockMessage(kNow);
  output.selectMidiPort();
  const std::string printed = err.release();

  // Start-up speaks once; the menu command then tries both devices.
  EXPECT_EQ(shell.texts(), (std::vector<std::string>{"There is not an internal synthetiser",
                                                     "The MIDI port is not available.",
                                                     "The internal sound card is not available."}));
  EXPECT_EQ(output.midiPortPresent + output.synthPresent, 0);
  EXPECT_FALSE(output.isOpen());
  EXPECT_EQ(shell.beeps, 0);
  EXPECT_EQ(printed, "");
}

// Frame f has its two samples at 2f and 2f + 1, and both channels go into one mean. The stretch
// must hold at least one frame, or the division is by zero, and must end within the buffer.
double rms(const std::vector<float>& interleaved, size_t fromFrame, size_t toFrame) {
  double sum = 0;
  for (size_t i = 2 * fromFrame; i < 2 * toFrame; ++i) sum += double(interleaved[i]) * interleaved[i];
  return std::sqrt(sum / double(2 * (toFrame - fromFrame)));
}

// sox's own reading of the RMS amplitude of a stretch of a WAV file.
double soxRms(const std::string& wav, double from, double length) {
  // The -n gives sox no output file, so it only decodes the stretch and prints its statistics,
  // which are then read back from the text file.
  const std::string out = "sox_stat.txt";
  testing::runToEnd({"sox", wav, "-n", "trim", std::to_string(from), std::to_string(length), "stat"}, out);
  const std::string text = testing::readFileText(out);
  const size_t at = text.find("RMS     amplitude:");
  // No RMS is negative, so -1 cannot come near the value the caller expects for a sounding note.
  // The label searched for is 18 characters long, and stod skips the blanks after it.
  if (at == std::string::npos) return -1;
  return std::stod(text.substr(at + 18));
}

TEST(FluidSynthRenderer, ANoteSoundsWellAboveTheNoiseFloorAndStopsAfterItsNoteOff) {
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  auto renderer = FluidSynthRenderer::create(soundfont);
  ASSERT_TRUE(renderer);
  const uint8_t program[2] = {0xC0, 0};
  const uint8_t on[3] = {0x90, 60, 127};
  const uint8_t off[3] = {0x80, 60, 0};
  ASSERT_TRUE(renderer->send(program, 2, 100'000'000));
  ASSERT_TRUE(renderer->send(on, 3, 500'000'000));    // 0.5 s
  ASSERT_TRUE(renderer->send(off, 3, 1'500'000'000)); // 1.5 s
  renderer->renderUntil(4'500'000'000);
  const size_t rate = renderer->sampleRate();
  // Rendering goes by whole blocks. At 44100 Hz, 4.5 s is 198450 frames, which holds 3100 full
  // blocks, so 198400 frames come out.
  ASSERT_EQ(renderer->frames(), (4 * rate + rate / 2) / 64 * 64);  // up to the block of 4.5 s

  // The stretches keep clear of the note's edges: up to its start at 0.5 s, from 0.6 to 1.4 s
  // inside it, and from 4 s on, 2.5 s after the note-off, when release and reverb have died away.
  const double before = rms(renderer->samples(), 0, rate / 2);
  const double sounding = rms(renderer->samples(), rate * 6 / 10, rate * 14 / 10);
  const double after = rms(renderer->samples(), 4 * rate, renderer->frames());
  EXPECT_LT(before, 1e-5);
  EXPECT_GT(sounding, 0.01);
  EXPECT_LT(after, sounding / 1000);

  ASSERT_TRUE(renderer->writeWav("note.wav"));
  const double soxSounding = soxRms("note.wav", 0.6, 0.8);
  // The same 0.6 to 1.4 s measured from the file: the margin leaves room for the rounding to 16
  // bits and for sox's printed digits.
  EXPECT_NEAR(soxSounding, sounding, 0.002);
  EXPECT_LT(soxRms("note.wav", 4.0, 0.5), soxSounding / 1000);
}

// The first frame of the buffer louder than silence.
size_t onset(const std::vector<float>& interleaved, size_t fromFrame) {
  for (size_t f = fromFrame; 2 * f < interleaved.size(); ++f)
    if (std::abs(interleaved[2 * f]) > 1e-4f || std::abs(interleaved[2 * f + 1]) > 1e-4f) return f;
  // Silence throughout gives SIZE_MAX, which even divided by 64 matches no expected block, so a
  // missing note fails the test.
  return SIZE_MAX;
}

TEST(FluidSynthRenderer, EachMessageSoundsFromTheBlockThatHoldsItsMoment) {
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  struct Case {
    MidiMoment moment;
    size_t block;  // 64-frame block at 44.1 kHz
  };
  // Frames inside a block, near a block's end and at the next block's first;
  // the volume change queued before the note does not move it.
  const Case cases[] = {{1'000'000'000, 44100 / 64},
                        {1'450'000'000, 63945 / 64},
                        {1'451'247'166, 64000 / 64},
                        {1'451'224'000, 63998 / 64}};
  // The last two moments lie either side of a block boundary: 1'451'247'166 ns is just past frame
  // 64000, the first of block 1000, while 1'451'224'000 ns falls between frames 63998 and 63999
  // and so belongs to block 999.
  for (const Case& c : cases) {
    auto renderer = FluidSynthRenderer::create(soundfont);
    ASSERT_TRUE(renderer);
    const uint8_t program[2] = {0xC9, 0};
    const uint8_t on[3] = {0x99, 39, 127};  // hand clap: sounds at once
    ASSERT_TRUE(renderer->send(program, 2, 0));
    renderer->setVolume(0xFFFFFFFF);
    ASSERT_TRUE(renderer->send(on, 3, c.moment));
    // These 4410 frames, a tenth of a second, come on top of what was rendered on the way to the
    // message; the clap itself lies a second or more into the samples.
    renderer->renderFrames(4410);
    EXPECT_EQ(onset(renderer->samples(), 0) / 64, c.block) << c.moment;
  }
}

// Messages queued ahead, as the live device has them, rendered in buffers of
// any size: each sounds from the block that holds its frame plus the
// latency, however many blocks a buffer spans before it.
TEST(SynthSchedule, MessagesQueuedAheadSoundAtTheirBlocksWhateverTheBufferSize) {
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  constexpr uint32_t kRate = 48000;
  constexpr uint32_t kLatency = 512;
  constexpr uint32_t kStart = 1000;  // the stream's first frame
  // Early; at the last frame of a block, the first of one, and the last
  // again (frames 13887, 24576 and 43199 after moment 0, plus the latency).
  const MidiMoment moments[] = {10'000'000, 289'312'500, 512'000'000, 899'979'167};
  // Sizes 100 and 1000 are no multiples of 64, so buffers end inside a block and the next call
  // must go on with its rest; 4096 spans 64 blocks at once.
  for (uint32_t buffer : {64u, 100u, 256u, 1000u, 4096u}) {
    SCOPED_TRACE(buffer);
    auto synth = FluidSynthSynth::create(soundfont, kRate);
    ASSERT_TRUE(synth);
    SynthSchedule schedule(*synth);
    FrameMapping mapping(kRate);
    // Moment 0 is tied to stream frame 1000, which is not a multiple of 64, so counting blocks
    // from stream frame 0 instead of from the first frame rendered would show.
    mapping.follow(kStart, 0, 0, false);
    const uint8_t program[2] = {0xC9, 0};
    ASSERT_TRUE(schedule.push(program, 2, 0));
    std::vector<size_t> expected;
    for (MidiMoment m : moments) {
      const uint8_t clap[3] = {0x99, 39, 127};
      const uint8_t release[3] = {0x89, 39, 0};
      ASSERT_TRUE(schedule.push(clap, 3, m));
      ASSERT_TRUE(schedule.push(release, 3, m + 1'000'000));
      // Taking kStart off turns a stream frame into an index into the output. For 289'312'500 ns
      // that is 13887 + 512 = 14399, the last frame of block 224; for 512'000'000 ns it is 25088,
      // the first of block 392.
      expected.push_back((mapping.frameOf(m) + kLatency - kStart) / SynthSchedule::kBlock);
    }
    std::vector<float> left(2 * kRate), right(2 * kRate);
    for (uint32_t done = 0; done < left.size(); done += buffer) {
      // Two seconds are 96000 frames, so with buffers of 4096 the last call gets only 1792.
      const uint32_t n = std::min<uint32_t>(buffer, uint32_t(left.size()) - done);
      schedule.render(left.data() + done, right.data() + done, 1, n, kStart + done, mapping, kLatency);
    }
    // The block each clap starts in: the first sound after a quiet stretch.
    std::vector<size_t> heard;
    for (size_t onset : testing::onsets(left, 0.01f, 2400)) heard.push_back(onset / SynthSchedule::kBlock);
    EXPECT_EQ(heard, expected);
  }
}

// Voices rendered on several threads sound as on one: the samples agree far
// below what a 16-bit file holds (they need not agree to the bit).
TEST(FluidSynthRenderer, VoicesOnSeveralCoresSoundAsOnOne) {
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  testing::PlaybackRig rig;
  for (int t = 0; t < 8; ++t) {
    // Eight loops with different notes, speeds and programs, the last on the percussion channel,
    // give the threads several voices to share out.
    rig.storeLoop(t, {.channel = t == 7 ? 9 : t, .values = {int16_t(40 + t), int16_t(52 + t), int16_t(47 + 2 * t)},
                      .unitTime = int16_t(3 + t), .program = int16_t(8 * t)});
    rig.event(t, int16_t(t), t % 3);
  }
  // Whatever the set-up above sent is dropped, so both renderers replay only what playing the
  // composition sends.
  rig.outputs.messages.clear();
  rig.playComposition(20);
  std::vector<std::vector<float>> rendered;
  for (int cores : {1, 4}) {
    auto renderer = FluidSynthRenderer::create(soundfont, 44100, cores);
    ASSERT_TRUE(renderer);
    for (const testing::RecordedMessage& m : rig.outputs.messages)
      ASSERT_TRUE(renderer->send(m.bytes.data(), m.bytes.size(), m.moment));
    renderer->renderFrames(44100);
    rendered.push_back(renderer->samples());
  }
  ASSERT_EQ(rendered[0].size(), rendered[1].size());
  double most = 0;
  for (size_t i = 0; i < rendered[0].size(); ++i) most = std::max(most, double(std::abs(rendered[0][i] - rendered[1][i])));
  // One step of a 16-bit sample is about 3e-5, some thirty times this bound.
  EXPECT_LT(most, 1e-6);
  // Two silent renderings would agree as well, so one of them must be shown to sound.
  EXPECT_GT(rms(rendered[0], 0, rendered[0].size() / 2), 0.01);
}

TEST(FluidSynthRenderer, AVolumeChangeTakesEffectInOrderWithTheNotes) {
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  auto renderer = FluidSynthRenderer::create(soundfont);
  ASSERT_TRUE(renderer);
  const uint8_t on[3] = {0x90, 60, 127};
  const uint8_t off[3] = {0x80, 60, 0};
  renderer->setVolume(0);
  ASSERT_TRUE(renderer->send(on, 3, 100'000'000));
  ASSERT_TRUE(renderer->send(off, 3, 400'000'000));
  // Rendering on to 0.6 s puts the muted note 0.2 s past its note-off before the volume goes up.
  renderer->renderUntil(600'000'000);
  EXPECT_EQ(renderer->volume(), 0u);
  renderer->setVolume(0xFFFFFFFF);  // after the note: silence stays
  ASSERT_TRUE(renderer->send(on, 3, 1'000'000'000));
  renderer->renderUntil(1'500'000'000);
  const size_t rate = renderer->sampleRate();
  // The stretch ends at 0.9 s, short of the second note at 1 s, yet takes in 0.3 s after the
  // volume was raised, where a tail of the first note would be heard.
  EXPECT_LT(rms(renderer->samples(), 0, rate * 9 / 10), 1e-6);
  EXPECT_GT(rms(renderer->samples(), rate, rate * 14 / 10), 0.01);
  EXPECT_EQ(renderer->volume(), 0xFFFFFFFFu);
}

TEST(FluidSynthRenderer, RenderingStopsAtTheWavLimitAndTheFileSaysSo) {
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  auto renderer = FluidSynthRenderer::create(soundfont);
  ASSERT_TRUE(renderer);
  const size_t rate = renderer->sampleRate();
  // A frame takes 4 bytes, two channels of 16 bits. The limit must be set before anything is
  // rendered past it. At 44100 Hz it falls 4 frames into a block, so the last block has to be cut.
  renderer->maxWavDataBytes = 4 * rate;  // one second of 16-bit stereo
  const uint8_t on[3] = {0x90, 60, 127};
  ASSERT_TRUE(renderer->send(on, 3, 500'000'000));
  EXPECT_FALSE(renderer->full());
  renderer->renderUntil(3'000'000'000);
  // Both ways of rendering are asked to pass the limit; neither may add a frame beyond it.
  renderer->renderFrames(rate);
  EXPECT_TRUE(renderer->full());
  EXPECT_EQ(renderer->frames(), rate);

  ASSERT_TRUE(renderer->writeWav("cut.wav"));
  const std::vector<uint8_t> wav = testing::readFileBytes("cut.wav");
  ASSERT_EQ(wav.size(), 44 + 4 * rate);
  // WAV numbers are little-endian. The word at 4 counts the file less its first 8 bytes, the one
  // at 40 the sample data alone.
  const auto word = [&wav](size_t at) { return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24; };
  EXPECT_EQ(word(4), int(wav.size() - 8));
  EXPECT_EQ(word(40), int(4 * rate));
  // Every sample, across the pieces the file is written in.
  const std::vector<float>& samples = renderer->samples();
  // Differences are counted and checked once, so a wrong conversion gives one failure and not one
  // for each of many thousand samples.
  size_t differ = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const int16_t written = int16_t(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);
    differ += written != int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  }
  EXPECT_EQ(differ, 0u);
  // soxi -D prints the length in seconds, so another program's reading of the header has to agree
  // with the limit.
  ASSERT_EQ(std::system("soxi -D cut.wav >cut.txt 2>&1"), 0);
  EXPECT_DOUBLE_EQ(std::stod(testing::readFileText("cut.txt")), 1.0);
}

TEST(FluidSynthRenderer, AWavThatCannotBeWrittenWholeLeavesThePreviousFile) {
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  auto renderer = FluidSynthRenderer::create(soundfont);
  ASSERT_TRUE(renderer);
  renderer->renderFrames(renderer->sampleRate() / 10);
  const size_t size = 44 + renderer->frames() * 4;
  testing::writeFileBytes("old.wav", std::vector<uint8_t>(100, 7));
  // The whole directory is compared after each attempt, so a partly written file left under
  // another name would fail the test as surely as a damaged old.wav.
  const auto before = testing::directoryContent();
  // A disk full inside the header, at its end and inside the samples.
  for (size_t full : {size_t(0), size_t(1), size_t(43), size_t(44), size_t(45), size / 2, size - 1}) {
    SCOPED_TRACE(full);
    {
      // The inner scope lifts the simulated full disk before the directory is read and before the
      // next attempt.
      testing::DiskFullAt disk(full);
      EXPECT_FALSE(renderer->writeWav("old.wav"));
    }
    EXPECT_EQ(testing::directoryContent(), before);
  }
  // The same renderer writes the whole file after seven failures, so a failed attempt must not use
  // up or spoil its samples.
  ASSERT_TRUE(renderer->writeWav("old.wav"));
  EXPECT_EQ(testing::readFileBytes("old.wav").size(), size);
}

}  // namespace
}  // namespace sonavine
