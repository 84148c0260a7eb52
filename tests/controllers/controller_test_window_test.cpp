/*
 * Plays the controller test dialog through its list, slider, fields and buttons, and compares the
 * MIDI messages it sends, in order, with those expected. Opening sends the defaults and the
 * program; the play button then starts a note that a timer strikes again, and the slider sends
 * while playing is on. A change of controller, note, channel or program first silences the old
 * note and, where a controller default is concerned, restores it before the new setting applies.
 * The recorded messages are emptied after each check, so a comparison covers just the steps since
 * the last one.
 */
#include "controllers/controller_test_window.h"

#include <cstdio>

#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "controllers/controller_names.h"
#include "tests/controllers/controller_fixture.h"
#include "tests/support/clipped_texts.h"

namespace sonavine {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::readFileBytes;
using testing::writeFileBytes;

// Status bytes for the first channel; the channel is added to them, so kCc + 3 is B3, a control
// change on channel 3 counted from 0.
constexpr uint8_t kOn = 0x90, kOff = 0x80, kCc = 0xB0, kProgram = 0xC0;

// The controller defaults going out on all 16 channels, controller by controller.
std::vector<Bytes> defaultsOut(std::initializer_list<std::pair<int, int>> valueOf) {
  std::vector<Bytes> out;
  // The order matters to the comparisons: {7, 127} becomes B0 07 7F to BF 07 7F before the next
  // controller begins.
  for (auto [controller, value] : valueOf)
    for (int k = 0; k < 16; ++k) out.push_back({uint8_t(kCc + k), uint8_t(controller), uint8_t(value)});
  return out;
}

class ControllerTest : public ::testing::Test, protected testing::ControllerFixture {
 protected:
  // Opens the dialog on the configuration file, the messages of its opening
  // set aside.
  void open() {
    // A dialog left from an earlier opening is destroyed here first, which lets a test open
    // several in turn.
    dialog.emplace(host, model, output, config.path());
    dialog->Create();
    dialog->show();
    opening = port.bytes();
    port.messages.clear();
  }
  // Valid for the line edits: 102 is the controller number, 105 the note, 106 the channel and 108
  // the program. The cast is unchecked, so another kind of control must not be asked for.
  QLineEdit* field(int id) const { return static_cast<QLineEdit*>(dialog->control(id)); }
  QListWidget* list() const { return static_cast<QListWidget*>(dialog->control(101)); }
  QScrollBar* slider() const { return static_cast<QScrollBar*>(dialog->control(103)); }
  QString shownValue() const { return static_cast<QLabel*>(dialog->control(107))->text(); }
  // The button toggles: one click starts the note, the next stops it.
  void play() { QTest::mouseClick(dialog->control(9), Qt::LeftButton); }
  void type(int id, const QString& text) {
    field(id)->setFocus();
    // With the old text selected the first key replaces it. The dialog reacts to each key, so
    // "200" passes through 2 and 20 on the way. Empty text presses no key and leaves the field as
    // it was.
    field(id)->selectAll();
    QTest::keyClicks(field(id), text);
  }
  void finishEditing(int id) {
    // A line edit finishes its editing when it loses the focus. Sending the event directly has it
    // handled before this returns, without a second control to move to.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field(id), &out);
  }
  // Empties the record as it reads it; called without using the result, it discards what came
  // before.
  std::vector<Bytes> sent() {
    std::vector<Bytes> out = port.bytes();
    port.messages.clear();
    return out;
  }
  // Every note-on sent so far has its note-off after it.
  static bool noNoteLeftOn(const std::vector<Bytes>& all) {
    std::vector<std::pair<int, int>> on;
    for (const Bytes& m : all) {
      // Channel and note together form the key, so a note-off on channel 2 does not end a note
      // begun on channel 0. Program changes have two bytes; the third byte is read for note-ons
      // alone.
      const std::pair<int, int> key{m[0] & 0x0F, m.size() > 1 ? m[1] : -1};
      if ((m[0] & 0xF0) == kOn && m[2] > 0) on.push_back(key);
      if ((m[0] & 0xF0) == kOff) std::erase(on, key);
    }
    return on.empty();
  }

