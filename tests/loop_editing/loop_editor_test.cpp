/*
 * Drives the loop editor, TBoucle, through its controls and checks what arrives in the working
 * loop, the composition's slots and the MIDI output. Some tests open the editor without a modal
 * loop, click or type, and look at working loop 0 directly. The keeping tests run it modally
 * through EditLoop or Execute, so the answers to message boxes and the handlers for dialogs must
 * be queued before that call. A stored loop passes from the form to the working loop and from
 * there to a slot, after a keep question, a name prompt and, for an occupied slot, a replace
 * question.
 */
#include <algorithm>
#include <cfloat>
#include <cstring>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "loop_editing/loop_editor.h"
#include "loop_editing/loop_names.h"
#include "tests/loop_editing/loop_editing_rig.h"
#include "tests/support/qt_app.h"

namespace sonavine {
namespace {

using testing::whenDialogOpens;

using testing::edit;
using testing::type;
// The cast is unchecked and relies on control 127 being a QLabel.
QString formulaLine(TemplateDialog& d) { return static_cast<QLabel*>(d.control(127))->text(); }

// Starts each test with a fresh loop in working slot 0 and composition slot 0 as the target.
// loop() refers to the record the editor itself changes, so edits can be read without storing.
class LoopEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.model.newLoop();
    rig.model.currentSlot = 0;
  }
  LoopRecord& loop() { return rig.model.workingLoops[0]; }
  // The editor as it opens, shown offscreen.
  std::unique_ptr<TBoucle> open() {
    // Execute is not called, so control returns at once and the test sends the events itself.
    // Changes to the loop that should appear in the fields must be made before this point.
    auto editor = std::make_unique<TBoucle>(rig.editing);
    editor->Create();
    editor->show();
    return editor;
  }

  testing::LoopEditingRig rig;
};

TEST_F(LoopEditor, OpensWithTheLoopInItsFieldsUnderItsName) {
  std::strcpy(loop().name, "Melody");
  loop().zTo = 6.283185;
  loop().unitTimeStart = 1000;  // longer than the three characters one may type
  auto editor = open();
  EXPECT_EQ(editor->windowTitle(), "Melody");
  EXPECT_EQ(editor->size(), QSize(430, 392));
  EXPECT_EQ(editor->control(121)->geometry(), QRect(298, 186, 58, 24));
  EXPECT_EQ(editor->palette().color(QPalette::Window), QColor(Qt::white));
  // Numbers appear with five significant digits, so 6.283185 shows as 6.2832. The 1000 in field
  // 130 shows whole, since the limit on typing does not cut a value the editor puts there.
  const std::pair<int, const char*> shown[] = {{101, "0"},   {103, "7"},   {126, "1"},   {117, "0"},  {118, "100"},
                                               {119, "0"},   {120, "6.2832"}, {121, "50"}, {122, "20"}, {123, "80"},
                                               {125, "0"},   {133, "0"},   {130, "1000"}, {131, "5"}};
  for (const auto& [id, text] : shown) EXPECT_EQ(edit(*editor, id)->text(), text) << id;
  // A new loop is of the Notes kind, so its program field is open and its controller field is not.
  EXPECT_TRUE(editor->control(103)->isEnabled());
  EXPECT_FALSE(editor->control(126)->isEnabled());
  EXPECT_TRUE(static_cast<QAbstractButton*>(editor->control(102))->isChecked());
  EXPECT_TRUE(static_cast<QAbstractButton*>(editor->control(132))->isChecked());
  EXPECT_EQ(formulaLine(*editor), "V =");
  // Play stays disabled as long as the formula is empty.
  EXPECT_FALSE(editor->control(9)->isEnabled());
  for (const auto& ps : rig.model.playStates) EXPECT_EQ(ps.active, 0);
}

