/*
 * Asks for a 16-bit number: QuesNum orders the bounds and brings the value inside them,
 * SetupWindow lays out and fills the controls, and OK writes the caller's variable through a
 * reference. The scroll bar serves as a pair of arrows: each move becomes one step of the number
 * in the field, and the bar then returns to its middle.
 */
#include "prompts/number_prompt.h"

#include <algorithm>
#include <string>

#include <QLineEdit>
#include <QScrollBar>

#include "platform/qt/decimal_text.h"
#include "engine/shell.h"
#include "platform/qt/dialog_frame.h"
#include "prompts/prompt_layout.h"
#include "prompts/run_prompt.h"
#include "prompts/number_field.h"
#include "resources/templates/fen_nombre.h"

namespace sonavine {

namespace {

// The middle of the bar's range 0 to 4, which leaves room to move either way.
constexpr int kSpinRest = 2;

// The minus sign counts as a character: bounds -100 and 50 give 4.
int digitsFor(int16_t minimum, int16_t maximum) {
  const size_t longest = std::max(std::to_string(maximum).size(), std::to_string(minimum).size());
  return static_cast<int>(std::max<size_t>(longest, 1));
}

}  // namespace

TQuesnum::TQuesnum(DialogHost& h, int16_t& value, const char* caption, int16_t minimum, int16_t maximum)
    : TemplateDialog(h, templates::kFenNombre, {{102, [](QWidget* p) { return new TEdit_Nombre(p); }}}),
      value_(value),
      caption_(QString::fromUtf8(caption)),
      min_(minimum),
      max_(maximum),
      digits_(digitsFor(minimum, maximum)) {
  field()->setMaxLength(digits_);
  connect(spinControl(), &QScrollBar::valueChanged, this, [this](int p) { spin(p); });
}

QLineEdit* TQuesnum::field() const { return static_cast<QLineEdit*>(control(102)); }
QScrollBar* TQuesnum::spinControl() const { return static_cast<QScrollBar*>(control(103)); }

int64_t TQuesnum::fieldNumber() const { return readDecimal(field()->text().toStdString(), digits_); }

void TQuesnum::SetupWindow() {
  const PromptLayout l = numberPromptLayout(static_cast<int>(caption_.size()), digits_, promptCaptionWidth(*this, caption_));
  placePromptFrame(*this, l.frame);
  setWindowTitle(shownCaption(caption_));
  field()->setGeometry(l.field);
  control(101)->setGeometry(l.band);
  spinControl()->setGeometry(l.spin);
  if (QWidget* ok = control(kIdOk)) ok->setGeometry(l.ok);
  if (QWidget* cancel = control(kIdCancel)) cancel->setGeometry(l.cancel);
  field()->setText(QString::number(value_));
  {
    // Fitting the bar to the new range can change its value, which would reach spin() as if an
    // arrow had been clicked.
    QSignalBlocker quiet(spinControl());
    spinControl()->setRange(0, 4);
    spinControl()->setSingleStep(1);
    spinControl()->setPageStep(10);
    spinControl()->setValue(kSpinRest);
  }
  field()->setFocus();
  host.shell.arrowCursor();
}

// The upper arrow moves the bar towards 0 and counts up; the bounds are
// never crossed by spinning.
void TQuesnum::spin(int position) {
  if (position == kSpinRest) return;
  // Held in 64 bits, so a step up from 32767 gives 32768 and fails the bounds test instead of
  // wrapping.
  int64_t n = fieldNumber();
  n += position < kSpinRest ? 1 : -1;
  if (n > max_ || n < min_)
    host.shell.beep();
  else
    field()->setText(QString::number(n));
  // Without this return to the middle the bar would run to its end, and further clicks that way
  // would send no signal.
  QSignalBlocker quiet(spinControl());
  spinControl()->setValue(kSpinRest);
}

void TQuesnum::EvCommand(int id, int notifyCode) {
  if (id != kIdOk || notifyCode != 0) {
    TemplateDialog::EvCommand(id, notifyCode);
    return;
  }
  if (field()->text().isEmpty()) {
    // Stored without the range check, so -1 can come back even when the bounds exclude it.
    value_ = -1;
    TemplateDialog::EvCommand(id, notifyCode);
    return;
  }
  const int64_t n = fieldNumber();
  if (n >= min_ && n <= max_) {
    value_ = static_cast<int16_t>(n);
    TemplateDialog::EvCommand(id, notifyCode);
    return;
  }
  const std::string text =
      "Minimum = " + std::to_string(min_) + " < > Maximum = " + std::to_string(max_);
  // The box is modal over the prompt, which keeps the prompt from input;
  // disabling the prompt as well would disable the box it owns.
  const MessageAnswer answer =
      host.shell.message({text, "Re-enter the number ?", MessageIcon::None, MessageButtons::OkCancel,
                          MessageOwner::Dialog});
  if (answer == MessageAnswer::Cancel) {
    // Ends the prompt with the caller's value untouched, since nothing has been written on this
    // path.
    done(kIdCancel);
    return;
  }
  // The prompt stays open; a second OK on the cleared field takes the empty-field path above.
  field()->clear();
  field()->setFocus();
}

bool QuesNum(DialogHost& host, int16_t& value, const char* caption, int16_t boundA, int16_t boundB) {
  const int16_t maximum = std::max(boundA, boundB);
  const int16_t minimum = std::min(boundA, boundB);
  if (value > maximum || value < minimum) value = minimum;
  TQuesnum dialog(host, value, caption, minimum, maximum);
  return runPrompt(dialog);
}

}  // namespace sonavine
