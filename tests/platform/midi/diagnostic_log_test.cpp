/*
 * Sends lines through the process-wide log and reads back the two places they can land, a captured
 * standard error and log.txt in the working directory. The first test walks the setting through
 * its values with two fixed lines; the second lets real device opening fail and looks for the
 * reasons logged. Both call configureLog(nullptr) before reading, because that closes the file and
 * puts its text on disk.
 */
#include "platform/midi/diagnostic_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/midi/alsa_port_device.h"
#include "platform/midi/fluidsynth_synth.h"
#include "platform/midi/system_outputs.h"
#include "tests/support/captured_stderr.h"
#include "tests/support/file_bytes.h"

namespace sonavine {
namespace {

using testing::readFileText;

TEST(DiagnosticLog, TheSettingChoosesNowhereStandardErrorOrAnAppendedFile) {
  struct Case {
    const char* setting;
    std::string toStderr;
    std::string toFile;
  };
  // logLine is given "one\n" and logFormat a text with no newline, yet each must come out as one
  // line ending in a single newline, after "sonavine: " and the topic.
  const std::string lines = "sonavine: test: one\nsonavine: test: 2 and two\n";
  const Case cases[] = {
      {nullptr, "", "before\n"},
      {"", "", "before\n"},
      {"0", "", "before\n"},
      {"1", lines, "before\n"},
      {"log.txt", "", "before\n" + lines},  // appended after what the file held
      {"no/such/folder/log.txt", "", "before\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    // The temporary stream closes at the end of this statement, so "before\n" is on disk before
    // the log opens the file, and nothing appended by an earlier case remains.
    std::ofstream("log.txt", std::ios::trunc) << "before\n";
    testing::CapturedStderr err;
    configureLog(c.setting);
    logLine("test", "one\n");
    logFormat("test", "%d and %s", 2, "two");
    configureLog(nullptr);  // closes the file
    const std::string printed = err.release();
    // The null check must come first, since building a std::string from a null pointer is
    // undefined.
    if (c.setting && std::string(c.setting) == "no/such/folder/log.txt") {
      // A file that cannot be opened says so once, and the lines go to stderr.
      EXPECT_EQ(printed.find("sonavine: log: cannot open \"no/such/folder/log.txt\""), 0u) << printed;
      EXPECT_NE(printed.find(lines), std::string::npos) << printed;
    } else {
      EXPECT_EQ(printed, c.toStderr);
    }
    EXPECT_EQ(readFileText("log.txt"), c.toFile);
    EXPECT_EQ(logEnabled(), false);
  }
}

// Without any device, the log tells why each is missing, with the
// libraries' own words beside ours, and nothing reaches stderr.
TEST(DiagnosticLog, SaysWhyEachDeviceIsMissingWithTheLibrariesOwnMessages) {
  if (AlsaPortDevice::sequencerAvailable()) GTEST_SKIP() << "this machine has an ALSA sequencer";
  // Both variables must be set before the outputs are made, as libjack reads them when a client
  // opens; the second keeps it from starting a server itself.
  setenv("JACK_DEFAULT_SERVER", "sonavine_no_server_here", 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  std::filesystem::create_directories("no_sounds");

  // Capturing begins before any library is called, so a message a library prints directly would
  // also fail the empty check below.
  testing::CapturedStderr err;
  configureLog("log.txt");
  SystemOutputsOptions options;
  options.soundfontRoot = "no_sounds";
  SystemOutputs outputs(options);
  EXPECT_TRUE(outputs.describe().empty());
  EXPECT_FALSE(FluidSynthSynth::create("missing.sf2"));
  configureLog(nullptr);
  EXPECT_EQ(err.release(), "");

  const std::string log = readFileText("log.txt");
  // Each text is searched from the start of the log, so order is not tested. The JACK line is
  // matched in two pieces, leaving the status digits between them free.
  for (const char* expected : {
           "sonavine: outputs: no soundfont in no_sounds/sf2 or no_sounds/sf3: no internal synthesiser\n",
           "sonavine: alsa-lib: ",  // alsa-lib's own
           "sonavine: ALSA port: no ALSA sequencer: ",
           "sonavine: JACK port: no JACK client (status 0x",
           ": no server is running)\n",
           "sonavine: libjack: ",           // libjack's own complaint
           "sonavine: fluidsynth: error: ",  // FluidSynth's own
           "sonavine: synthesiser: the soundfont \"missing.sf2\" does not load\n",
       })
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
}

}  // namespace
}  // namespace sonavine