// Every field as typed, what the record holds after CollectForm and what the
// field shows then.
TEST_F(LoopEditor, CollectFormParsesClampsAndWritesBackEveryField) {
  struct Case {
    int id;
    const char* typed;
    ValueKind kind;
    double stored;
    const char* shown;
  };
  // Several limits act one after another: the field cuts the typing, the parser reads as far as
  // the number goes, then the value is clamped. "9999999" in field 123 is cut to 99999 and clamped
  // to 32767 for Control; "0x1p9" stops at the x and gives 0. The units and both unit times have 1
  // as their least value, not 0. Real numbers keep full precision in the record while the field
  // shows it rounded.
  const Case cases[] = {
      {101, "20", kNotes, 15, "15"},          {101, "-3", kNotes, 0, "0"},
      {101, "ab", kNotes, 0, "0"},            {101, " 7", kNotes, 7, "7"},
      {101, "", kNotes, 0, "0"},              {103, "200", kNotes, 127, "127"},
      {103, "+12", kNotes, 12, "12"},         {126, "99", kControl, 95, "95"},
      {121, "0", kNotes, 1, "1"},             {121, "1234", kNotes, 123, "123"},  // typing stops at 3
      {121, "12x", kNotes, 12, "12"},         {133, "-5", kNotes, 0, "0"},
      {133, "999", kNotes, 999, "999"},       {130, "0", kNotes, 1, "1"},
      {131, "-40", kNotes, 1, "1"},           {123, "40000", kNotes, 127, "127"},
      {123, "40000", kControl, 32767, "32767"}, {123, "9999999", kControl, 32767, "32767"},
      {125, "500", kNotes, 127, "127"},       {125, "500", kControl, 500, "500"},
      {117, "6.283185", kNotes, 6.283185, "6.2832"}, {117, "1e-4", kNotes, 0.0001, "0.0001"},
      {118, "-2.5e3", kNotes, -2500, "-2500"}, {118, "12345678", kNotes, 12345678, "1.2346e+07"},
      {119, "inf", kNotes, 0, "0"},           {119, "0x1p9", kNotes, 0, "0"},
      {119, "nan", kNotes, 0, "0"},           {120, "1,5", kNotes, 1, "1"},
      {120, "1e999", kNotes, DBL_MAX, "1.7977e+308"}, {120, "-1e999", kNotes, -DBL_MAX, "-1.7977e+308"},
      {120, "1e-999", kNotes, 0, "0"},        {120, " .5e1x", kNotes, 5, "5"},
      // Letters, a sign alone, nothing, and nine characters typed into each
      // field: the field's limit keeps what fits, the rest as above.
      {101, "+", kNotes, 0, "0"},             {101, "123456789", kNotes, 12, "12"},
      {103, "ab", kNotes, 0, "0"},            {103, "-7", kNotes, 0, "0"},
      {103, "", kNotes, 0, "0"},              {103, "123456789", kNotes, 123, "123"},
      {126, "x9", kControl, 0, "0"},          {126, "-1", kControl, 0, "0"},
      {126, "", kControl, 0, "0"},            {126, "123456789", kControl, 95, "95"},
      {121, "abc", kNotes, 1, "1"},           {121, "-5", kNotes, 1, "1"},
      {121, "", kNotes, 1, "1"},              {121, "123456789", kNotes, 123, "123"},
      {117, "", kNotes, 0, "0"},              {117, "abc", kNotes, 0, "0"},
      {118, "-", kNotes, 0, "0"},             {119, "123456789", kNotes, 123456789, "1.2346e+08"},
      {120, "1234567890123", kNotes, 123456789012, "1.2346e+11"},  // the twelve that fit
      {125, "ab", kNotes, 0, "0"},            {125, "-5", kNotes, 0, "0"},
      {125, "", kControl, 0, "0"},            {125, "123456789", kControl, 12345, "12345"},
      {125, "123456789", kNotes, 127, "127"}, {133, "x", kNotes, 0, "0"},
      {133, "", kNotes, 0, "0"},              {133, "+9", kNotes, 9, "9"},
      {133, "123456789", kNotes, 123, "123"}, {130, "ab", kNotes, 1, "1"},
      {130, "", kNotes, 1, "1"},              {130, "123456789", kNotes, 123, "123"},
      {131, "+", kNotes, 1, "1"},             {131, "", kNotes, 1, "1"},
      {131, "99999", kNotes, 999, "999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " '" + c.typed + "'");
    // Set for every case, because the loop carries over from one to the next and the limits of
    // fields 123 and 125 depend on the kind.
    loop().valueKind = c.kind;
    auto editor = open();
    type(*editor, c.id, c.typed);
    editor->CollectForm();
    const LoopRecord& l = loop();
    // Must be built after CollectForm, since it copies the values. Turning them all into double
    // lets one comparison serve integer and real fields.
    const std::map<int, double> stored = {
        {101, l.channel},     {103, l.program},     {126, l.controller}, {117, l.yFrom},
        {118, l.yTo},         {119, l.zFrom},       {120, l.zTo},        {121, l.units},
        {122, l.lowValue},    {123, l.highValue},   {125, l.randomSpace}, {133, l.randomTime},
        {130, l.unitTimeStart}, {131, l.unitTimeEnd}};
    EXPECT_EQ(stored.at(c.id), c.stored);
    EXPECT_EQ(edit(*editor, c.id)->text(), c.shown);
  }
}

TEST_F(LoopEditor, TheValueRangeIsOrderedAndNeverEmpty) {
  struct Case {
    const char *low, *high;
    ValueKind kind;
    int16_t lowValue, highValue;
  };
  // Both ends are clamped first, then swapped if reversed, then spread if equal. Equal ends
  // normally raise the high one, as 0 and 0 become 0 and 1; at the maximum the low one drops
  // instead, so 200 and 300 for Notes both become 127 and end as 126 and 127.
  const Case cases[] = {
      {"60", "50", kNotes, 50, 60},          {"127", "127", kNotes, 126, 127},
      {"0", "0", kNotes, 0, 1},              {"200", "300", kNotes, 126, 127},
      {"40000", "40000", kControl, 32766, 32767}, {"-1", "x", kControl, 0, 1},
      {"", "", kNotes, 0, 1},                {"123456789", "123456789", kControl, 12345, 12346},
      {"+", "99999", kNotes, 0, 127},        {"abc", "-9", kControl, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.low) + " " + c.high);
    loop().valueKind = c.kind;
    auto editor = open();
    type(*editor, 122, c.low);
    type(*editor, 123, c.high);
    editor->CollectForm();
    EXPECT_EQ(loop().lowValue, c.lowValue);
    EXPECT_EQ(loop().highValue, c.highValue);
    EXPECT_EQ(edit(*editor, 122)->text(), QString::number(c.lowValue));
    EXPECT_EQ(edit(*editor, 123)->text(), QString::number(c.highValue));
  }
}