  // Declared in the derived class, so it is destroyed before the fixture's host, model and output
  // that it was given.
  std::optional<TTest> dialog;
  std::vector<Bytes> opening;
};

TEST_F(ControllerTest, OpensOnTheFirstNamedControllerAndSendsTheDefaults) {
  // Controller 40 has no name in the default file, so opening has to move to the first one listed.
  model.testController = 40;
  open();
  EXPECT_EQ(dialog->windowTitle(), "Test of the controllers");
  ASSERT_EQ(list()->count(), 3);
  EXPECT_EQ(list()->item(0)->text(), "001=Modulation");
  EXPECT_EQ(list()->item(1)->text(), "007=Volume");
  EXPECT_EQ(list()->item(2)->text(), "064=Sustain");
  EXPECT_EQ(list()->currentRow(), 0);
  EXPECT_EQ(model.testController, 1);
  EXPECT_EQ(field(102)->text(), "1");
  EXPECT_EQ(field(105)->text(), "64");
  EXPECT_EQ(field(106)->text(), "0");
  EXPECT_EQ(field(108)->text(), "7");
  EXPECT_EQ(shownValue(), "0");
  EXPECT_EQ(slider()->maximum(), 32767);
  EXPECT_EQ(slider()->value(), 0);
  const int limits[][2] = {{102, 4}, {105, 4}, {106, 3}, {108, 4}};
  for (auto [id, limit] : limits) EXPECT_EQ(field(id)->maxLength(), limit) << id;
  // Volume's 32767 goes out as its high byte, 127. Controllers whose default is -1 send nothing,
  // and the program follows after the 48 control changes.
  std::vector<Bytes> expected = defaultsOut({{1, 0}, {7, 127}, {64, 0}});
  expected.push_back({kProgram, 7});
  EXPECT_EQ(opening, expected);
  EXPECT_FALSE(dialog->playing());
}

// The old 8-point font left these texts no room to spare.
TEST_F(ControllerTest, ShowsItsTextsWholeTheListInsideItsFrame) {
  open();
  EXPECT_EQ(testing::clippedTexts(*dialog), std::vector<std::string>{});
  EXPECT_EQ(list()->count(), 3);
  EXPECT_EQ(list()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  const QRect frame = toPixels(DialogFont::SansSerif8, 4, 4, 63, 91);
  // The corner must match exactly, while the width only has to stay within the frame's right edge.
  EXPECT_EQ(list()->pos(), toPixels(DialogFont::SansSerif8, 8, 23, 55, 68).topLeft());
  EXPECT_LT(list()->geometry().right(), frame.right());
}

TEST_F(ControllerTest, WithoutNamedControllersStartsOnSevenAtTheTop) {
  std::vector<uint8_t> bytes = readFileBytes("Sonavine.CFA");
  // Six bytes include the terminator; with five, "Volume" would turn into "#777#e", a usable name.
  // The values behind the names stay, so controller 7 still stands at 32767.
  for (int n : {1, 7, 64}) std::memcpy(bytes.data() + controllerNameOffset(n), "#777#", 6);
  writeFileBytes("Sonavine.CFA", bytes);
  open();
  EXPECT_EQ(list()->count(), 0);
  EXPECT_EQ(model.testController, 7);
  EXPECT_EQ(field(102)->text(), "7");
  EXPECT_EQ(shownValue(), "32767");
  EXPECT_EQ(slider()->value(), 32767);
}

TEST_F(ControllerTest, AMissingFileGivesAnEmptyListAndNoMessage) {
  std::remove("Sonavine.CFA");
  open();
  EXPECT_EQ(list()->count(), 0);
  EXPECT_EQ(model.testController, 7);
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(ControllerTest, TheSliderSendsOnlyWhileTheNoteSounds) {
  open();
  slider()->setValue(20000);  // stopped: the thumb moves, nothing goes out
  EXPECT_TRUE(sent().empty());
  // The shown value does not follow the thumb while the note is stopped.
  EXPECT_EQ(shownValue(), "0");

  play();
  EXPECT_EQ(dialog->control(9)->property("lit").toBool(), true);
  EXPECT_TRUE(dialog->noteTimer().isActive());
  EXPECT_EQ(dialog->noteTimer().interval(), 1000);
  EXPECT_EQ(sent(), (std::vector<Bytes>{{kOn, 64, 127}}));
  slider()->setValue(25600);
  slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  slider()->triggerAction(QAbstractSlider::SliderPageStepSub);
  // From 25600 one step up gives 25601 and a page of 10 down gives 25591. Their high bytes are 100
  // and 99, and a move is sent even when its high byte repeats the last one.
  EXPECT_EQ(slider()->value(), 25591);
  slider()->setValue(25591);  // no move, nothing sent
  // Called directly, so the test need not wait a second for the timer.
  dialog->tick();
  EXPECT_EQ(sent(), (std::vector<Bytes>{{kCc, 1, 100}, {kCc, 1, 100}, {kCc, 1, 99}, {kOff, 64, 0}, {kOn, 64, 127}}));
  EXPECT_EQ(shownValue(), "25591");

  play();
  EXPECT_EQ(dialog->control(9)->property("lit").toBool(), false);
  EXPECT_FALSE(dialog->noteTimer().isActive());
  EXPECT_EQ(sent(), (std::vector<Bytes>{{kOff, 64, 0}}));
}

TEST_F(ControllerTest, ChoosingAControllerRestoresTheOldOneAndAppliesTheNew) {
  open();
  play();
  sent();
  list()->setCurrentRow(1);  // 007=Volume
  // The old controller gets its default back before the note stops, and the new default goes out
  // after that, ready for the next strike.
  EXPECT_EQ(sent(), (std::vector<Bytes>{{kCc, 1, 0}, {kOff, 64, 0}, {kCc, 7, 127}}));
  EXPECT_EQ(model.testController, 7);
  EXPECT_EQ(field(102)->text(), "7");
  EXPECT_EQ(slider()->value(), 32767);
  EXPECT_EQ(shownValue(), "32767");

  list()->setCurrentRow(-1);  // Qt's "no row": ignored
  // The row does change here, from -1 to 1, but controller 7 is already current, so there is
  // nothing to restore or send.
  list()->setCurrentRow(1);
  EXPECT_TRUE(sent().empty());

  // Typing the number of one with no default: made current, nothing of its own sent.
  type(102, "120");  // 1, 12, then 120 held at 95
  EXPECT_EQ(model.testController, 95);
  EXPECT_EQ(list()->currentRow(), -1);
  EXPECT_EQ(slider()->value(), 0);  // where controller 1 put it on the way
  EXPECT_EQ(sent(), (std::vector<Bytes>{
                        {kCc, 7, 127}, {kOff, 64, 0}, {kCc, 1, 0},  // "1"
                        {kCc, 1, 0}, {kOff, 64, 0},                 // "12"
                        {kOff, 64, 0},                              // "120"
                    }));
  // The note-off sent while typing did not end playing, so the slider still sends: 512 / 256 = 2.
  slider()->setValue(512);
  EXPECT_EQ(sent(), (std::vector<Bytes>{{kCc, 95, 2}}));

  type(102, "64");  // 6, then 64: the list follows
  EXPECT_EQ(list()->currentRow(), 2);
  EXPECT_EQ(model.testController, 64);

  finishEditing(102);  // the field shows what is stored
  type(102, "-3");
  finishEditing(102);
  EXPECT_EQ(model.testController, 0);
  EXPECT_EQ(field(102)->text(), "0");
}

TEST_F(ControllerTest, NoteChannelAndProgramFieldsFollowTheirRules) {
  // A default of 0 would look the same as a reset; 256 makes controller 1 recognisable in the
  // messages below.
  model.controllerDefaults[1] = 256;  // MIDI value 1
  open();
  play();
  sent();

  type(105, "200");  // 2, 20, then 200 held at 127
  EXPECT_EQ(model.testNote, 127);
  EXPECT_EQ(field(105)->text(), "200");  // until the next strike
  // Each key silences the note set before it: 64, then 2, then 20. The new note waits for the next
  // strike.
  EXPECT_EQ(sent(), (std::vector<Bytes>{{kOff, 64, 0}, {kOff, 2, 0}, {kOff, 20, 0}}));
  dialog->tick();
  EXPECT_EQ(field(105)->text(), "127");
  EXPECT_EQ(sent(), (std::vector<Bytes>{{kOff, 127, 0}, {kOn, 127, 127}}));

  type(106, "3");
  EXPECT_EQ(model.testChannel, 3);
  // The default is restored and the note stopped on the old channel before the controller is set
  // on the new one. In the other order the old channel would keep its changed value.
  EXPECT_EQ(sent(), (std::vector<Bytes>{{kCc, 1, 1}, {kOff, 127, 0}, {kCc + 3, 1, 1}}));
  dialog->tick();
  EXPECT_EQ(sent(), (std::vector<Bytes>{{kOff + 3, 127, 0}, {kOn + 3, 127, 127}}));

  type(108, "x");  // no number reads as 0
  EXPECT_EQ(model.testProgram, 0);
  EXPECT_EQ(sent(), (std::vector<Bytes>{{kCc + 3, 1, 1}, {kOff + 3, 127, 0}, {kProgram + 3, 0}, {kCc + 3, 1, 1}}));
  finishEditing(108);
  EXPECT_EQ(field(108)->text(), "0");

  type(106, "99");  // 9, then 99 held at 15
  EXPECT_EQ(model.testChannel, 15);
  sent();
  dialog->finish();
  // On finishing, the note stops first and the default follows, both on the channel chosen last.
  EXPECT_EQ(sent(), (std::vector<Bytes>{{kOff + 15, 127, 0}, {kCc + 15, 1, 1}}));
}

// Whatever is typed, the setting ends clamped and the field shows it once
// its editing finishes.
TEST_F(ControllerTest, EveryFieldEndsAsItsClampedValue) {
  const struct {
    int id;
    const char* typed;
    int16_t stored;
  } cases[] = {
      {102, "", 0},   {102, "abc", 0},  {102, "-5", 0},  {102, "123456789", 95},  // its first three count
      {105, "", 0},   {105, "x", 0},    {105, "-1", 0},  {105, "123456789", 123},
      {106, "", 0},   {106, "9a", 9},   {106, "-1", 0},  {106, "123456789", 15},
      {108, "", 0},   {108, "+5", 5},   {108, "-9", 0},  {108, "123456789", 127},
  };
  // The note field takes four characters but reads three, so "123456789" gives 123; the program
  // field ends at 127, as 1234 would when clamped.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " '" + c.typed + "'");
    // None of these starting values equals the result expected for its field, so an entry that was
    // ignored would fail.
    model.testController = 1;
    model.testNote = 64;
    model.testChannel = 2;
    model.testProgram = 7;
    open();
    type(c.id, c.typed);
    if (*c.typed == 0) field(c.id)->clear();
    finishEditing(c.id);
    const int16_t stored = c.id == 102 ? model.testController
                           : c.id == 105 ? model.testNote
                           : c.id == 106 ? model.testChannel
                                         : model.testProgram;
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(field(c.id)->text(), QString::number(c.stored));
  }
}

// However the dialog ends, the note stops, the current controller gets its
// default back and the test settings stay for new loops.
TEST_F(ControllerTest, EveryWayOutLeavesNoNoteOn) {
  const struct {
    const char* how;
    std::function<void(TemplateDialog&)> close;
    bool endsTheProgram = false;
  } ways[] = {
      {"OK", [](TemplateDialog& d) { QTest::mouseClick(d.control(1), Qt::LeftButton); }},
      {"Escape", [](TemplateDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close box", [](TemplateDialog& d) { d.close(); }},
      {"program end", [](TemplateDialog&) { QCoreApplication::exit(0); }, true},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    model.testNote = 64;
    model.testChannel = 0;
    sent();
    // Controller and channel change while the note is playing, so the ending has to clean up after
    // the latest settings and not those of the opening.
    testing::whenDialogOpens([&](TemplateDialog& d) {
      QTest::mouseClick(d.control(9), Qt::LeftButton);
      static_cast<QListWidget*>(d.control(101))->setCurrentRow(1);
      static_cast<QLineEdit*>(d.control(106))->setText("2");
      way.close(d);
    });
    TestTheControls(host, model, output, config.path());
    if (way.endsTheProgram) testing::runAgainAfterExit();
    const std::vector<Bytes> all = sent();
    EXPECT_TRUE(noNoteLeftOn(all));
    ASSERT_FALSE(all.empty());
    // Controller 7 at its default on channel 2 comes last, after the note-off.
    EXPECT_EQ(all.back(), (Bytes{kCc + 2, 7, 127}));
    EXPECT_EQ(model.testController, 7);
    EXPECT_EQ(model.testChannel, 2);
  }
}

// Named in one run of the program, found in the next.
TEST_F(ControllerTest, AControllerNamedIsListedWithItsValueAtTheNextOpening) {
  std::vector<std::string> shown;
  testing::answerPrompts({{"7"}, {"Volume"}, {"25600"}}, shown);
  AddRemoveControl(host, model, config);
  EXPECT_TRUE(port.messages.empty());

  // A second model, configuration and output stand for the next run. They share only the file and
  // the port, so the 100 expected below, 25600 / 256, must have come through the file.
  CompositionModel restarted{shell};
  ConfigurationFile again{restarted, shell};
  again.readConfiguration();
  MidiOutput out{restarted, shell, port, nullptr};
  out.findOutputs();
  restarted.outputChoice = 1;
  out.openRememberedOutput();
  sent();
  out.sendControllerDefaults(kNow, Recorded::Yes);
  EXPECT_EQ(sent(), defaultsOut({{1, 0}, {7, 100}, {64, 0}}));

  TTest test(host, restarted, out, again.path());
  // Creating the dialog is enough to fill its list; it is not shown here.
  test.Create();
  EXPECT_EQ(static_cast<QListWidget*>(test.control(101))->item(1)->text(), "007=Volume");
}

}  // namespace
}  // namespace sonavine
