// A composition built with the mouse (and the keyboard for names and
// numbers) in the real windows from the main window on: two loops made in
// the loop editor, placed with a silence and a synchronisation top, one
// moved, one thrown in the dustbin and taken back, played recorded through
// the play button and saved through the file dialog. The recorded MIDI file
// is byte for byte what quivelda-cli render makes of the saved composition,
// and the next start finds the composition loaded.

#include <algorithm>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/loops_manager.h"
#include "prompts/time_prompt.h"
#include "tests/app/arrangement.h"
#include "tests/app/arrangement_steps.h"
#include "tests/cli/cli_run.h"
#include "tests/loop_editing/loop_editing_rig.h"
#include "tests/platform/qt/close_box.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mido_reader.h"
#include "tests/support/smf_checker.h"
#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

using namespace testing::steps;
using testing::Arrangement;
using testing::Configuration;
using testing::type;
using testing::whenDialogOpens;

using namespace boucle_controls;

constexpr int kTokenSinYButton = kFirstTokenButton + kTokenSinY;
constexpr int kTokenPlusButton = kFirstTokenButton + kTokenPlus;
constexpr int kTokenYButton = kFirstTokenButton + kTokenY;
constexpr int kTokenZButton = kFirstTokenButton + kTokenZ;
// "Synchronise 2 tracks" from the command menu.
void synchronise(Arrangement& a, const char* track, const char* onTrack, const char* seconds) {
  whenDialogOpens([&a, track, onTrack, seconds](TemplateDialog& first) {
    whenDialogOpens([&a, onTrack, seconds](TemplateDialog& second) {
      whenDialogOpens([&a, seconds](TemplateDialog& from) {
        typeTime(from, "0", "0", seconds, "0");
        clickOn(a, from.control(kIdOk));
      });
      type(second, kPromptField, onTrack);
      clickOn(a, second.control(kIdOk));
    });
    type(first, kPromptField, track);
    clickOn(a, first.control(kIdOk));
  });
  clickOn(a, a.toolbar().control(kIdMenu));
  QMenu& menu = a.frame.client().mainMenu();
  ASSERT_TRUE(menu.isVisible());
  QAction* item = menu.actions().value(6);
  ASSERT_EQ(item->text(), "Synchronise 2 tracks");
  const QPoint at = menu.actionGeometry(item).center();
  a.mouse.move(&menu, at);
  a.mouse.click(&menu, at);
}

std::vector<TrackEvent> at(std::initializer_list<std::pair<int16_t, int32_t>> codeAndTenths) {
  std::vector<TrackEvent> out;
  for (const auto& [code, tenths] : codeAndTenths) out.push_back({code, tenthsToTime(tenths)});
  return out;
}

