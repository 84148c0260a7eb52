// quivelda-cli render as a real process: the file it writes is the one the
// composition window records for the same composition and start.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "files/composition_file.h"
#include "engine/time_line.h"
#include "tests/cli/cli_run.h"
#include "tests/support/failing_disk.h"
#include "tests/support/mido_reader.h"
#include "tests/support/playback_rig.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/smf_checker.h"

namespace sonavine {
namespace {

using testing::PlaybackRig;
using testing::runProgram;

void writeComposition(const std::string& path) {
  PlaybackRig rig;
  rig.storeLoop(0, {.channel = 0, .values = {60, 64, 67, 72, 71}, .unitTime = 9, .unitTimeEnd = 20, .symmetrical = 1,
                    .program = 12, .randomSpace = 2, .randomTime = 5});
  rig.storeLoop(1, {.channel = 2, .values = {0, 16000, 32767}, .unitTime = 25, .valueKind = kControl});
  rig.event(0, 0, 0);
  rig.event(2, 1, 30);
  rig.event(2, kSilenceCode, 150);
  rig.event(4, 0, 77);
  rig.model.totalTenths = 300;
  saveComposition(rig.model, path);
  ASSERT_TRUE(rig.shell.messages.empty());
}

// The same composition played and recorded in this process from a start.
std::vector<uint8_t> recordedInProcess(const std::string& composition, int32_t fromTenths) {
  PlaybackRig rig;
  loadComposition(rig.model, composition, nullptr);
  moveTimeLine(rig.model, timeLinePixelAt(rig.model, fromTenths));
  rig.playComposition(rig.model.totalTenths, true);
  EXPECT_TRUE(rig.recorder.writeMidiFile("expected.mid"));
  return testing::readFileBytes("expected.mid");
}

TEST(RenderCommand, WritesTheRecordedPerformance) {
  writeComposition("song.son");
  for (const auto& [from, tenths] : std::vector<std::pair<std::string, int32_t>>{{"", 0}, {" --from 0:0:12:3", 123}}) {
    SCOPED_TRACE(from);
    const auto r = runProgram("quivelda-cli", "render song.son OUT.MID" + from);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto bytes = testing::readFileBytes("OUT.MID");
    EXPECT_EQ(bytes, recordedInProcess("song.son", tenths));
    std::string error;
    const auto smf = testing::checkSmf(bytes, error);
    ASSERT_TRUE(smf) << error;
    EXPECT_EQ(smf->trackCount, 6);  // the tempo track and channels 0..4

    const auto lines = testing::readWithMido("OUT.MID");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "type 1 tracks 6");
    int notes = 0, controls = 0;
    for (const std::string& l : lines) {
      notes += l.find("note_on channel=0") != std::string::npos;
      controls += l.find("control_change channel=2 control=7") != std::string::npos;
    }
    EXPECT_GT(notes, 20);
    EXPECT_GT(controls, 3);
  }
  EXPECT_FALSE(std::filesystem::exists("Sonavine.CFA"));
}

TEST(RenderCommand, BadInputGetsMessagesAndNonZeroExits) {
  writeComposition("song.son");
  const auto composition = testing::readFileBytes("song.son");
  ASSERT_EQ(mkfifo("fifo.mid", 0644), 0);
  std::filesystem::create_symlink("song.son", "link.mid");
  std::filesystem::create_directory("folder.sf2");
  // Made read-only by their user: root, who may write anything, is refused too.
  testing::writeFileBytes("ro.mid", {1, 2, 3});
  testing::writeFileBytes("ro.wav", {4, 5, 6});
  chmod("ro.mid", 0444);
  chmod("ro.wav", 0444);
  struct Case {
    const char* args;
    int exitCode;
    const char* err;
  };
  const Case cases[] = {
      {"render missing.son out.mid", 1, "missing.son: Bad file"},
      {"render song.son", 2, "usage: quivelda-cli render"},
      {"render song.son out.mid --from 0:61:0:0", 2, "\"0:61:0:0\" is not a time H:M:S:T"},
      {"render song.son out.mid --from", 2, "usage: quivelda-cli render"},
      {"render song.son out.mid --fast", 2, "unknown option \"--fast\""},
      {"render song.son no/such/dir/out.mid", 1, "cannot write the MIDI file \"no/such/dir/out.mid\""},
      {"render song.son out.mid --wav out.wav --soundfont none.sf2", 1, "cannot load the soundfont \"none.sf2\""},
      {"render song.son out.mid --soundfont none.sf2", 2, "--soundfont goes with --wav"},
      {"render song.son out.mid --wav out.wav --threads 0", 2, "\"0\" is not a thread count (1 to 256)"},
      {"render song.son out.mid --wav out.wav --threads 257", 2, "\"257\" is not a thread count (1 to 256)"},
      {"render song.son out.mid --wav out.wav --threads -1", 2, "\"-1\" is not a thread count (1 to 256)"},
      {"render song.son out.mid --wav out.wav --threads 2x", 2, "\"2x\" is not a thread count (1 to 256)"},
      {"render song.son out.mid --threads 2", 2, "--threads goes with --wav"},
      // The WAV streams from the start: a WAV that cannot be made stops the render before the MIDI file.
      {"render song.son out.mid --wav no/such/dir/out.wav", 1, "cannot write the WAV file \"no/such/dir/out.wav\""},
      // A soundfont is read only from a regular file: a FIFO would never answer.
      {"render song.son out.mid --wav out.wav --soundfont fifo.mid", 1,
       "the soundfont \"fifo.mid\" is not a regular file"},
      {"render song.son out.mid --wav out.wav --soundfont folder.sf2", 1,
       "the soundfont \"folder.sf2\" is not a regular file"},
      // Targets that a render must not replace.
      {"render song.son /dev/null", 1, "\"/dev/null\" is not a regular file"},
      {"render song.son fifo.mid", 1, "\"fifo.mid\" is not a regular file"},
      {"render song.son song.son", 1, "\"song.son\" is the composition itself"},
      {"render song.son link.mid", 1, "\"link.mid\" is the composition itself"},
      {"render song.son out.mid --wav ./song.son", 1, "\"./song.son\" is the composition itself"},
      {"render song.son out.mid --wav out.mid", 1, "\"out.mid\" is both the MIDI and the WAV file"},
      {"render song.son ro.mid", 1, "\"ro.mid\" is write-protected"},
      {"render song.son out.mid --wav ro.wav", 1, "\"ro.wav\" is write-protected"},
      {"play missing.son", 1, "missing.son: Bad file"},
      {"play song.son --output midi", 2, "the output is \"internal\" or \"port\", not \"midi\""},
      {"play song.son --from 1:2:3", 2, "\"1:2:3\" is not a time H:M:S:T"},
  };
  for (const Case& c : cases) {
    const auto r = runProgram("quivelda-cli", c.args, "timeout 60");  // a hang fails with 124
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists("out.mid"));
  EXPECT_EQ(testing::readFileBytes("ro.mid"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(testing::readFileBytes("ro.wav"), (std::vector<uint8_t>{4, 5, 6}));
  EXPECT_EQ(testing::readFileBytes("song.son"), composition);
  EXPECT_TRUE(std::filesystem::is_fifo("fifo.mid"));
  EXPECT_TRUE(std::filesystem::is_symlink("link.mid"));
}

// Under a file size limit the first write past it fails as on a full disk:
// the render says so and ends with 1, and the old file stays, with no
// temporary left beside it. The MIDI file outgrows the first limit, the WAV
// file the second.
TEST(RenderCommand, AFileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
  writeComposition("song.son");
  ASSERT_EQ(runProgram("quivelda-cli", "render song.son whole.mid").exitCode, 0);
  ASSERT_GT(testing::readFileBytes("whole.mid").size(), 1024u);
  testing::writeFileBytes("OUT.MID", {7, 7, 7});
  testing::writeFileBytes("OUT.WAV", {8, 8, 8});
  const auto before = testing::directoryContent();
  struct Case {
    const char* limit;  // in blocks of 512 bytes
    const char* args;
    const char* err;
  };
  const Case cases[] = {
      {"ulimit -f 1;", "render song.son OUT.MID",
       "!!!!!!!!: Disk or file error \nquivelda-cli: cannot write the MIDI file \"OUT.MID\"\n"},
      {"ulimit -f 64;", "render song.son OUT.MID --wav OUT.WAV",
       "quivelda-cli: cannot write the WAV file \"OUT.WAV\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = runProgram("quivelda-cli", c.args, c.limit);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, c.err);
    testing::writeFileBytes("OUT.MID", {7, 7, 7});  // the WAV case writes the MIDI file first
    EXPECT_EQ(testing::directoryContent(), before);
  }
}

TEST(RenderCommand, TheLogVariableCollectsWhyTheSoundfontDidNotLoad) {
  writeComposition("song.son");
  for (bool logged : {false, true}) {
    SCOPED_TRACE(logged);
    if (logged)
      setenv("SONAVINE_LOG", "log.txt", 1);
    else
      unsetenv("SONAVINE_LOG");
    const auto r = runProgram("quivelda-cli", "render song.son out.mid --wav out.wav --soundfont none.sf2");
    unsetenv("SONAVINE_LOG");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "quivelda-cli: cannot load the soundfont \"none.sf2\"\n");  // the libraries stay off stderr
    const std::string log = testing::readFileText("log.txt");
    EXPECT_EQ(log.find("sonavine: fluidsynth: error: ") != std::string::npos, logged) << log;
    EXPECT_EQ(log.find("sonavine: synthesiser: the soundfont \"none.sf2\" does not load\n") != std::string::npos,
              logged)
        << log;
  }
}

TEST(RenderCommand, WavComesFromTheSamePerformance) {
  writeComposition("song.son");
  ASSERT_EQ(runProgram("quivelda-cli", "render song.son plain.mid").exitCode, 0);
  const auto r = runProgram("quivelda-cli", "render song.son with.mid --wav song.wav");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(testing::readFileBytes("with.mid"), testing::readFileBytes("plain.mid"));
  // sox reads it back: 44.1 kHz stereo, the 30 s of the composition and the
  // tail, and not silent.
  ASSERT_EQ(std::system("(soxi -r song.wav && soxi -c song.wav && soxi -D song.wav) >soxi.txt 2>&1"), 0);
  std::istringstream info(testing::readFileText("soxi.txt"));
  double rate = 0, channels = 0, seconds = 0;
  info >> rate >> channels >> seconds;
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(channels, 2);
  EXPECT_GT(seconds, 31.0);
  EXPECT_LT(seconds, 33.5);
  ASSERT_EQ(std::system("sox song.wav -n stat 2>stat.txt"), 0);
  const std::string stat = testing::readFileText("stat.txt");
  const auto at = stat.find("RMS     amplitude:");
  ASSERT_NE(at, std::string::npos) << stat;
  EXPECT_GT(std::stod(stat.substr(at + 18)), 0.001);
}

// The WAV render's progress is for a person at a terminal: one line
// rewritten in place and finished with a newline; a pipe or a file gets
// nothing, and the files are the same either way.
TEST(RenderCommand, ShowsItsProgressOnlyToATerminal) {
  writeComposition("song.son");
  const auto quiet = runProgram("quivelda-cli", "render song.son piped.mid --wav piped.wav");
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");

  const testing::TerminalRun shown = testing::runWithTerminalStderr(
      {SONAVINE_BINARY_DIR "/bin/quivelda-cli", "render", "song.son", "shown.mid", "--wav", "shown.wav"}, "out.txt");
  ASSERT_EQ(shown.exitCode, 0) << shown.terminal;
  const std::string& t = shown.terminal;
  EXPECT_EQ(t.rfind("\rrendering ", 0), 0u) << t;
  EXPECT_NE(t.find("rendering 0:00:30:0 / 0:00:30:0  100 %"), std::string::npos) << t;
  EXPECT_EQ(t.find('\n'), t.size() - 1) << t;  // one line, ended once (the terminal adds its \r)
  EXPECT_EQ(testing::readFileText("out.txt"), "");
  EXPECT_EQ(testing::readFileBytes("shown.mid"), testing::readFileBytes("piped.mid"));
  EXPECT_EQ(testing::readFileBytes("shown.wav"), testing::readFileBytes("piped.wav"));

  // Without --wav the render takes no time worth showing.
  const testing::TerminalRun midiOnly = testing::runWithTerminalStderr(
      {SONAVINE_BINARY_DIR "/bin/quivelda-cli", "render", "song.son", "only.mid"}, "out.txt");
  EXPECT_EQ(midiOnly.exitCode, 0);
  EXPECT_EQ(midiOnly.terminal, "");
}

}  // namespace
}  // namespace sonavine