TEST_F(LoopEditor, EitherKindButtonSwitchesAndTheOldMaximumHoldsUntilTheNextCollect) {
  loop().valueKind = kControl;
  loop().highValue = 30000;
  auto editor = open();
  EXPECT_EQ(editor->maxValue(), 32767);
  // Clicking the button that is already checked still switches the kind: the two act as one
  // toggle.
  QTest::mouseClick(editor->control(104), Qt::LeftButton);  // "Control -->" while Control is checked
  EXPECT_EQ(loop().valueKind, kNotes);
  EXPECT_EQ(editor->maxValue(), 127);
  // Switching lowers the maximum at once but leaves the number alone; the next CollectForm brings
  // it down to 127.
  EXPECT_EQ(edit(*editor, 123)->text(), "30000");
  EXPECT_TRUE(editor->control(103)->isEnabled());
  EXPECT_FALSE(editor->control(126)->isEnabled());
  editor->CollectForm();
  EXPECT_EQ(loop().highValue, 127);
  QTest::mouseClick(editor->control(102), Qt::LeftButton);  // "Notes ->" while Notes is checked
  EXPECT_EQ(loop().valueKind, kControl);
  EXPECT_TRUE(static_cast<QAbstractButton*>(editor->control(104))->isChecked());
  EXPECT_FALSE(static_cast<QAbstractButton*>(editor->control(102))->isChecked());
}

