/*
 * Checks how the MIDI OUT dialog turns typed text into settings and when these reach the model.
 * The two reading functions are tried alone, with empty, negative and oversized text among the
 * cases. The dialog tests work the real controls by their ids: a script is queued with
 * whenDialogOpens, ConfigureMidiOut runs the dialog, and the model is examined once that call
 * returns.
 */
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "controllers/midi_out_configuration.h"
#include "engine/composition_model.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"
#include "tests/support/library_buttons.h"

namespace sonavine {
namespace {

using testing::whenDialogOpens;

// Results are multiples of 24, rounded down and held within 48 to 768: 767 gives 31 * 24 = 744,
// and 47 is raised to 48. Zero and text without a number stay 0, while -5 is raised to the lower
// limit.
TEST(MidiOutReadings, TimeBase) {
  const struct {
    const char* typed;
    int16_t expected;
  } cases[] = {{"50", 48},   {"100", 96},  {"1000", 768}, {"24", 48},     {"-5", 48},
               {"0", 0},     {"", 0},      {"abc", 0},    {"65536", 768}, {"9999999999999999999999", 768},
               {"240", 240}, {"767", 744}, {"47", 48}};
  for (const auto& c : cases) EXPECT_EQ(readTimeBase(c.typed), c.expected) << '"' << c.typed << '"';
}

// The limits are 1 and 350, and only the first three characters count: 1205 reads as 120, not as
// 350.
TEST(MidiOutReadings, Tempo) {
  const struct {
    const char* typed;
    uint16_t expected;
  } cases[] = {{"0", 1}, {"", 1}, {"-7", 1}, {"999", 350}, {"350", 350}, {"120", 120}, {"1205", 120}};
  for (const auto& c : cases) EXPECT_EQ(readTempo(c.typed), c.expected) << '"' << c.typed << '"';
}

class MidiOutDialog : public ::testing::Test {
 protected:
  static QLineEdit* edit(TemplateDialog& d, int id) { return static_cast<QLineEdit*>(d.control(id)); }
  // On the round mark: a radio button answers only over its mark and text.
  static void clickSwitch(TemplateDialog& d, int id) {
    QTest::mouseClick(d.control(id), Qt::LeftButton, {}, QPoint(8, d.control(id)->height() / 2));
  }

  sonavine::testing::RecordingShell shell;
  CompositionModel model{shell};
  DialogHost host{nullptr, sonavine::testing::libraryButtons(), shell};
};

TEST_F(MidiOutDialog, OpensWithTheSettings) {
  model.sendStart = 1;
  model.tempo = 120;
  model.timeBase = 96;
  TConfig dialog(host, model);
  dialog.Create();
  EXPECT_EQ(dialog.windowTitle(), "MIDI OUT");
  EXPECT_EQ(dialog.size(), QSize(224, 362));
  const bool expected[] = {true, true, false, false};
  for (int id = 101; id <= 104; ++id)
    EXPECT_EQ(static_cast<QAbstractButton*>(dialog.control(id))->isChecked(), expected[id - 101]) << id;
  EXPECT_EQ(edit(dialog, 106)->text(), "120");
  EXPECT_EQ(edit(dialog, 105)->text(), "96");
  EXPECT_EQ(edit(dialog, 106)->maxLength(), 3);
  EXPECT_EQ(dialog.control(1)->pos(), QPoint(82, 292));
}

TEST_F(MidiOutDialog, ClicksSwitchAtOnceAndOkReadsTheFields) {
  // The script has to be queued first, because ConfigureMidiOut does not return until the dialog
  // has closed.
  whenDialogOpens([](TemplateDialog& d) {
    clickSwitch(d, 104);
    clickSwitch(d, 101);
    clickSwitch(d, 101);  // back again
    edit(d, 106)->setText("0");
    edit(d, 105)->setText("1000");
    QTest::mouseClick(d.control(1), Qt::LeftButton);
  });
  ConfigureMidiOut(host, model);
  EXPECT_EQ(model.sendClock, 1);
  EXPECT_EQ(model.sendProgramChange, 1);
  EXPECT_EQ(model.tempo, 1);
  EXPECT_EQ(model.timeBase, 768);
}

TEST_F(MidiOutDialog, EscapeKeepsTempoAndTimeBaseButNotTheSwitches) {
  whenDialogOpens([](TemplateDialog& d) {
    clickSwitch(d, 103);
    EXPECT_TRUE(static_cast<QAbstractButton*>(d.control(103))->isChecked());
    edit(d, 106)->setText("99");
    edit(d, 105)->setText("48");
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  // Nothing set the model before this call, so 240 is its starting value for both fields. The
  // switch had already written its flag, and Escape does not take that back.
  ConfigureMidiOut(host, model);
  EXPECT_EQ(model.sendStop, 1);
  EXPECT_EQ(model.tempo, 240);
  EXPECT_EQ(model.timeBase, 240);
}

}  // namespace
}  // namespace sonavine
