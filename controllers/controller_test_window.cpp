/*
 * Lets the user try a controller by ear: a note is struck again every second while the slider
 * sends values for the chosen controller. SetupWindow fills the form from the file and the model,
 * then connects the signals; after that the handlers change the model's test values and send MIDI.
 * A change of controller, channel or program first restores the old controller's default and stops
 * the note, while the model still holds the old values. finish stops the sound and restores the
 * default once per setup, however the window ends.
 */
#include "controllers/controller_test_window.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>

#include "controllers/controller_names.h"
#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "platform/qt/decimal_text.h"
#include "platform/qt/pump_messages.h"
#include "resources/templates/fen_test.h"

namespace sonavine {

namespace {

constexpr int kIdPlay = 9;
constexpr int kIdList = 101;
constexpr int kIdController = 102;
constexpr int kIdSlider = 103;
constexpr int kIdNote = 105;
constexpr int kIdChannel = 106;
constexpr int kIdValue = 107;
constexpr int kIdProgram = 108;
constexpr int kNoteInterval = 1000;  // ms
constexpr int kVelocity = 127;
constexpr int kHighestValue = 32767;
constexpr int kListWidth = 57;  // dialog units, the template says 55; its frame ends at 67

// A list entry or a field starts with the controller number.
int16_t leadingNumber(const QString& text, size_t chars) {
  // The clamp keeps the cast from wrapping a number that does not fit 16 bits.
  return static_cast<int16_t>(std::clamp<int64_t>(readDecimal(text.toStdString(), chars), INT16_MIN, INT16_MAX));
}

}  // namespace

TTest::TTest(DialogHost& h, CompositionModel& model, MidiOutput& output, std::string configPath)
    : TemplateDialog(h, templates::kFenTest), model_(model), output_(output), configPath_(std::move(configPath)) {
  const std::pair<int, int> limits[] = {{kIdController, 4}, {kIdNote, 4}, {kIdChannel, 3}, {kIdProgram, 4}};
  for (auto [id, limit] : limits) field(id)->setMaxLength(limit);
  // The list's entries had two pixels to spare in the old font and need a
  // size down here, with the list two units wider, still inside its frame.
  // Its template gives it a vertical scroll bar only: a long name is cut.
  QFont entries = list()->font();
  entries.setPixelSize(10);
  list()->setFont(entries);
  list()->resize(toPixels(DialogFont::SansSerif8, 0, 0, kListWidth, 0).width(), list()->height());
  list()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  timer_.setInterval(kNoteInterval);
  connect(&timer_, &QTimer::timeout, this, &TTest::tick);
}

TTest::~TTest() { finish(); }

QLineEdit* TTest::field(int id) const { return static_cast<QLineEdit*>(control(id)); }
QListWidget* TTest::list() const { return static_cast<QListWidget*>(control(kIdList)); }
QScrollBar* TTest::slider() const { return static_cast<QScrollBar*>(control(kIdSlider)); }

void TTest::SetupWindow() {
  // Arms finish again, which otherwise returns at once.
  finished_ = false;
  model_.testController = -1;
  const std::vector<NamedController> named = readNamedControllers(configPath_);
  for (const NamedController& c : named) list()->addItem(QString::fromUtf8(controllerEntry(c.number, c.name)));
  if (!named.empty()) {
    model_.testController = static_cast<int16_t>(named.front().number);
    // The starting value is the one stored in the file beside the name, not the model's default.
    firstValue_ = named.front().storedValue;
  }
  output_.sendControllerDefaults(kNow, Recorded::No);
  slider()->setRange(0, kHighestValue);
  slider()->setSingleStep(1);
  slider()->setPageStep(10);
  if (named.empty()) {
    model_.testController = 7;
    firstValue_ = kHighestValue;
  }
  // A stored -1 (no default) still puts the thumb at the left end.
  slider()->setValue(firstValue_);
  currentValue_ = firstValue_;
  field(kIdController)->setText(QString::number(model_.testController));
  field(kIdNote)->setText(QString::number(model_.testNote));
  field(kIdChannel)->setText(QString::number(model_.testChannel));
  static_cast<QLabel*>(control(kIdValue))->setText(QString::number(firstValue_));
  field(kIdProgram)->setText(QString::number(model_.testProgram));
  playing_ = false;
  rewrite_ = false;
  // Selected before the signals are connected, so no controller change is sent for it.
  if (list()->count() > 0) list()->setCurrentRow(0);
  output_.programChange(kNow, model_.testChannel, model_.testProgram);

  // Connected once the form is filled: filling it is not typing.
  connect(list(), &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;  // the selection went away
    // The entry begins with three digits: 007=Volume gives 7.
    chooseController(leadingNumber(list()->item(row)->text(), 3), From::List);
  });
  connect(field(kIdController), &QLineEdit::textChanged, this,
          [this] { chooseController(leadingNumber(field(kIdController)->text(), 3), From::Field); });
  connect(field(kIdNote), &QLineEdit::textChanged, this, &TTest::noteTyped);
  connect(field(kIdChannel), &QLineEdit::textChanged, this, &TTest::channelTyped);
  connect(field(kIdProgram), &QLineEdit::textChanged, this, &TTest::programTyped);
  // When editing ends, the field shows the number in use, so a clamped entry does not stay on
  // screen.
  for (int id : {kIdController, kIdNote, kIdChannel, kIdProgram})
    connect(field(id), &QLineEdit::editingFinished, this, [this, id] { writeBack(id); });
  connect(slider(), &QScrollBar::valueChanged, this, &TTest::scrolled);
}

