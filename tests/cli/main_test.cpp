// quivelda-cli run as a real process through its entry: the commands' dispatch,
// usage, info and table, on composition files written here.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/composition_file.h"
#include "engine/composition_model.h"
#include "loops/formula.h"
#include "engine/version.h"
#include "tests/cli/cli_run.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

using testing::runProgram;

// Builds compositions with the program's own model, saves them in the current directory and runs
// quivelda-cli on them as a child process, checking the exit code and both output streams. CliTest
// holds the model and the shell that collects its messages, and writeComposition() makes the
// common file. The failure and damage tests then cut or overwrite that file's bytes by offset, so
// they depend on its slots 0 to 2 staying empty and slot 3 holding the first loop.
void writeBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // child process opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

class CliTest : public ::testing::Test {
 protected:
  CliTest() : model(shell) { model.initComposition(); }

  // Slot 3: "Rise", formula Y over 0..100 in 50 units, range 20..80.
  // Slot 8: a control loop. Track 2 starts slot 3, falls silent, and a sync top
  // on track 5 follows track 2.
  void writeComposition(const std::string& path) {
    model.newLoop();
    LoopRecord& loop = model.workingLoops[0];
    std::strcpy(loop.name, "Rise");
    ASSERT_TRUE(appendToken(loop, kTokenY, shell));
    model.storeLoop(0, 3);
    // The working loop is used again: slot 8 keeps the formula, units and range of Rise and
    // differs in name, kind and controller. Slot 3 is not touched by this, as the info listing
    // shows Rise still as a Notes loop.
    loop.valueKind = kControl;
    loop.controller = 7;
    std::strcpy(loop.name, "Vol");
    model.storeLoop(0, 8);
    // Times are given in tenths of a second: 15 is listed as 0:00:01.5, and 1234, or 123.4
    // seconds, as 0:02:03.4.
    model.insertEvent(2, 3, tenthsToTime(15));
    model.insertEvent(2, kSilenceCode, tenthsToTime(1234));
    model.insertEvent(5, 8, tenthsToTime(0));
    // insertSyncTop takes no time of its own, so the prompt has to be placed first; 600 tenths
    // puts the top at 0:01:00.0.
    model.promptTime = tenthsToTime(600);
    model.insertSyncTop(5, 2);
    model.tempo = 132;
    model.totalTenths = 2400;
    saveComposition(model, path);
    // The text after the assertion is evaluated only when it fails, so there is a first message to
    // read then.
    ASSERT_TRUE(shell.messages.empty()) << shell.texts()[0];
  }

  // Declared before model, because members are constructed in that order and the model is built
  // with this shell.
  testing::RecordingShell shell;
  CompositionModel model;
};

TEST_F(CliTest, InfoListsLoopsEventsSettingsAndTotalTime) {
  writeComposition("good.son");
  const auto r = runProgram("quivelda-cli", "info good.son");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  // The fragments are searched for one by one, so their order in the output is not checked; those
  // of several lines do fix the order of a track's events.
  for (const char* expected : {
           "tempo 132, time base 240",
           "total time 0:04:00.0 (2400 tenths)",
           "Loops (2)",
           "     3 Rise      Notes      0  prog 7        50  20..80       V = Y",
           "     8 Vol       Control    0  ctrl 7        50  20..80       V = Y",
           "  track 2, dynamic 127, 2 events\n    0:00:01.5  loop 3 Rise\n    0:02:03.4  silence\n",
           "  track 5, dynamic 127, 2 events\n    0:00:00.0  loop 8 Vol\n    0:01:00.0  synchronise with track 2\n",
           "  track 15, dynamic 127, no events",
       })
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n--- in ---\n" << r.out;
  // The tool never records the loaded path in a configuration file.
  EXPECT_FALSE(std::filesystem::exists("Sonavine.CFA"));
}