// Lists the enabled tokens in the order of kTokens, so expected strings must follow that order.
// The + 1 skips the first character of the display text.
std::string enabledTokens(TemplateDialog& d) {
  std::string out;
  for (const TokenInfo& t : kTokens)
    if (d.control(t.buttonId)->isEnabled()) out += std::string(t.displayText + 1) + " ";
  return out;
}

TEST_F(LoopEditor, TokenButtonsFollowTheGrammarAndPlayNeedsAFormula) {
  const std::string operands = "Y Z sinY cosY sinZ cosZ ";
  const std::string operators = "+ - x / ";
  auto editor = open();
  struct Step {
    int button;
    const char* line;
    std::string enabled;
    bool play;
  };
  // The steps build on each other, so their order matters. An operand or "(" may open the formula,
  // an operator must follow an operand, and while a bracket is open a second "(" is not offered.
  // Button 128 takes back the last token and restores the choices that were valid before it; 129
  // empties the formula. Play needs just one token, even a lone "(".
  const Step steps[] = {
      {105, "V = (", operands, true},
      {107, "V = ( Y", ") " + operators, true},
      {115, "V = ( Y x", operands, true},
      {112, "V = ( Y x cosZ", ") " + operators, true},
      {106, "V = ( Y x cosZ )", operators, true},
      {128, "V = ( Y x cosZ", ") " + operators, true},
      {129, "V =", "( " + operands, false},
      {108, "V = Z", operators, true},
      {128, "V =", "( " + operands, false},
  };
  EXPECT_EQ(enabledTokens(*editor), "( " + operands);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line);
    QTest::mouseClick(editor->control(s.button), Qt::LeftButton);
    EXPECT_EQ(formulaLine(*editor), s.line);
    EXPECT_EQ(enabledTokens(*editor), s.enabled);
    EXPECT_EQ(editor->control(9)->isEnabled(), s.play);
  }
  EXPECT_EQ(rig.shell.beeps, 0);
  editor->EvCommand(128, 0);  // correcting an empty formula
  EXPECT_EQ(rig.shell.beeps, 1);
}

TEST_F(LoopEditor, TheThirtyThirdTokenBeepsAndChangesNothing) {
  auto editor = open();
  // Sixteen pairs of an operand and an operator make 32 tokens, so the last index is 31.
  for (int i = 0; i < 16; ++i) {
    QTest::mouseClick(editor->control(107), Qt::LeftButton);
    QTest::mouseClick(editor->control(113), Qt::LeftButton);
  }
  ASSERT_EQ(loop().lastToken, 31);
  const QString line = formulaLine(*editor);
  // Z would be valid after the operator, so the beep comes from the full formula and not from the
  // grammar.
  QTest::mouseClick(editor->control(108), Qt::LeftButton);
  EXPECT_EQ(rig.shell.beeps, 1);
  EXPECT_EQ(loop().lastToken, 31);
  EXPECT_EQ(formulaLine(*editor), line);
  EXPECT_EQ(enabledTokens(*editor), "( Y Z sinY cosY sinZ cosZ ");
}

