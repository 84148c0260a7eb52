// A composition built with the mouse alone in the real windows, played
// recorded through the play button and saved with the toolbar: the recorded
// MIDI file is byte for byte what quivelda-cli render makes of the saved
// composition.

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

#include "app/t_gestion.h"
#include "tests/app/arrangement.h"
#include "tests/cli/cli_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mido_reader.h"

namespace sonavine {
namespace {

using testing::Arrangement;
using testing::whenDialogOpens;

// "Use it" on the manager's entry in the given row; the item is then carried.
void useFromManager(Arrangement& a, int row) {
  whenDialogOpens([row](TemplateDialog& d) {
    auto& manager = static_cast<TGestion&>(d);
    manager.list()->setCurrentRow(row);
    manager.EvCommand(kIdUseIt, 0);
  });
  a.mouse.click(a.toolbar().control(kIdLoops), {5, 5});
}

void placeOn(Arrangement& a, int track, int x) {
  a.mouse.move(&a.compo(), {300, 380});
  a.mouse.move(a.view(track), Arrangement::at(x));
  a.mouse.click(a.view(track), Arrangement::at(x));
}

TEST(EndToEnd, TheRecordedPlayEqualsTheCommandLineRenderOfTheSavedFile) {
  Arrangement a;
  a.storeLoop(0, "Tune", {.channel = 0, .values{60, 62, 64, 67, 69}, .unitTime = 12, .unitTimeEnd = 6,
                          .symmetrical = 1, .randomSpace = 3, .randomTime = 4});
  a.storeLoop(1, "Sweep", {.channel = 9, .values{0, 40, 80, 127}, .unitTime = 20, .valueKind = kControl, .controller = 10});
  a.model.totalTenths = 120;
  a.compo().refreshComposition();

  useFromManager(a, 1);  // Tune
  placeOn(a, 0, 0);
  useFromManager(a, 2);  // Sweep
  placeOn(a, 3, 100);
  useFromManager(a, 0);  // a silence
  placeOn(a, 0, 400);
  // Tune moved along its track to 1/8 of the way, a silence thrown away and
  // taken back out of the dustbin onto another track.
  a.mouse.press(a.view(0), Arrangement::at(0));
  a.mouse.move(a.view(0), Arrangement::at(40));
  a.mouse.move(a.view(0), Arrangement::at(66));
  a.mouse.release(a.view(0), Arrangement::at(66));
  QWidget* bin = a.toolbar().control(kIdDustbin);
  a.mouse.press(a.view(0), Arrangement::at(450));
  a.mouse.move(a.view(0), Arrangement::at(470));
  a.mouse.move(bin, bin->rect().center());
  a.mouse.move(bin, bin->rect().center());
  a.mouse.release(bin, bin->rect().center());
  a.mouse.move(&a.compo(), {300, 380});
  a.mouse.click(bin, bin->rect().center());
  placeOn(a, 3, 300);
  ASSERT_EQ(a.events(0).size(), 1u);
  ASSERT_EQ(a.events(3).size(), 2u);
  // The play cursor back to the start.
  QWidget* marker = a.compo().control(kIdMarker);
  a.mouse.press(marker, {7, 5});
  a.mouse.move(marker, {7 - 600, 5});
  a.mouse.release(marker, {7 - 600, 5});
  ASSERT_EQ(a.model.cursorX, 0);

  QWidget* record = a.compo().control(kIdRecordMidiFile);
  a.mouse.click(record, record->rect().center());
  ASSERT_EQ(a.model.recordMidiFile, 1);
  whenDialogOpens([](TemplateDialog& d) {
    static_cast<QLineEdit*>(d.control(102))->setText("take");
    d.EvCommand(kIdOk, 0);
  });
  a.mouse.click(a.compo().control(kIdPlay), {5, 5});
  ASSERT_TRUE(QFile::exists("TAKE.MID"));
  a.toolbar().askFileName = [](bool) { return std::string("E2E.SON"); };
  a.mouse.click(a.toolbar().control(kIdSave), {5, 5});
  ASSERT_TRUE(QFile::exists("E2E.SON"));
  EXPECT_TRUE(a.shell.messages.empty());

  const auto r = testing::runProgram("quivelda-cli", "render E2E.SON CLI.MID");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<uint8_t> recorded = testing::readFileBytes("TAKE.MID");
  EXPECT_GT(recorded.size(), 100u);
  EXPECT_EQ(recorded, testing::readFileBytes("CLI.MID"));
  const std::vector<std::string> lines = testing::readWithMido("TAKE.MID");
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].starts_with("type 1")) << lines[0];
}

}  // namespace
}  // namespace sonavine
