/*
 * Runs the loop editor on working copy 0 of the model. Formula buttons change that copy at once,
 * while typed fields reach it only through CollectForm, which therefore runs before the loop is
 * played, drawn, filtered or kept. FillForm goes the other way and also sets the value limit that
 * CollectForm clamps to. On closing, the form is compared with its state at opening, and a Yes
 * stores the copy in a slot of the loops memory.
 */
#include "loop_editing/loop_editor.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "engine/composition_model.h"
#include "engine/headless_view.h"
#include "engine/shell.h"
#include "loop_editing/fit_captions.h"
#include "loop_editing/loop_names.h"
#include "loop_editing/single_loop_play.h"
#include "loop_editing/notes_filter.h"
#include "loop_editing/visual_sounds_graph.h"
#include "platform/qt/decimal_text.h"
#include "platform/qt/playback_input_filter.h"
#include "platform/qt/pump_messages.h"
#include "prompts/name_prompt.h"
#include "resources/templates/fen_boucle.h"

namespace sonavine {

using namespace boucle_controls;

namespace {

// The edit fields with the most characters each accepts, in the order of the
// form's state. The real-number fields take the whole of what %.5g writes.
struct Field {
  int id;
  int limit;
};
constexpr std::array<Field, 14> kFields{{
    {kChannel, 2},       {kProgram, 3},   {kController, 3},    {kYFrom, 12},     {kYTo, 12},
    {kZFrom, 12},        {kZTo, 12},      {kUnits, 3},         {kLowValue, 5},   {kHighValue, 5},
    {kRandomSpace, 5},   {kRandomTime, 3}, {kUnitTimeStart, 3}, {kUnitTimeEnd, 3},
}};

// Whole-number fields are read as at most five characters.
constexpr size_t kWholeNumberChars = 5;

// The editor shows nothing while the loop plays; it only hears the stop.
class EditorPlaybackView : public HeadlessView {
 public:
  PlaybackInput pollInput(int& x, int& y) override { return input_.poll(x, y); }