// Tokens come and go at the formula's end: once the formula is wider than
// its line, the line shows that end, after an ellipsis, on its one line, so
// a correction shows (the case also runs at QT_SCALE_FACTOR=2).
TEST_F(LoopEditor, AFormulaWiderThanItsLineKeepsItsEndInView) {
  auto editor = open();
  auto* line = static_cast<QLabel*>(editor->control(127));
  // Adds operands and operators in turn until the first beep, which tells that the formula is
  // full. The text is then as long as this pattern can make it.
  for (int i = 0; rig.shell.beeps == 0; ++i) QTest::mouseClick(editor->control(i % 2 ? 113 : 109), Qt::LeftButton);
  const QRect room = line->contentsRect();
  const QString formula = formulaLineText(loop().formulaText);
  // Without this width the test would prove nothing, because a formula that fits needs no
  // ellipsis.
  ASSERT_GT(line->fontMetrics().horizontalAdvance(formula), room.width());
  EXPECT_TRUE(formulaLine(*editor).startsWith(QChar(0x2026))) << formulaLine(*editor).toStdString();
  // Behind the ellipsis must stand an unbroken end of the whole text; mid(1) drops the ellipsis
  // itself.
  EXPECT_TRUE(formula.endsWith(formulaLine(*editor).mid(1))) << formulaLine(*editor).toStdString();
  // Measures with the label's own alignment and wrapping, so a text that would wrap onto a second
  // line shows up as too high.
  const int flags = int(line->alignment()) | (line->wordWrap() ? Qt::TextWordWrap : 0);
  const QRect laid = line->fontMetrics().boundingRect(room, flags, formulaLine(*editor));
  EXPECT_LE(laid.height(), room.height());
  EXPECT_LE(laid.right(), room.right());
  // Taken before the correction. Comparing pixels catches a label whose text changes but whose
  // visible part does not.
  const QImage full = line->grab().toImage();
  QTest::mouseClick(editor->control(128), Qt::LeftButton);
  EXPECT_NE(line->grab().toImage(), full) << "the correction does not show";
}

TEST_F(LoopEditor, AnUnfinishedFormulaReopensWhereItWasLeft) {
  appendToken(loop(), kTokenY, rig.shell);
  appendToken(loop(), kTokenPlus, rig.shell);
  auto editor = open();
  EXPECT_EQ(formulaLine(*editor), "V = Y +");
  // The choices come from the formula's last token, here an operator, and not from clicks made in
  // this editor.
  EXPECT_EQ(enabledTokens(*editor), "( Y Z sinY cosY sinZ cosZ ");
}

TEST_F(LoopEditor, SymetricalTogglesTheLoopAndItsMark) {
  auto editor = open();
  auto* button = static_cast<QAbstractButton*>(editor->control(132));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(loop().symmetrical, 0);
  EXPECT_FALSE(button->isChecked());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(loop().symmetrical, 1);
  EXPECT_TRUE(button->isChecked());
}

// --- listening