TEST_F(CliTest, TablePrintsTheComputedValues) {
  // The loop editor's examples, stored without their tables: the tool computes them.
  const auto store = [this](int slot, std::initializer_list<int16_t> tokens, double yFrom, double yTo) {
    model.newLoop();
    LoopRecord& loop = model.workingLoops[0];
    for (int16_t code : tokens) ASSERT_TRUE(appendToken(loop, code, shell));
    loop.yFrom = yFrom;
    loop.yTo = yTo;
    model.storeLoop(0, slot);
  };
  store(3, {kTokenY}, 0, 100);
  store(4, {kTokenSinZ}, 0, 100);
  store(5, {kTokenSinZ, kTokenTimes, kTokenY}, 100, 100);
  saveComposition(model, "examples.son");

  struct Case {
    const char* slot;
    int units;
    std::vector<int> first;  // the table starts with these
    std::vector<int> last;   // and ends with these
    std::set<int> levels;    // when given, the only values it holds
  };
  // Slot 4 comes out at 49 units and holds only the two ends of the range, so its set of values is
  // checked in place of its start and end.
  const Case cases[] = {
      {"3", 50, {20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 33}, {76, 77, 78, 79, 80}, {}},
      {"4", 49, {}, {}, {20, 80}},
      {"5", 50, {50, 53, 57, 61, 64, 67, 70, 73, 75, 77, 78, 79, 79, 80, 79}, {46, 49}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    const auto r = runProgram("quivelda-cli", std::string("table examples.son ") + c.slot);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string word;
    int units = 0;
    lines >> word >> units;
    EXPECT_EQ(word, "units");
    EXPECT_EQ(units, c.units);
    std::vector<int> values;
    // Reading stops at the first word that is not a number, so stray text among the values shows
    // up as a short count below.
    for (int v; lines >> v;) values.push_back(v);
    // A loop of n units prints n + 1 values, 51 for 50 units. Stopping here on a wrong count also
    // keeps the iterator arithmetic below inside the vector.
    ASSERT_EQ(values.size(), size_t(c.units) + 1);
    if (!c.levels.empty()) {
      EXPECT_EQ(std::set<int>(values.begin(), values.end()), c.levels);
    }
    // An empty list compares two empty vectors and passes, which is how slot 4 skips this check
    // and the next.
    EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + c.first.size()), c.first);
    EXPECT_EQ(std::vector<int>(values.end() - c.last.size(), values.end()), c.last);
  }
  EXPECT_FALSE(std::filesystem::exists("Sonavine.CFA"));
}