 private:
  PlaybackInputFilter input_;
};

// Clamps in 64 bits before narrowing, so a typed 99999 becomes the upper limit instead of
// wrapping. Both limits must themselves fit 16 bits.
int16_t clampTo(int64_t value, int64_t low, int64_t high) {
  return static_cast<int16_t>(std::clamp(value, low, high));
}

}  // namespace

TBoucle::TBoucle(LoopEditing& editing, QWidget* parent)
    : TemplateDialog(editing.host, templates::kFenBoucle), editing_(editing) {
  // Passing the window flags along keeps the dialog a window of its own; setParent without them
  // would embed it in the parent.
  if (parent) setParent(parent, windowFlags());
  for (const Field& f : kFields) static_cast<QLineEdit*>(control(f.id))->setMaxLength(f.limit);
}

LoopRecord& TBoucle::loop() const { return editing_.model.workingLoops[0]; }

// The order matters: the font is set before fitCaptions measures with it, and the form is filled
// before its state is recorded, so that the later comparison is between texts written the same
// way.
void TBoucle::SetupWindow() {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  // The system font's narrow cousin: the form's captions were laid out for
  // a font narrower than the one drawn here.
  QFont narrow = font();
  narrow.setFamily(QStringLiteral("DejaVu Sans Condensed"));
  setFont(narrow);
  fitCaptions(*this);
  // Playing the loop from here must play nothing else.
  for (TrackPlayState& ps : editing_.model.playStates) ps.active = 0;
  FillForm();
  setWindowTitle(loopNameText(loop().name));
  // The loop is kept beside the form's texts because the texts round the real numbers and cannot
  // restore it exactly.
  opened_ = loop();
  openedForm_ = formState();
}

// --- the form

void TBoucle::FillForm() {
  // Any kind other than kControl, even a damaged one, is treated as Notes.
  const LoopRecord& l = loop();
  const bool notes = l.valueKind != kControl;
  control(kProgram)->setEnabled(notes);
  control(kController)->setEnabled(!notes);
  // lastToken is -1 when the formula is empty, and then there is nothing to play.
  enablePlay(l.lastToken >= 0);
  maxValue_ = notes ? kHighestNote : kHighestControlValue;
  showFormula();
  static_cast<QAbstractButton*>(control(kNotesKind))->setChecked(notes);
  static_cast<QAbstractButton*>(control(kControlKind))->setChecked(!notes);

  // The id must be one of kFields, since the search result is used without a check for the end.
  // The length is raised before the text is set because QLineEdit cuts text to its maximum: 1200
  // units need 4 characters in a field limited to 3.
  const auto write = [this](int id, const QString& text) {
    auto* edit = static_cast<QLineEdit*>(control(id));
    // The limit is for typing: a stored value longer than it still shows whole.
    const int limit = std::find_if(kFields.begin(), kFields.end(), [id](const Field& f) { return f.id == id; })->limit;
    edit->setMaxLength(std::max<int>(limit, static_cast<int>(text.size())));
    edit->setText(text);
  };
  const auto whole = [&write](int id, int value) { write(id, QString::number(value)); };
  const auto real = [&write](int id, double value) { write(id, QString::fromStdString(writeReal5(value))); };
  whole(kChannel, l.channel);
  whole(kProgram, l.program);
  whole(kController, l.controller);
  real(kYFrom, l.yFrom);
  real(kYTo, l.yTo);
  real(kZFrom, l.zFrom);
  real(kZTo, l.zTo);
  whole(kUnits, l.units);
  whole(kLowValue, l.lowValue);
  whole(kHighValue, l.highValue);
  whole(kRandomSpace, l.randomSpace);
  whole(kRandomTime, l.randomTime);
  whole(kUnitTimeStart, l.unitTimeStart);
  whole(kUnitTimeEnd, l.unitTimeEnd);
  static_cast<QAbstractButton*>(control(kSymmetrical))->setChecked(l.symmetrical == 1);
  // Rebuilt from the loop's own formula; the buttons are updated from these flags, so this comes
  // first.
  flags_ = FormulaEntryFlags::forLoop(l);
  UpdateTokenButtons();
}

// Each field is read, brought into range and written back to both loop and form, so the user sees
// what was taken: a channel typed as 99 shows as 15.
void TBoucle::CollectForm() {
  LoopRecord& l = loop();
  const auto text = [this](int id) { return static_cast<QLineEdit*>(control(id))->text().toStdString(); };
  const auto number = [&text](int id) { return readDecimal(text(id), kWholeNumberChars); };
  const auto show = [this](int id, int value) { static_cast<QLineEdit*>(control(id))->setText(QString::number(value)); };
  const auto collect = [&](int id, int16_t& field, int64_t low, int64_t high) {
    field = clampTo(number(id), low, high);
    show(id, field);
  };
  constexpr int64_t kMost = std::numeric_limits<int16_t>::max();

  collect(kChannel, l.channel, 0, 15);
  collect(kProgram, l.program, 0, 127);
  collect(kController, l.controller, 0, 95);

  const std::pair<int, double*> reals[] = {{kYFrom, &l.yFrom}, {kYTo, &l.yTo}, {kZFrom, &l.zFrom}, {kZTo, &l.zTo}};
  // The real numbers are not clamped, but they pass through five significant digits: a stored
  // 3.14159265 comes back as 3.1416. Collecting can thus change a loop nobody edited.
  for (const auto& [id, field] : reals) {
    *field = readReal(text(id));
    static_cast<QLineEdit*>(control(id))->setText(QString::fromStdString(writeReal5(*field)));
  }

  // The upper limit is the last index of the value table.
  collect(kUnits, l.units, 1, kMaxValues - 1);

  // The two bounds do not go through collect because they must be put in order together before
  // either is stored or shown.
  int16_t low = clampTo(number(kLowValue), 0, maxValue_);
  int16_t high = clampTo(number(kHighValue), 0, maxValue_);
  orderValueRange(low, high, maxValue_);
  l.lowValue = low;
  l.highValue = high;
  show(kLowValue, low);
  show(kHighValue, high);

  collect(kRandomSpace, l.randomSpace, 0, maxValue_);
  collect(kRandomTime, l.randomTime, 0, kMost);
  // Unit times start at 1, so a zero or negative entry never reaches the loop.
  collect(kUnitTimeStart, l.unitTimeStart, 1, kMost);
  collect(kUnitTimeEnd, l.unitTimeEnd, 1, kMost);
}

void TBoucle::UpdateTokenButtons() {
  for (const TokenInfo& t : kTokens) control(t.buttonId)->setEnabled(flags_.buttonEnabled(t.code));
}

void TBoucle::showFormula() {
  // Tokens are added and taken at the end: a formula wider than its line
  // shows its end, after an ellipsis.
  auto* line = static_cast<QLabel*>(control(kFormulaLine));
  line->setText(line->fontMetrics().elidedText(formulaLineText(loop().formulaText), Qt::ElideLeft,
                                               line->contentsRect().width()));
}

void TBoucle::enablePlay(bool enabled) {
  if (QWidget* button = control(kPlay)) button->setEnabled(enabled);
}

// Holds what the user can change here, with fields as typed, so even an edit that would be clamped
// away counts as a change. lastToken is limited to the token array because a loaded file may hold
// any number. Only tokens in use are copied, so a token added and removed again leaves the state
// equal.
TBoucle::FormState TBoucle::formState() const {
  FormState s{};
  for (size_t i = 0; i < kFields.size(); ++i) s.texts[i] = static_cast<QLineEdit*>(control(kFields[i].id))->text();
  const LoopRecord& l = loop();
  s.valueKind = l.valueKind;
  s.symmetrical = l.symmetrical;
  s.lastToken = std::clamp<int16_t>(l.lastToken, -1, kMaxTokens - 1);
  for (int i = 0; i <= s.lastToken; ++i) s.tokens[i] = l.tokens[i];
  return s;
}

// --- commands

void TBoucle::EvCommand(int id, int notifyCode) {
  TemplateDialog::EvCommand(id, notifyCode);
  if (notifyCode != 0) return;
  LoopRecord& l = loop();
  Shell& shell = editing_.host.shell;
  // The token buttons have consecutive ids, and the distance from the first is the token's code. A
  // refused token changes neither the buttons nor the formula line.
  if (id >= kFirstTokenButton && id < kFirstTokenButton + kTokenCodes) {
    if (!flags_.append(l, static_cast<int16_t>(id - kFirstTokenButton), shell)) return;
    UpdateTokenButtons();
    enablePlay(true);
    showFormula();
    return;
  }
  switch (id) {
    case kCorrection:
      // Goes through flags_ so that the formula and the rules for the next token stay in step.
      if (!flags_.removeLast(l, shell)) return;
      if (l.lastToken < 0) enablePlay(false);
      showFormula();
      UpdateTokenButtons();
      break;
    case kClearFormula:
      flags_.clear(l);
      enablePlay(false);
      showFormula();
      UpdateTokenButtons();
      break;
    case kNotesKind:
    case kControlKind:
      l.valueKind = l.valueKind == kControl ? kNotes : kControl;
      CollectForm();  // still with the previous kind's maxValue
      // Sets the limit of the new kind. After a change from Control to Notes a larger range still
      // shows here, until the next CollectForm clamps it.
      FillForm();
      break;
    case kSymmetrical:
      l.symmetrical = static_cast<int16_t>(1 - l.symmetrical);
      static_cast<QAbstractButton*>(control(kSymmetrical))->setChecked(l.symmetrical == 1);
      break;
    case kPlay: play(); break;
    case kVisualSounds: visualSounds(); break;
    case kFilter: filter(); break;
    default: break;
  }
}

// The formula is checked before anything is collected, so a refusal leaves the typed fields alone.
// The table is computed after collecting because it must follow the ranges and units now in the
// form.
void TBoucle::play() {
  Shell& shell = editing_.host.shell;
  if (!CheckFormula(loop(), shell)) return;
  CollectForm();
  ComputeValueTable(loop(), shell);
  EditorPlaybackView view;
  playSingleLoop(editing_, control(kPlay), view);
}

void TBoucle::visualSounds() {
  Shell& shell = editing_.host.shell;
  if (!CheckFormula(loop(), shell)) return;
  CollectForm();
  ComputeValueTable(loop(), shell);
  ShowVisualSounds(editing_, this);
}

// Needs no valid formula and computes no table; the fields are collected so that the working copy
// matches the form while the filter is edited.
void TBoucle::filter() {
  CollectForm();
  EditNotesFilter(editing_, this);
}

// --- keeping the loop

bool TBoucle::CanClose() {
  Shell& shell = editing_.host.shell;
  // A keep without any change leaves the loop as it was opened: its table is
  // not recomputed, so units never shrink by a unit on every OK.
  const bool unchanged = formState() == openedForm_;
  // Must follow the comparison above, since it rewrites the fields and could make an untouched
  // form look changed.
  CollectForm();
  if (unchanged) {
    // Takes back the exact numbers that collecting rounded. The name alone comes from the working
    // copy.
    LoopRecord kept = opened_;
    std::memcpy(kept.name, loop().name, sizeof kept.name);
    loop() = kept;
  } else {
    // No CheckFormula here: an unfinished formula can be kept and completed later.
    ComputeValueTable(loop(), shell);
  }
  // The box is application-modal: the editor takes no input while it shows.
  const MessageAnswer answer = shell.message({"Keep the changes (if any) ?", kAppTitle, MessageIcon::Question,
                                              MessageButtons::YesNoCancel, MessageOwner::Dialog});
  // No ends the dialog itself through done(2) and returns false so that the normal close does not
  // follow; no slot is written, though working copy 0 keeps the edits. Any other answer leaves the
  // editor open.
  switch (answer) {
    case MessageAnswer::Yes: return keep();
    case MessageAnswer::No: done(2); return false;
    default: return false;
  }
}

bool TBoucle::keep() {
  CompositionModel& model = editing_.model;
  Shell& shell = editing_.host.shell;
  LoopRecord& l = loop();
  // Eight characters and a terminator. The stored name may fill its field without a terminator,
  // hence the bounded length.
  char name[9] = {};
  std::memcpy(name, l.name, std::min<size_t>(strnlen(l.name, sizeof l.name), 8));
  // A cancelled prompt or an empty name stores nothing and returns to the editor.
  if (!QuesNom(editing_.host, name, "Name of the loop", 8) || name[0] == '\0') return false;
  // Cleared first so that a shorter name leaves no tail of the old one: AB over ABCDEFGH must not
  // read ABCDEFGH.
  std::memset(l.name, 0, sizeof l.name);
  std::memcpy(l.name, name, std::strlen(name));

  const int slot = model.currentSlot;
  // The occupant is loaded into working copy 1 only to show its name, so whatever that copy held
  // is lost; copy 0 stays as edited.
  if (slot >= 0 && slot < kSlots && model.slots[slot].loop && model.loadLoop(slot, 1)) {
    const std::string question = "Replace " + loopNameUtf8(model.workingLoops[1].name) + " by " +
                                 loopNameUtf8(l.name) + " ? (if not -> new loop)";
    if (shell.message({question, "Loops Memory", MessageIcon::Question, MessageButtons::YesNo,
                       MessageOwner::Dialog}) == MessageAnswer::No)
      model.currentSlot = model.firstFreeSlot();
  }
  // Checked again because a No above has replaced currentSlot with the result of firstFreeSlot,
  // which may lie outside the slots when the memory is full.
  if (model.currentSlot >= 0 && model.currentSlot < kSlots) {
    model.storeLoop(0, model.currentSlot);
    stored_ = true;
  } else {
    shell.message({"No more room !", kAppTitle, MessageIcon::Information, MessageButtons::Ok, MessageOwner::Dialog});
  }
  // True only lets the editor close; stored_ tells whether a slot was written.
  return true;
}

// Working copy 0 must hold the loop to edit and currentSlot its place before the call. Returns
// whether a slot was written, which can be false after a Yes.
bool EditLoop(LoopEditing& editing, QWidget* parent) {
  TBoucle editor(editing, parent);
  editor.Execute();
  const bool stored = editor.stored();
  pumpMessages();
  return stored;
}

}  // namespace sonavine