TEST_F(LoopEditor, PlayHeardOnTheOutputUntilAKeyIsReleasedWithEveryNoteOff) {
  for (int16_t code : {kTokenY}) appendToken(loop(), code, rig.shell);
  // Turned off so the table runs in one direction from its start, which the expected notes rely
  // on.
  loop().symmetrical = 0;
  // The loop is heard at velocity 127, whatever its play state says; the 90 must be back
  // afterwards.
  rig.model.playStates[0].velocity = 90;
  rig.model.playStates[3].active = 1;  // nothing but the loop may play
  auto editor = open();
  std::vector<bool> litWhilePlaying;
  // Called at every wait of the virtual clock, so it samples the button while the play is running.
  // Both this and stopAtMs have to be set before the click, because the clock takes them when it
  // is made.
  rig.onWait = [&](int64_t) { litWhilePlaying.push_back(editor->control(9)->property("lit").toBool()); };
  rig.stopAtMs = 1000;
  QTest::mouseClick(editor->control(9), Qt::LeftButton);

  // The table of "Y" over 0..100 in 50 units mapped onto 20..80, from its start.
  const std::vector<int> table = {20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 33, 34, 35, 36, 37, 39, 40, 41, 42, 43};
  const auto notes = rig.notesOn();
  // The sizes guard the iterators below: more notes than the table lists would move the end of the
  // range past its end.
  ASSERT_GE(notes.size(), 15u);
  ASSERT_LE(notes.size(), table.size());
  // 60 steps of pitch over 50 units give about 1.2 per unit with the fraction dropped: unit 3
  // comes to 23.6 and plays 23. Where the product would be whole, the table falls one short, so
  // unit 5 plays 25 and not 26. The notes heard are compared with the start of the list, as their
  // number depends on when the play stops.
  EXPECT_EQ(notes, std::vector<int>(table.begin(), table.begin() + notes.size()));
  EXPECT_EQ(rig.sent(0xC0).front().second, (std::vector<uint8_t>{0xC0, 7}));
  // Follows the one note that may sound, with -1 for silence. Each note on must find silence and
  // each note off must name the sounding note, so overlaps and stray note offs both fail.
  int sounding = -1;
  for (const auto& [ms, bytes] : rig.sent()) {
    // The mask removes the channel from the status byte: 0x90 is a note on and 0x80 a note off.
    if ((bytes[0] & 0xF0) == 0x90) {
      EXPECT_EQ(sounding, -1) << "a note on over a sounding note";
      EXPECT_EQ(bytes[2], 127);
      EXPECT_LE(ms, rig.stopAtMs + 8);
      sounding = bytes[1];
    } else if ((bytes[0] & 0xF0) == 0x80) {
      EXPECT_EQ(bytes[1], sounding);
      sounding = -1;
    }
  }
  EXPECT_EQ(sounding, -1);
  // all_of is true for an empty range, so the samples must be shown to exist first.
  ASSERT_FALSE(litWhilePlaying.empty());
  EXPECT_TRUE(std::all_of(litWhilePlaying.begin(), litWhilePlaying.end(), [](bool lit) { return lit; }));
  EXPECT_FALSE(editor->control(9)->property("lit").toBool());
  EXPECT_EQ(rig.model.playStates[0].velocity, 90);
  EXPECT_EQ(rig.model.playStates[0].active, 0);
  EXPECT_EQ(rig.model.playStates[0].unitDue, 0);
  EXPECT_EQ(rig.model.playStates[3].active, 0);
}

// Play is enabled for any formula that is not empty, so an unfinished one is refused only after
// the click: a message appears and nothing is sent to the output.
TEST_F(LoopEditor, AnUnusableFormulaIsNotPlayed) {
  for (int16_t code : {kTokenY, kTokenPlus}) appendToken(loop(), code, rig.shell);
  auto editor = open();
  QTest::mouseClick(editor->control(9), Qt::LeftButton);
  EXPECT_EQ(rig.shell.texts(), std::vector<std::string>{"The formula is not complete ..."});
  EXPECT_TRUE(rig.outputs.messages.empty());
}

// --- keeping

// A loop stored in slot `slot` under `name`.
void storeNamed(testing::LoopEditingRig& rig, int slot, const char* name) {
  // Goes through working loop 0 and overwrites it, so a test that edits a loop must load it after
  // the last call.
  rig.model.newLoop();
  std::strcpy(rig.model.workingLoops[0].name, name);
  rig.model.storeLoop(0, slot);
}

// Answers the name prompt with text (Enter), or cancels it when text is null.
void answerName(const char* text) {
  // Queues the answer, so it has to run before the command that opens the prompt. The handler
  // keeps the pointer and reads it later; the text must live until then.
  whenDialogOpens([text](TemplateDialog& prompt) {
    if (!text) {
      prompt.EvCommand(kIdCancel, 0);
      return;
    }
    auto* field = static_cast<QLineEdit*>(prompt.control(102));
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  });
}

