#include <QAction>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/sonavine_app.h"
#include "app/main_window.h"
#include "engine/composition_model.h"
#include "tests/support/library_buttons.h"
#include "tests/support/recording_shell.h"
#include "tests/support/file_bytes.h"

namespace sonavine {
namespace {

namespace fs = std::filesystem;
using sonavine::testing::readFileBytes;
using sonavine::testing::writeFileBytes;

// The whole program as it starts, on the real configuration and composition
// files in the case's scratch directory.
class StartUp : public ::testing::Test {
 protected:
  bool said(const std::string& text, const std::string& caption) const {
    return std::any_of(shell.messages.begin(), shell.messages.end(),
                       [&](const Message& m) { return m.text == text && m.caption == caption; });
  }
  static void copyDemo() { fs::copy_file(SONAVINE_SOURCE_DIR "/demo/CPPP1.SON", "CPPP1.SON"); }
  // A complete configuration naming path, every controller without a default.
  static std::vector<uint8_t> configurationNaming(const char* path) {
    std::vector<uint8_t> bytes(2192, 0);
    std::memcpy(bytes.data() + 2, path, std::strlen(path));
    for (int n = 0; n < 96; ++n) bytes[100 + 22 * n] = bytes[101 + 22 * n] = 0xFF;
    return bytes;
  }

  sonavine::testing::RecordingShell shell;
  SonavineApp app{shell, sonavine::testing::libraryButtons()};
};

TEST_F(StartUp, WithoutConfigurationWritesTheDefaultsAndTriesTheirComposition) {
  app.start();
  EXPECT_EQ(readFileBytes("Sonavine.CFA").size(), 2192u);
  const auto& defaults = app.model().controllerDefaults;
  EXPECT_EQ(defaults[1], 0);
  EXPECT_EQ(defaults[7], 32767);
  EXPECT_EQ(defaults[64], 0);
  EXPECT_EQ(std::count(defaults.begin(), defaults.end(), -1), 93);
  // CPPP1.SON is not here: an empty composition, and the name stays remembered.
  EXPECT_TRUE(said("Bad file", "CPPP1.SON"));
  EXPECT_STREQ(app.model().compositionPath, "CPPP1.SON");
  EXPECT_TRUE(app.mainWindow().isVisible());
  EXPECT_TRUE(app.mainWindow().refreshPending());
}

TEST_F(StartUp, AShortConfigurationIsReplacedAndTheDemoLoads) {
  copyDemo();
  std::vector<uint8_t> cut = configurationNaming("OTHER.SON");
  cut.resize(1000);
  writeFileBytes("Sonavine.CFA", cut);
  app.start();
  EXPECT_EQ(readFileBytes("Sonavine.CFA").size(), 2192u);
  EXPECT_FALSE(said("Bad file", "CPPP1.SON"));
  EXPECT_FALSE(said("Bad file", "OTHER.SON"));
  EXPECT_STREQ(app.model().compositionPath, "CPPP1.SON");
  const auto& slots = app.model().slots;
  EXPECT_TRUE(std::any_of(slots.begin(), slots.end(), [](const LoopSlot& s) { return s.loop != nullptr; }));
}

TEST_F(StartUp, AValidConfigurationWithAThreeCharacterPathLoadsNothing) {
  copyDemo();
  const std::vector<uint8_t> config = configurationNaming("ABC");
  writeFileBytes("Sonavine.CFA", config);
  app.start();
  // Past the output choice, which the output selection may rewrite on this
  // machine's devices, the file is read and left as it was.
  const std::vector<uint8_t> after = readFileBytes("Sonavine.CFA");
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + 2, after.end()), std::vector<uint8_t>(config.begin() + 2, config.end()));
  EXPECT_STREQ(app.model().compositionPath, "");
  const auto& slots = app.model().slots;
  EXPECT_TRUE(std::none_of(slots.begin(), slots.end(), [](const LoopSlot& s) { return s.loop != nullptr; }));
  const auto& defaults = app.model().controllerDefaults;
  EXPECT_EQ(std::count(defaults.begin(), defaults.end(), -1), 96);
}

// The export renders through the MIDI devices' synthesiser: a build without
// them greys the item.
TEST_F(StartUp, TheSoundExportIsOfferedExactlyWhereTheDevicesAreBuilt) {
  app.start();
  const QAction* item = nullptr;
  for (const QAction* action : app.mainWindow().mainMenu().actions())
    if (action->data().toInt() == kCmdExportSound) item = action;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->isEnabled(), SONAVINE_TEST_WITH_DEVICES != 0);
}

TEST_F(StartUp, ARemovedCompositionIsReportedAtEveryStartAndKeptInTheConfiguration) {
  writeFileBytes("Sonavine.CFA", configurationNaming("GONE.SON"));
  app.start();
  EXPECT_TRUE(said("Bad file", "GONE.SON"));
  const std::vector<uint8_t> after = readFileBytes("Sonavine.CFA");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data() + 2)), "GONE.SON");
}

}  // namespace
}  // namespace sonavine