TEST_F(CliTest, FailuresExitNonZeroWithTheProgramsMessages) {
  writeComposition("good.son");
  const std::string good = testing::readFileText("good.son");
  // Nine letters and a zero byte replace the first ten bytes one for one, so only the signature
  // differs from a good file.
  writeBytes("notson.son", "SonavineB" + std::string(1, '\0') + good.substr(10));
  // The signature and the three 3-byte tags of slots 0 to 2 take 19 bytes. The other 100 hold slot
  // 3's own tag and the first 97 bytes of its record.
  writeBytes("short.son", good.substr(0, 10 + 3 * 3 + 100));  // ends inside slot 3's loop
  writeBytes("nine.son", good.substr(0, 9));

  struct Case {
    const char* args;
    int exitCode;
    const char* err;  // must appear on standard error
  };
  // Exit code 1 stands for a file or slot that cannot be used, 2 for a command line that is
  // incomplete or unknown.
  const Case cases[] = {
      {"info missing.son", 1, "missing.son: Bad file"},
      {"info notson.son", 1, "notson.son: ! This is not a Sonavine file !"},
      {"info nine.son", 1, "nine.son: ! This is not a Sonavine file !"},
      {"info short.son", 1, "!!!!!!!!: Disk or file error "},
      {"table short.son 3", 1, "Disk or file error "},
      {"info bad+name.son", 1, "bad+name.son: Bad file name"},
      {"table good.son 100", 1, "slot \"100\" is not a number from 0 to 99"},
      {"table good.son -1", 1, "slot \"-1\" is not a number from 0 to 99"},
      {"table good.son 3x", 1, "slot \"3x\" is not a number from 0 to 99"},
      {"table good.son 7", 1, "slot 7 holds no loop"},
      {"table missing.son 3", 1, "Bad file"},
      {"table good.son", 2, "usage: quivelda-cli table FILE.SON SLOT"},
      {"info", 2, "usage: quivelda-cli info FILE.SON"},
      {"", 2, "usage:"},
      {"frobnicate good.son", 2, "unknown command \"frobnicate\""},
  };
  for (const Case& c : cases) {
    const auto r = runProgram("quivelda-cli", c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
    // A failed table command must not have begun its table, whose first word is "units".
    EXPECT_EQ(r.out.find("units"), std::string::npos) << c.args;
  }
  EXPECT_FALSE(std::filesystem::exists("Sonavine.CFA"));
}

// Help is asked for, so it goes to standard output with success; the same
// words mistyped stay a usage error.
TEST_F(CliTest, HelpAndVersionAnswerOnStandardOutputWithSuccess) {
  struct Case {
    const char* args;
    int exitCode;
    std::vector<const char*> out;  // each must appear on standard output
    const char* err;               // must appear on standard error ("" : it stays empty)
  };
  const std::vector<const char*> everyCommand = {"usage:", "quivelda-cli info FILE.SON", "quivelda-cli table FILE.SON SLOT",
                                                 "quivelda-cli render FILE.SON OUT.MID", "quivelda-cli play FILE.SON",
                                                 "quivelda-cli(1)"};
  // Help is found after a command and even behind its other arguments, but only as an exact word:
  // "--helpme" and "-v" count as unknown commands.
  const Case cases[] = {
      {"--help", 0, everyCommand, ""},
      {"-h", 0, everyCommand, ""},
      {"--version", 0, {"quivelda-cli " SONAVINE_VERSION "\n"}, ""},
      {"render --help", 0, {"usage: quivelda-cli render FILE.SON OUT.MID [--from H:M:S:T] [--wav OUT.WAV]"}, ""},
      {"render song.son out.mid -h", 0, {"usage: quivelda-cli render"}, ""},
      {"play -h", 0, {"usage: quivelda-cli play FILE.SON [--output internal|port]", "Ctrl-C"}, ""},
      {"info --help", 0, {"usage: quivelda-cli info FILE.SON"}, ""},
      {"table -h", 0, {"usage: quivelda-cli table FILE.SON SLOT"}, ""},
      {"--helpme", 2, {}, "unknown command \"--helpme\""},
      {"-v", 2, {}, "unknown command \"-v\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = runProgram("quivelda-cli", c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    for (const char* text : c.out) EXPECT_NE(r.out.find(text), std::string::npos) << text << " in: " << r.out;
    if (*c.err) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
    if (c.exitCode != 0) {
      EXPECT_EQ(r.out, "");
    }
  }
  // The version line is the whole answer.
  EXPECT_EQ(runProgram("quivelda-cli", "--version").out, "quivelda-cli " SONAVINE_VERSION "\n");
  // One case above asks for help on a render line that names out.mid, so the missing file shows
  // that nothing was rendered.
  EXPECT_FALSE(std::filesystem::exists("out.mid"));
}

TEST_F(CliTest, DamagedLoopRecordIsShownAndComputedSafely) {
  writeComposition("good.son");
  std::string bytes = testing::readFileText("good.son");
  const size_t loop = 10 + 3 * 3 + 3;  // slot 3's record, behind three empty tags and its own
  // Writes the low byte first, at an offset counted from the start of the record: 500, or 0x01F4,
  // is stored as F4 01, and offset 193 is byte 215 of the file.
  auto put16 = [&](size_t at, int16_t v) {
    bytes[loop + at] = char(v & 0xff);
    bytes[loop + at + 1] = char((v >> 8) & 0xff);
  };
  // The replacement is exactly ten bytes long, so the name field is full and has no terminating
  // zero, and the rest of the record does not shift.
  bytes.replace(loop, 10, "Name\x01\xe9xxxx");  // unterminated, with unprintable bytes
  bytes.replace(loop + 10, 77, std::string(77, 'x'));
  put16(95, 500);             // lastToken past the 32 tokens
  put16(193, 999);            // units
  put16(195, 90);             // lowValue above highValue
  put16(197, 10);
  // The length is passed because the literal holds zero bytes, at which a plain C string would
  // end.
  bytes.replace(loop + 161, 8, std::string("\0\0\0\0\0\0\xf8\x7f", 8));  // yFrom NaN
  writeBytes("damaged.son", bytes);

  const auto info = runProgram("quivelda-cli", "info damaged.son");
  EXPECT_EQ(info.exitCode, 0) << info.err;
  // Each unprintable byte is shown as a question mark, and the name ends after its ten bytes
  // although the bytes behind it are letters too.
  EXPECT_NE(info.out.find("     3 Name??xxxx "), std::string::npos) << info.out;

  const auto table = runProgram("quivelda-cli", "table damaged.son 3");
  ASSERT_EQ(table.exitCode, 0) << table.err;
  std::istringstream lines(table.out);
  std::string word;
  int units = -1;
  lines >> word >> units;
  // The bound lets the tool use one unit less than the 999 stored.
  EXPECT_GE(units, 998);
  for (int v; lines >> v;) {
    // With a NaN in the formula's range and the limits the wrong way round, each value must still
    // be one of the two stored limits.
    EXPECT_TRUE(v == 10 || v == 90) << v;
  }
}

}  // namespace
}  // namespace sonavine
