/*
 * Checks how ConfigurationFile moves settings between a fixed 2192-byte file and a
 * CompositionModel. A typical test prepares the file's bytes, runs an operation, then compares the
 * model, the bytes on disk and the messages collected by the recording shell. readConfiguration
 * fills the model and puts a default file in place of an absent or short one, while configRead and
 * configWrite work on a byte range and rebuild what is absent from the model's values. Failures
 * reach the user through the shell, so a silent recovery is proved by an empty message list.
 */
#include "files/configuration_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/composition_model.h"
#include "tests/support/recording_shell.h"
#include "tests/support/failing_disk.h"
#include "tests/support/file_bytes.h"
#include "tests/support/odd_files.h"

namespace sonavine {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::writeFileBytes;

constexpr const char* kFileName = "Sonavine.CFA";

// Stops at the first zero byte, so the text must end inside the vector; a field filled to its last
// byte would run on into the next one.
std::string textAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset));
}
// The cast brings back the sign: bytes FF FF make 65535, which becomes -1, the default of
// controllers other than 1, 7 and 64.
int16_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
void putWord(std::vector<uint8_t>& bytes, size_t offset, int16_t v) {
  bytes[offset] = static_cast<uint8_t>(v & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
// Copies the terminator too, hence the + 1, and checks no field width: "Ctl95" takes six bytes of
// a 20-byte name.
void putText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text) {
  std::memcpy(bytes.data() + offset, text.c_str(), text.size() + 1);
}

// A complete file that differs from the defaults everywhere it can.
std::vector<uint8_t> customFile() {
  // The zero fill pads the fields behind their texts. Output choice 1 and controller values from
  // 100 up match none of the defaults 0, -1 and 32767, so a default that slips into a result
  // stands out.
  std::vector<uint8_t> bytes(kConfigurationSize, 0);
  putWord(bytes, 0, 1);
  putText(bytes, 2, "songs/waltz.son");
  for (int n = 0; n < kControllers; ++n) {
    putText(bytes, controllerNameOffset(n), "Ctl" + std::to_string(n));
    putWord(bytes, controllerValueOffset(n), static_cast<int16_t>(100 + n));
  }
  return bytes;
}

// Members are built in declaration order, so shell must stay before model and model before config,
// because the later ones take the earlier ones as constructor arguments. config gets no file name
// here, and the tests expect it to use kFileName.
class ConfigurationTest : public ::testing::Test {
 protected:
  ConfigurationTest() : model(shell), config(model, shell) {}

  void expectDefaultsInMemory() {
    EXPECT_EQ(model.outputChoice, 0);
    EXPECT_STREQ(model.compositionPath, "CPPP1.SON");
    for (int n = 0; n < kControllers; ++n) {
      // Controllers 1 and 64 start at 0, controller 7 at the largest 16-bit value, and the others
      // at -1.
      const int16_t expected = n == 1 || n == 64 ? 0 : n == 7 ? 32767 : -1;
      EXPECT_EQ(model.controllerDefaults[n], expected) << "controller " << n;
    }
  }

  testing::RecordingShell shell;
  CompositionModel model;
  ConfigurationFile config;
};

TEST_F(ConfigurationTest, FirstStartCreatesTheDefaultFile) {
  // Set away from the default first, so that finding 0 afterwards shows the read also resets
  // memory when it creates the file.
  model.outputChoice = 1;
  config.readConfiguration();

  const std::vector<uint8_t> bytes = readFileBytes(kFileName);
  // 2 bytes of output choice, 78 of path, and 96 controllers with a 20-byte name and a 2-byte
  // value: 2 + 78 + 96 * 22 = 2192.
  ASSERT_EQ(bytes.size(), 2192u);
  EXPECT_EQ(wordAt(bytes, 0), 0);
  EXPECT_EQ(textAt(bytes, 2), "CPPP1.SON");
  for (int n = 0; n < kControllers; ++n) {
    const std::string name = n == 1 ? "Modulation" : n == 7 ? "Volume" : n == 64 ? "Sustain" : "#777#";
    EXPECT_EQ(textAt(bytes, controllerNameOffset(n)), name) << "controller " << n;
    EXPECT_EQ(wordAt(bytes, controllerValueOffset(n)), model.controllerDefaults[n]) << "controller " << n;
  }
  expectDefaultsInMemory();
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
}

TEST_F(ConfigurationTest, CompleteFileIsReadAndLeftAlone) {
  std::vector<uint8_t> bytes = customFile();
  writeFileBytes(kFileName, bytes);

  config.readConfiguration();

  EXPECT_EQ(model.outputChoice, 1);
  EXPECT_STREQ(model.compositionPath, "songs/waltz.son");
  for (int n = 0; n < kControllers; ++n) EXPECT_EQ(model.controllerDefaults[n], 100 + n);
  // Reading a complete file must not write it back, not even in a normalised form.
  EXPECT_EQ(readFileBytes(kFileName), bytes);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
}

TEST_F(ConfigurationTest, StoredPathWithoutTerminatorStaysAString) {
  std::vector<uint8_t> bytes = customFile();
  // Fills the whole field, the terminator's place included. The loaded path is then 77 characters
  // long: the last stored byte gives way to the terminator.
  std::memset(bytes.data() + 2, 'A', kPathBytes);
  writeFileBytes(kFileName, bytes);

  config.readConfiguration();

  EXPECT_EQ(std::strlen(model.compositionPath), 77u);
}

TEST_F(ConfigurationTest, FileCutShortIsSilentlyReplacedByDefaults) {
  // Inside the output choice, inside the path, inside the controller table,
  // one byte short of complete.
  for (size_t length : {0u, 1u, 40u, 1000u, 2191u}) {
    // Lengths from 2 up still hold the custom output choice 1, yet memory must end with 0: a short
    // file counts as a whole, and none of its values may survive.
    SCOPED_TRACE(length);
    std::vector<uint8_t> bytes = customFile();
    bytes.resize(length);
    writeFileBytes(kFileName, bytes);

    config.readConfiguration();

    expectDefaultsInMemory();
    EXPECT_EQ(readFileBytes(kFileName).size(), 2192u);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
  }
}

TEST_F(ConfigurationTest, WritesTouchOnlyTheirBytesAndCloseTheFile) {
  writeFileBytes(kFileName, customFile());
  struct Case {
    long offset;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {controllerValueOffset(95), {0x34, 0x12}},  // the last two bytes, 2190 and 2191
      {controllerNameOffset(0), std::vector<uint8_t>(20, 'N')},
      {kOutputChoiceOffset, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // Read again for each case, because the writes add up: the second case must still find 34 12
    // at the end of the file.
    std::vector<uint8_t> expected = readFileBytes(kFileName);
    std::copy(c.data.begin(), c.data.end(), expected.begin() + c.offset);

    config.configWrite(c.offset, c.data.data(), c.data.size());

    EXPECT_EQ(readFileBytes(kFileName), expected);
    EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
    std::vector<uint8_t> back(c.data.size());
    EXPECT_TRUE(config.configRead(c.offset, back.data(), back.size()));
    EXPECT_EQ(back, c.data);
    EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
  }
  // A word goes in little-endian.
  config.writeWord(kOutputChoiceOffset, 0x0201);
  const std::vector<uint8_t> after = readFileBytes(kFileName);
  EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + 2), (std::vector<uint8_t>{0x01, 0x02}));
  // Ties the layout together: the last controller's value ends exactly where the file ends.
  EXPECT_EQ(controllerValueOffset(95) + 2, kConfigurationSize);
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(ConfigurationTest, PathOfSeventySevenCharactersComesBackAtTheNextStart) {
  config.readConfiguration();
  const std::string path = std::string(70, 'D') + "/X1.SON";
  ASSERT_EQ(path.size(), 77u);
  // Zero-filled, so copying 77 characters leaves the 78th byte as the terminator. This is the
  // longest path the field can hold as a string.
  char stored[kPathBytes] = {};
  std::memcpy(stored, path.c_str(), path.size());
  config.configWrite(kPathOffset, stored, kPathBytes);

  // A second model and configuration stand for the next start; the path can reach them only
  // through the file.
  CompositionModel next(shell);
  ConfigurationFile nextConfig(next, shell);
  nextConfig.readConfiguration();

  EXPECT_EQ(std::string(next.compositionPath), path);
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(ConfigurationTest, FileGoneWhileRunningIsRecreatedFromMemory) {
  config.readConfiguration();
  model.outputChoice = 1;
  std::strcpy(model.compositionPath, "SONGS/NOW.SON");
  model.controllerDefaults[7] = 100;
  fs::remove(kFileName);

  const int16_t value = 77;
  // The file is first rebuilt from memory and then patched, so controller 10 holds 77 while its
  // neighbour 8 has the -1 from the model.
  config.configWrite(controllerValueOffset(10), &value, sizeof value);

  std::vector<uint8_t> bytes = readFileBytes(kFileName);
  ASSERT_EQ(bytes.size(), 2192u);
  EXPECT_EQ(wordAt(bytes, kOutputChoiceOffset), 1);
  EXPECT_EQ(textAt(bytes, kPathOffset), "SONGS/NOW.SON");
  EXPECT_EQ(wordAt(bytes, controllerValueOffset(10)), 77);
  EXPECT_EQ(wordAt(bytes, controllerValueOffset(7)), 100);
  EXPECT_EQ(wordAt(bytes, controllerValueOffset(8)), -1);
  EXPECT_EQ(textAt(bytes, controllerNameOffset(7)), "#777#");  // names live only in the file
  EXPECT_EQ(model.controllerDefaults[10], -1);                 // a write changes the file only

  // A read recreates it too, and a file cut short keeps the bytes it has.
  fs::remove(kFileName);
  char name[20] = {};
  EXPECT_TRUE(config.configRead(controllerNameOffset(1), name, sizeof name));
  // A first start would have named this controller "Modulation"; a rebuild from memory has only
  // the placeholder to give.
  EXPECT_STREQ(name, "#777#");
  EXPECT_EQ(readFileBytes(kFileName).size(), 2192u);
  bytes = customFile();
  // 100 bytes keep controller 0's name but not controller 1's. configRead completes such a file,
  // unlike readConfiguration, which replaces it with the defaults.
  bytes.resize(100);
  writeFileBytes(kFileName, bytes);
  EXPECT_TRUE(config.configRead(controllerNameOffset(0), name, sizeof name));
  EXPECT_STREQ(name, "Ctl0");
  EXPECT_EQ(textAt(readFileBytes(kFileName), controllerNameOffset(1)), "#777#");
  EXPECT_EQ(model.outputChoice, 1);
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(ConfigurationTest, ReadBeyondTheEndIsADiskError) {
  config.readConfiguration();
  char buffer[4];
  // Asks for bytes 2190 to 2193, of which two exist. A partial read counts as a failure and is
  // reported.
  EXPECT_FALSE(config.configRead(kConfigurationSize - 2, buffer, sizeof buffer));
  ASSERT_EQ(shell.texts(), std::vector<std::string>{"Disk or file error "});
  EXPECT_EQ(shell.messages[0].caption, "!!!!!!!!");
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
}

TEST_F(ConfigurationTest, FileThatCannotBeReadIsADiskErrorAndLeftAlone) {
  // Neither a directory nor a FIFO is a configuration, nor replaced by one;
  // the FIFO is not waited on.
  for (const char* kind : {"directory", "fifo"}) {
    SCOPED_TRACE(kind);
    // Clears what the previous round left under the name, since neither mkfifo nor the directory
    // could be created over it.
    fs::remove_all(kFileName);
    if (std::string(kind) == "fifo")
      ASSERT_EQ(mkfifo(kFileName, 0644), 0);
    else
      fs::create_directory(kFileName);
    shell.clear();
    // Values unlike the defaults, so that a failed read which still reset the model would be seen.
    std::strcpy(model.compositionPath, "MINE.SON");
    model.outputChoice = 1;
    model.controllerDefaults.fill(5);

    config.readConfiguration();
    const int16_t choice = 0;
    config.configWrite(kOutputChoiceOffset, &choice, sizeof choice);
    char name[20];
    EXPECT_FALSE(config.configRead(controllerNameOffset(0), name, sizeof name));

    // One message for each of the three operations above, which is why the shell is cleared at the
    // start of the round.
    EXPECT_EQ(shell.texts(), std::vector<std::string>(3, "Disk or file error "));
    EXPECT_EQ(shell.messages[0].caption, "!!!!!!!!");
    EXPECT_STREQ(model.compositionPath, "MINE.SON");
    EXPECT_EQ(model.outputChoice, 1);
    EXPECT_EQ(model.controllerDefaults[7], 5);
    EXPECT_EQ(fs::status(kFileName).type(), std::string(kind) == "fifo" ? fs::file_type::fifo
                                                                        : fs::file_type::directory);
    EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
  }
}

TEST_F(ConfigurationTest, FileThatCannotBeCreatedIsAFileError) {
  CompositionModel other(shell);
  // The folder does not exist, so the file can be neither read nor created. The caption then
  // carries the path as given here, and the folder is not made on the way.
  ConfigurationFile nowhere(other, shell, "NODIR/Sonavine.CFA");
  other.controllerDefaults.fill(5);

  nowhere.readConfiguration();

  ASSERT_EQ(shell.texts(), std::vector<std::string>{"File error "});
  const Message& m = shell.messages[0];
  EXPECT_EQ(m.caption, "NODIR/Sonavine.CFA");
  EXPECT_EQ(m.icon, MessageIcon::None);
  EXPECT_EQ(m.owner, MessageOwner::None);
  EXPECT_STREQ(other.compositionPath, "CPPP1.SON");
  EXPECT_EQ(other.controllerDefaults[7], 5);  // nothing else changes
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
  EXPECT_FALSE(fs::exists("NODIR"));
}

// A FIFO in the file's place never holds the program: every operation
// returns, says that it failed, and leaves the FIFO where it was.
TEST_F(ConfigurationTest, AFifoInItsPlaceNeverHoldsTheProgram) {
  ASSERT_TRUE(testing::makeOddFile(testing::OddFile::Fifo, kFileName));
  config.readConfiguration();
  EXPECT_FALSE(shell.messages.empty());
  // Cleared so that the next check sees only what configRead reports, not the message from
  // readConfiguration.
  shell.clear();
  char path[kPathBytes] = {};
  EXPECT_FALSE(config.configRead(kPathOffset, path, kPathBytes));
  EXPECT_FALSE(shell.messages.empty());
  EXPECT_TRUE(fs::is_fifo(kFileName));
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
}

TEST_F(ConfigurationTest, WriteThatNeverReachesTheDiskIsReported) {
  writeFileBytes(kFileName, customFile());
  {
    // The limit of 1000 lies below the 2192 bytes to write. The inner block ends it before the
    // checks, which then find the old file complete: a failed write must not leave a mixture.
    testing::DiskFullAt full(1000);
    config.writeDefaultConfiguration();
  }
  EXPECT_EQ(shell.texts(), std::vector<std::string>{"Disk or file error "});
  EXPECT_EQ(readFileBytes(kFileName), customFile());
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
}

}  // namespace
}  // namespace sonavine
