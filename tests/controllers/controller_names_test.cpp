/*
 * Runs the command that names a controller, sets its initial value or removes its name, and checks
 * the configuration file, the model and the messages afterwards. A test brings the file into a
 * known state, queues the answers to the prompts, lets the command run through them, then reads
 * the file back and compares it byte by byte with contents built here. A cancelled prompt or a
 * failed save has to leave both the file and the defaults in memory as they were.
 */
#include "controllers/controller_names.h"

#include <cstring>

#include <gtest/gtest.h>

#include "tests/controllers/controller_fixture.h"
#include "tests/support/failing_disk.h"

namespace sonavine {
namespace {

using testing::PromptAnswer;
using testing::readFileBytes;
using testing::writeFileBytes;

constexpr const char* kCancelled = "Opération cancelled";

// A stored name takes 20 bytes with zeros behind the text, so remains of a longer old name would
// show up as a difference. At most 20 bytes may be passed: exactly 20 leave no terminator, and
// more would be copied past the end of the vector.
std::vector<uint8_t> nameField(const std::string& bytes) {
  std::vector<uint8_t> field(20, 0);
  std::memcpy(field.data(), bytes.data(), bytes.size());
  return field;
}

// Low byte first, as the value stands in the file behind the name: 100 gives hex 64 00, 32767
// gives FF 7F and -1 gives FF FF.
std::vector<uint8_t> word(int16_t value) { return {uint8_t(value & 0xFF), uint8_t(uint16_t(value) >> 8)}; }

// The file with its bytes from offset on replaced.
std::vector<uint8_t> patched(std::vector<uint8_t> bytes, long offset, const std::vector<uint8_t>& with) {
  // Overwrites in place and keeps the length, so offset plus the size of the new bytes must not
  // pass the end. Twenty bytes replace a name alone, 22 the name and its value.
  std::copy(with.begin(), with.end(), bytes.begin() + offset);
  return bytes;
}

class ControllerNames : public ::testing::Test, protected testing::ControllerFixture {
 protected:
  // Runs the command on the scripted answers; what the prompts showed.
  std::vector<std::string> run(const std::vector<PromptAnswer>& answers) {
    // The prompts write into this vector by reference while the command runs, so it has to outlive
    // the command, and the answers have to be queued before the command opens its first prompt.
    std::vector<std::string> shown;
    testing::answerPrompts(answers, shown);
    AddRemoveControl(host, model, config);
    return shown;
  }
};

TEST_F(ControllerNames, EachWayOfAnsweringChangesTheFileAndMemoryAsItShould) {
  // Nineteen characters and the terminator fill the 20-byte field exactly.
  const std::string nineteen = "ABCDEFGHIJKLMNOPQRS";
  struct Case {
    const char* what;
    int16_t testController;
    std::vector<PromptAnswer> answers;
    std::vector<std::string> shown;
    long offset;  // where the file changes; -1: it stays as it was
    std::vector<uint8_t> written;
    int controller;
    int16_t defaultAfter;
    int16_t testControllerAfter;
    bool cancelled;
  };
  // A removal writes only the 20 name bytes, which is why controller 7 keeps 32767. Letters drop
  // out of a typed number, so "1e3" leaves 13, stored as 0D 00. Escape at the value comes after a
  // complete name, yet the offset is -1: the name is not saved ahead of its value.
  const Case cases[] = {
      {"a new name and value", 1, {{"12"}, {"Breath"}, {"100"}}, {"1", "Contro-12", "0"}, controllerNameOffset(12),
       [] { auto r = nameField("Breath"); auto v = word(100); r.insert(r.end(), v.begin(), v.end()); return r; }(),
       12, 100, 12, false},
      {"an emptied value writes nothing", 3, {{"7"}, {"Level"}, {""}}, {"3", "Volume", "32767"}, -1, {}, 7, 32767, 3,
       true},
      {"an empty name removes, value kept", 64, {{"7"}, {""}}, {"64", "Volume"}, controllerNameOffset(7),
       nameField("#777#"), 7, 32767, 64, false},
      {"nineteen characters, a twentieth refused", 1, {{"95"}, {nineteen + "T"}, {"32767"}},
       {"1", "Contro-95", "0"}, controllerNameOffset(95),
       [&] { auto r = nameField(nineteen); r.push_back(0xFF); r.push_back(0x7F); return r; }(), 95, 32767, 95, false},
      {"Escape at the number", 1, {{std::nullopt}}, {"1"}, -1, {}, 1, 0, 1, true},
      {"an empty number", 1, {{""}}, {"1"}, -1, {}, 1, 0, 1, true},
      {"Escape at the name", 1, {{"2"}, {std::nullopt}}, {"1", "Contro-2"}, -1, {}, 2, -1, 1, true},
      {"Escape at the value writes not even the name", 1, {{"2"}, {"Pan"}, {std::nullopt}}, {"1", "Contro-2", "0"},
       -1, {}, 2, -1, 1, true},
      {"out of range is asked again", 1, {{"200\n64"}, {""}}, {"1", "Sustain"}, controllerNameOffset(64),
       nameField("#777#"), 64, 0, 1, false},
      {"letters are not typed", 1, {{"x7y"}, {"Vol"}, {"1e3"}}, {"1", "Volume", "32767"}, controllerNameOffset(7),
       [] { auto r = nameField("Vol"); auto v = word(13); r.insert(r.end(), v.begin(), v.end()); return r; }(),
       7, 13, 7, false},
      {"a negative number or a huge value is asked again, a plus is not typed", 1,
       {{"-7\n7"}, {"Vol"}, {"99999\n+5"}},
       {"1", "Volume", "32767"}, controllerNameOffset(7),
       [] { auto r = nameField("Vol"); auto v = word(5); r.insert(r.end(), v.begin(), v.end()); return r; }(),
       7, 5, 7, false},
      {"nine digits: the field keeps two", 1, {{"123456789"}, {std::nullopt}}, {"1", "Contro-12"}, -1, {}, 12, -1, 1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows count on starting from the defaults: the last expects controller 12 at -1, although
    // the first gave it 100.
    config.writeDefaultConfiguration();
    const std::vector<uint8_t> before = readFileBytes("Sonavine.CFA");
    const auto defaultsBefore = model.controllerDefaults;
    // The first prompt proposes this number, so it is also the first text expected in shown.
    model.testController = c.testController;
    shell.clear();

    EXPECT_EQ(run(c.answers), c.shown);
    const std::vector<uint8_t> after = readFileBytes("Sonavine.CFA");
    // Comparing the whole file also catches a write that strays into a neighbouring controller's
    // entry.
    EXPECT_EQ(after, c.offset < 0 ? before : patched(before, c.offset, c.written));
    EXPECT_EQ(model.controllerDefaults[c.controller], c.defaultAfter);
    // With the one controller's old value put back, the array must equal the copy taken before the
    // run, which proves that no other default moved.
    auto others = model.controllerDefaults;
    others[c.controller] = defaultsBefore[c.controller];
    EXPECT_EQ(others, defaultsBefore);
    EXPECT_EQ(model.testController, c.testControllerAfter);
    if (c.cancelled) {
      ASSERT_FALSE(shell.messages.empty());
      // The last message counts here, since a prompt may have reported something earlier in the
      // same run.
      const Message& m = shell.messages.back();
      EXPECT_EQ(m.text, kCancelled);
      EXPECT_EQ(m.caption, "New control");
      EXPECT_EQ(m.icon, MessageIcon::Information);
    } else {
      for (const Message& m : shell.messages) EXPECT_NE(m.text, kCancelled);
    }
    EXPECT_TRUE(port.messages.empty());  // nothing goes out until the defaults are sent
  }
}

// Stored texts are code page 1252: "Vélo" is 56 E9 6C 6F in the file.
TEST_F(ControllerNames, StoredNamesAreCodePage1252BothWays) {
  std::vector<uint8_t> bytes = readFileBytes("Sonavine.CFA");
  // The escape ends at "l", which is no hex digit. The accented letter is one byte here but two in
  // the UTF-8 text the prompt shows.
  const std::vector<uint8_t> velo = nameField("V\xE9lo");
  std::copy(velo.begin(), velo.end(), bytes.begin() + controllerNameOffset(20));
  writeFileBytes("Sonavine.CFA", bytes);
  EXPECT_EQ(run({{"20"}, {"Crème"}, {"5"}}), (std::vector<std::string>{"1", "Vélo", "0"}));
  const std::vector<uint8_t> after = readFileBytes("Sonavine.CFA");
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + controllerNameOffset(20), after.begin() + controllerNameOffset(20) + 20),
            nameField("Cr\xE8me"));
  // Four names: the default file's 1, 7 and 64, and the new 20, which comes third because the list
  // is ordered by number.
  const std::vector<NamedController> named = readNamedControllers("Sonavine.CFA");
  ASSERT_EQ(named.size(), 4u);
  EXPECT_EQ(named[2].name, "Crème");
  EXPECT_EQ(controllerEntry(named[2].number, named[2].name), "020=Crème");
}

TEST_F(ControllerNames, UnusableStoredNamesProposeTheNumberedName) {
  struct Case {
    std::vector<uint8_t> stored;
    std::string proposed;
  } cases[] = {
      {nameField("#777#"), "Contro-30"},
      {nameField(""), "Contro-30"},
      {std::vector<uint8_t>(20, 'A'), "Contro-30"},  // no terminator within the field
      {nameField(std::string(19, 'B')), std::string(19, 'B')},
  };
  // Each case fills all 20 bytes, so nothing of the previous one remains. Nineteen letters still
  // have their terminator and are proposed as they are.
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = readFileBytes("Sonavine.CFA");
    std::copy(c.stored.begin(), c.stored.end(), bytes.begin() + controllerNameOffset(30));
    writeFileBytes("Sonavine.CFA", bytes);
    EXPECT_EQ(proposedControllerName(config, 30), c.proposed);
  }
}

TEST_F(ControllerNames, AFailedSaveLeavesTheOldFileAndMemory) {
  const std::vector<uint8_t> before = readFileBytes("Sonavine.CFA");
  const auto defaultsBefore = model.controllerDefaults;
  {
    // The disk fails only within this block, so the file is read back under normal conditions.
    testing::DiskFullAt full(1000);
    run({{"12"}, {"Breath"}, {"100"}});
  }
  EXPECT_EQ(readFileBytes("Sonavine.CFA"), before);
  EXPECT_EQ(model.controllerDefaults, defaultsBefore);
  EXPECT_EQ(model.testController, 1);
  // Exactly one message: a failed save is not reported as a cancelled operation as well.
  EXPECT_EQ(shell.texts(), std::vector<std::string>{"Disk or file error "});
}

}  // namespace
}  // namespace sonavine