TEST(EndToEnd, AMouseMadeCompositionPlaysAsTheCommandLineRendersItAndIsThereAtTheNextStart) {
  const std::vector<TrackEvent> track0 = at({{0, 15}, {104, 68}});  // Tune moved, the top taken back
  const std::vector<TrackEvent> track3 = at({{1, 22}, {100, 91}});  // Sweep, a silence
  {
    Arrangement a(Configuration::Read);
    // A first start: no composition yet under the remembered name.
    ASSERT_EQ(a.startMessages.size(), 1u);
    EXPECT_EQ(a.startMessages[0].text, "Bad file");
    ASSERT_STREQ(a.model.compositionPath, "CPPP1.SON");

    whenDialogOpens([&a](TemplateDialog& d) {
      typeTime(d, "0", "0", "12", "0");
      clickOn(a, d.control(kIdOk));
    });
    clickOn(a, a.compo().control(kIdTotalDuration));
    ASSERT_EQ(a.model.totalTenths, 120);

    createLoop(a, {.tokens{kTokenSinYButton, kTokenPlusButton, kTokenZButton},
                   .fields{{kChannel, "0"}, {kUnits, "8"}, {kLowValue, "60"}, {kHighValue, "72"},
                           {kUnitTimeStart, "12"}, {kUnitTimeEnd, "6"}, {kRandomSpace, "3"}, {kRandomTime, "4"}},
                   .buttons{kSymmetrical},
                   .name = "Tune"});
    createLoop(a, {.tokens{kTokenYButton},
                   .fields{{kChannel, "2"}, {kController, "10"}, {kUnits, "4"}, {kLowValue, "0"},
                           {kHighValue, "16000"}, {kUnitTimeStart, "20"}, {kUnitTimeEnd, "20"}},
                   .buttons{kControlKind},
                   .name = "Sweep"});
    ASSERT_NE(a.model.slots[0].loop, nullptr);
    ASSERT_NE(a.model.slots[1].loop, nullptr);
    EXPECT_STREQ(a.model.slots[0].loop->name, "Tune");
    EXPECT_STREQ(a.model.slots[1].loop->name, "Sweep");
    EXPECT_EQ(a.model.slots[1].loop->valueKind, kControl);

    useFromManager(a, 1);  // Tune
    placeOn(a, 0, 0);
    useFromManager(a, 2);  // Sweep
    placeOn(a, 3, 100);
    useFromManager(a, 0);  // a silence
    placeOn(a, 3, 400);
    synchronise(a, "0", "3", "5");
    ASSERT_EQ(a.events(0), at({{0, 0}, {104, 50}}));

    // Tune moved along its track; the top thrown away and taken back out of
    // the dustbin further on.
    a.mouse.press(a.view(0), Arrangement::at(0));
    a.mouse.move(a.view(0), Arrangement::at(40));
    a.mouse.move(a.view(0), Arrangement::at(66));
    a.mouse.release(a.view(0), Arrangement::at(66));
    QWidget* bin = a.toolbar().control(kIdDustbin);
    a.mouse.press(a.view(0), Arrangement::at(230));
    a.mouse.move(a.view(0), Arrangement::at(250));
    a.mouse.move(bin, bin->rect().center());
    a.mouse.move(bin, bin->rect().center());
    a.mouse.release(bin, bin->rect().center());
    ASSERT_EQ(a.events(0), at({{0, 15}}));
    a.mouse.move(&a.compo(), {300, 380});
    clickOn(a, bin);
    placeOn(a, 0, 300);
    ASSERT_EQ(a.events(0), track0);
    ASSERT_EQ(a.events(3), track3);
    // The play cursor back to the start.
    QWidget* marker = a.compo().control(kIdMarker);
    a.mouse.press(marker, {7, 5});
    a.mouse.move(marker, {7 - 600, 5});
    a.mouse.release(marker, {7 - 600, 5});
    ASSERT_EQ(a.model.compositionWindow.cursorX, 0);

    clickOn(a, a.compo().control(kIdRecordMidiFile));
    ASSERT_EQ(a.model.recordMidiFile, 1);
    answerName(a, "take");
    const testing::PlaySamples shown = testing::watchPlay(a, [&a] { clickOn(a, a.compo().control(kIdPlay)); });
    ASSERT_TRUE(QFile::exists("TAKE.MID"));
    EXPECT_TRUE(shown.playLit);
    EXPECT_TRUE(shown.lineShown);
    EXPECT_GT(shown.maxCursorX, 400);  // the time line went along
    EXPECT_EQ(shown.lightsLit, (std::map<int, bool>{{0, true}, {3, true}}));
    EXPECT_EQ(testing::soundingNotes(a.outputs.bytes()), (std::map<std::pair<int, int>, int>{}));

    QString proposed;
    acceptProposedFile(a, proposed);
    clickOn(a, a.toolbar().control(kIdSave));
    EXPECT_EQ(proposed, QDir::current().absoluteFilePath("CPPP1.SON"));
    ASSERT_TRUE(QFile::exists("CPPP1.SON"));
    EXPECT_EQ(a.shell.texts(), std::vector<std::string>(2, "Keep the changes (if any) ?"));
  }

  if (!SONAVINE_TEST_WITH_CLI) GTEST_SKIP() << "this build has no quivelda-cli to compare with";
  const auto r = testing::runProgram("quivelda-cli", "render CPPP1.SON CLI.MID");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<uint8_t> recorded = testing::readFileBytes("TAKE.MID");
  EXPECT_EQ(recorded, testing::readFileBytes("CLI.MID"));
  std::string error;
  const auto smf = testing::checkSmf(recorded, error);
  ASSERT_TRUE(smf) << error;
  EXPECT_EQ(smf->format, 1);
  const std::vector<std::string> lines = testing::readWithMido("TAKE.MID");
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].starts_with("type 1")) << lines[0];
  // Both loops sounded: notes on channel 0, controller 10 on channel 2 (the
  // file holds the channels up to the last track used).
  const auto has = [&lines](const char* text) {
    return std::any_of(lines.begin(), lines.end(), [text](const std::string& l) { return l.find(text) != l.npos; });
  };
  EXPECT_TRUE(has("note_on channel=0"));
  EXPECT_TRUE(has("control_change channel=2 control=10"));

  Arrangement again(Configuration::Read);
  EXPECT_TRUE(again.startMessages.empty());
  EXPECT_EQ(again.frame.windowTitle(), "Sonavine : CPPP1.SON");
  ASSERT_NE(again.model.slots[0].loop, nullptr);
  EXPECT_STREQ(again.model.slots[0].loop->name, "Tune");
  EXPECT_EQ(again.model.totalTenths, 120);
  EXPECT_EQ(again.events(0), track0);
  EXPECT_EQ(again.events(3), track3);
}

}  // namespace
}  // namespace sonavine