// Typing 200 as the note yields 127 and sets rewrite_. The field is corrected at the next tick,
// not under the user's fingers.
int16_t TTest::fieldNumber(int id, size_t chars, int16_t highest) {
  const int16_t typed = leadingNumber(field(id)->text(), chars);
  const int16_t clamped = std::clamp<int16_t>(typed, 0, highest);
  if (clamped != typed) rewrite_ = true;
  return clamped;
}

void TTest::restore(int controller, int channel) {
  // testController can be -1 while no controller is chosen, and that must not index the defaults.
  if (controller < 0 || controller >= kControllers) return;
  const int16_t value = model_.controllerDefaults[controller];
  if (value != -1) output_.controlChange(kNow, controller, channel, value);
}

// Indexes the defaults unchecked, unlike restore, so the caller must pass 0 to 95.
void TTest::apply(int controller) {
  const int16_t value = model_.controllerDefaults[controller];
  // Without a default nothing is sent, and the slider, the label and currentValue_ keep the value
  // they had.
  if (value == -1) return;
  currentValue_ = value;
  slider()->setValue(value);  // equal to the current value: sends nothing more
  output_.controlChange(kNow, controller, model_.testChannel, value);
  static_cast<QLabel*>(control(kIdValue))->setText(QString::number(value));
}

// Takes channel and note from the model, so it must run before either changes; otherwise the
// note-off misses the sounding note.
void TTest::stopNote() { output_.noteOff(kNow, model_.testChannel, model_.testNote); }

// Both the list and the field end here; from tells which of them the user touched, so that the
// other one is brought into line.
void TTest::chooseController(int number, From from) {
  const int16_t clamped = static_cast<int16_t>(std::clamp(number, 0, kControllers - 1));
  if (clamped != number) rewrite_ = true;
  // This also ends the echo: writeBack below changes the field, whose handler comes back with the
  // number already chosen.
  if (clamped == model_.testController) return;
  restore(model_.testController, model_.testChannel);
  if (playing_) stopNote();
  model_.testController = clamped;
  apply(clamped);
  if (from == From::Field) {
    const QSignalBlocker quiet(list());
    list()->clearSelection();
    list()->setCurrentRow(-1);
    // A number without an entry in the list leaves no row selected.
    for (int row = 0; row < list()->count(); ++row)
      if (leadingNumber(list()->item(row)->text(), 3) == clamped) list()->setCurrentRow(row);
  } else {
    writeBack(kIdController);
  }
}