TEST_F(LoopEditor, YesAndANameStoreTheLoopInItsSlot) {
  rig.model.currentSlot = 4;
  rig.shell.answers = {MessageAnswer::Yes};
  // EditLoop returns only once the editor has closed, hence the handler set beforehand. Inside it,
  // answerName comes before the Return key that leads to the prompt.
  whenDialogOpens([](TemplateDialog& editor) {
    type(editor, 101, "3");
    answerName("Bass");
    QTest::keyClick(&editor, Qt::Key_Return);
  });
  EXPECT_TRUE(EditLoop(rig.editing));
  ASSERT_TRUE(rig.model.slots[4].loop);
  EXPECT_STREQ(rig.model.slots[4].loop->name, "Bass");
  EXPECT_EQ(rig.model.slots[4].loop->channel, 3);
  EXPECT_EQ(*rig.model.slots[4].filter, NotesFilter::allAllowed());
  // An empty slot brings the keep question alone; there is no loop to replace.
  ASSERT_EQ(rig.shell.messages.size(), 1u);
  EXPECT_EQ(rig.shell.messages[0].text, "Keep the changes (if any) ?");
  EXPECT_EQ(rig.shell.messages[0].icon, MessageIcon::Question);
  EXPECT_EQ(rig.shell.messages[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(rig.shell.messages[0].caption, kAppTitle);
}

// The keep prompt takes at most the 8 characters a loop name holds.
TEST_F(LoopEditor, TheNameTypedIsKeptAsFarAsTheFieldHoldsIt) {
  const struct {
    int slot;
    const char* typed;
    const char* stored;
  } cases[] = {{5, "Basslines", "Bassline"}, {6, "-1+ x", "-1+ x"}, {7, "12345678", "12345678"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    rig.model.currentSlot = static_cast<int16_t>(c.slot);
    // One answer is enough, because slots 5, 6 and 7 are still empty and no replace question
    // follows.
    rig.shell.answers = {MessageAnswer::Yes};
    whenDialogOpens([&c](TemplateDialog& editor) {
      answerName(c.typed);
      QTest::keyClick(&editor, Qt::Key_Return);
    });
    EXPECT_TRUE(EditLoop(rig.editing));
    ASSERT_TRUE(rig.model.slots[c.slot].loop);
    EXPECT_STREQ(rig.model.slots[c.slot].loop->name, c.stored);
  }
}

// What each answer to the replace question does, when the slot holds "Loop".
TEST_F(LoopEditor, TheReplaceQuestionNamesBothLoopsAndNoStoresACopy) {
  struct Case {
    MessageAnswer answer;
    int filledBefore;  // slots 0..filledBefore-1 hold a loop
    int storedSlot;    // -1: nothing stored
    const char* last;  // the last box
  };
  // With slots 0 to 2 filled, Yes overwrites slot 1 and No puts the loop in slot 3, the first free
  // one. When all slots are full, No has nowhere to put it, so nothing is stored and no slot stays
  // current.
  const Case cases[] = {
      {MessageAnswer::Yes, 3, 1, "Replace Loop by Loop ? (if not -> new loop)"},
      {MessageAnswer::No, 3, 3, "Replace Loop by Loop ? (if not -> new loop)"},
      {MessageAnswer::No, kSlots, -1, "No more room !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filledBefore);
    rig.model.clearComposition();
    for (int s = 0; s < c.filledBefore; ++s) storeNamed(rig, s, s == 1 ? "Loop" : "Other");
    // Has to follow the filling loop, which used working loop 0 for each stored loop.
    rig.model.loadLoop(1, 0);
    rig.model.currentSlot = 1;
    rig.shell.clear();
    // The first answer is for the keep question, the second for the replace question.
    rig.shell.answers = {MessageAnswer::Yes, c.answer};
    whenDialogOpens([](TemplateDialog& editor) {
      type(editor, 121, "20");
      answerName("Loop");  // the name as it was
      editor.EvCommand(kIdOk, 0);
    });
    EXPECT_EQ(EditLoop(rig.editing), c.storedSlot >= 0);
    EXPECT_EQ(rig.shell.texts().back(), c.last);
    // The empty formula's table repeats its first value: a unit fewer.
    EXPECT_EQ(rig.model.slots[1].loop->units, c.storedSlot == 1 ? 19 : 50);
    // The edited copy has 19 units, since the 20 typed lose one to the repeated value, while the
    // loop it came from keeps its 50.
    if (c.storedSlot > 1) {
      EXPECT_EQ(rig.model.slots[c.storedSlot].loop->units, 19);
    }
    if (c.filledBefore == kSlots) {
      EXPECT_EQ(rig.model.currentSlot, -1);
    }
  }
}

TEST_F(LoopEditor, NoCancelAndAnEmptyNameStoreNothing) {
  struct Case {
    MessageAnswer keep;
    const char* name;  // null: the prompt is cancelled
    int result;        // -1: the editor stays open
  };
  // Answering No closes the editor with result 2 and discards the changes. Cancel at the keep
  // question, or a prompt that is cancelled or left empty, returns to the open editor so that the
  // work is not lost.
  const Case cases[] = {
      {MessageAnswer::No, nullptr, 2},
      {MessageAnswer::Cancel, nullptr, -1},
      {MessageAnswer::Yes, nullptr, -1},
      {MessageAnswer::Yes, "", -1},
  };
  for (const Case& c : cases) {
    rig.shell.answers = {c.keep};
    int result = 0;
    bool stillOpen = false;
    whenDialogOpens([&c, &stillOpen](TemplateDialog& editor) {
      // The prompt appears only after a Yes, so only then is an answer queued for it.
      if (c.keep == MessageAnswer::Yes) answerName(c.name);
      editor.EvCommand(kIdOk, 0);
      stillOpen = editor.isVisible();
      // An editor that stayed open must be closed here, or Execute below would not return.
      if (stillOpen) editor.EvCommand(kIdCancel, 0);
    });
    TBoucle editor(rig.editing);
    result = editor.Execute();
    EXPECT_EQ(stillOpen, c.result == -1);
    // For an editor closed by the handler the result is that of the forced Cancel, which says
    // nothing about the case.
    if (c.result != -1) {
      EXPECT_EQ(result, c.result);
    }
    EXPECT_FALSE(editor.stored());
    EXPECT_FALSE(rig.model.slots[0].loop);
  }
}

TEST_F(LoopEditor, AKeepWithoutChangesKeepsTheTableAndItsUnits) {
  // A stored loop whose table lost its repeated last value: 49 units.
  for (int16_t code : {kTokenSinZ}) appendToken(loop(), code, rig.shell);
  ComputeValueTable(loop(), rig.shell);
  ASSERT_EQ(loop().units, 49);
  // Set after the table is computed. The form shows 6.2832, so a keep that read the unchanged
  // field back would lose digits, and the comparison with the stored copy would fail.
  loop().zTo = 6.283185;  // more digits than the form shows
  rig.model.storeLoop(0, 0);
  const LoopRecord stored = *rig.model.slots[0].loop;
  // The second round starts from what the first one stored, so a unit lost at each keep, 49 to 48
  // and on, could not go unnoticed.
  for (int round = 0; round < 2; ++round) {
    rig.model.loadLoop(0, 0);
    rig.shell.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    whenDialogOpens([](TemplateDialog& editor) {
      editor.EvCommand(9, 0);  // listening computes the table again
      answerName("Loop");
      editor.EvCommand(kIdOk, 0);
    });
    EXPECT_TRUE(EditLoop(rig.editing));
    EXPECT_EQ(*rig.model.slots[0].loop, stored);
  }
  // Any change recomputes, and the units may then shrink as the table says.
  rig.model.loadLoop(0, 0);
  // Slot 0 is occupied, so the replace question also needs its answer.
  rig.shell.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
  whenDialogOpens([](TemplateDialog& editor) {
    // Typing 50 over the stored 49 counts as a change: the table is computed again, drops its
    // repeated value and ends at 49. The form's other fields are read as well, which is how zTo
    // becomes the rounded 6.2832.
    type(editor, 121, "50");
    answerName("Loop");
    editor.EvCommand(kIdOk, 0);
  });
  EXPECT_TRUE(EditLoop(rig.editing));
  EXPECT_EQ(rig.model.slots[0].loop->units, 49);
  EXPECT_DOUBLE_EQ(rig.model.slots[0].loop->zTo, 6.2832);
}

}  // namespace
}  // namespace sonavine