void TTest::noteTyped() {
  const int16_t note = fieldNumber(kIdNote, 3, 127);
  if (note == model_.testNote) return;
  if (playing_) stopNote();
  model_.testNote = note;  // sounds at the next strike
}

void TTest::channelTyped() {
  const int16_t channel = fieldNumber(kIdChannel, 3, 15);
  if (channel == model_.testChannel) return;
  // The old channel gets its default back before testChannel moves on; apply then sends the same
  // controller's default to the new one.
  restore(model_.testController, model_.testChannel);
  if (playing_) stopNote();
  model_.testChannel = channel;
  apply(model_.testController);
}

void TTest::programTyped() {
  const int16_t program = fieldNumber(kIdProgram, 4, 127);
  if (program == model_.testProgram) return;
  restore(model_.testController, model_.testChannel);
  if (playing_) stopNote();
  model_.testProgram = program;
  // Sent before apply, so the controller's default follows the new program.
  output_.programChange(kNow, model_.testChannel, model_.testProgram);
  apply(model_.testController);
}

void TTest::scrolled(int position) {
  // The slider sends only while the note plays. A position equal to currentValue_ comes from
  // apply, which sends the value itself.
  if (!playing_ || position == currentValue_) return;
  currentValue_ = static_cast<int16_t>(position);
  output_.controlChange(kNow, model_.testController, model_.testChannel, position);
  static_cast<QLabel*>(control(kIdValue))->setText(QString::number(position));
}

// Shows what is stored; the text-change handler then finds nothing changed.
void TTest::writeBack(int id) {
  const int16_t value = id == kIdController ? model_.testController
                        : id == kIdNote     ? model_.testNote
                        : id == kIdChannel  ? model_.testChannel
                                            : model_.testProgram;
  // Texts are compared, not numbers, so a typed 007 is rewritten as 7.
  if (field(id)->text() != QString::number(value)) field(id)->setText(QString::number(value));
}

void TTest::tick() {
  if (!playing_) return;
  if (rewrite_) {
    rewrite_ = false;
    // The controller field is not among these; it is written back when its editing ends or a list
    // entry is chosen.
    for (int id : {kIdNote, kIdChannel, kIdProgram}) writeBack(id);
  }
  // Each strike ends the one before it. If the note was changed since, its handler has already
  // stopped the old one.
  stopNote();
  output_.noteOn(kNow, model_.testChannel, model_.testNote, kVelocity);
}

void TTest::EvCommand(int id, int notifyCode) {
  // The sound ends before the base class acts on OK or Cancel.
  if (notifyCode == 0 && (id == kIdOk || id == kIdCancel)) finish();
  TemplateDialog::EvCommand(id, notifyCode);
  if (notifyCode != 0 || id != kIdPlay) return;
  if (playing_) {
    playing_ = false;
    stopNote();
    timer_.stop();
  } else {
    playing_ = true;
    // The first strike comes at once, since the timer fires only after a full second.
    output_.noteOn(kNow, model_.testChannel, model_.testNote, kVelocity);
    timer_.start();
  }
  if (QWidget* play = control(kIdPlay)) play->setProperty("lit", playing_);
}

void TTest::finish() {
  if (finished_) return;
  // OK, Cancel, TestTheControls and the destructor can all lead here; the flag lets only the first
  // send anything.
  finished_ = true;
  if (playing_) {
    timer_.stop();
    stopNote();
    playing_ = false;
  }
  // Puts back the default that the slider may have overridden, on the channel last tested; with a
  // default of -1 nothing is sent.
  restore(model_.testController, model_.testChannel);
}

void TestTheControls(DialogHost& host, CompositionModel& model, MidiOutput& output, const std::string& configPath) {
  TTest dialog(host, model, output, configPath);
  dialog.Execute();
  dialog.finish();  // the event loop may end under the dialog
  pumpMessages();
}

}  // namespace sonavine
