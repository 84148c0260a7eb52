/*
 * Edits a time through four line edits that call back into moveToField and steer by the tracked
 * index kept here. OK reads them, carries excess units upward and writes the caller's time before
 * the base class closes the dialog.
 */
#include "prompts/time_prompt.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/qt/decimal_text.h"
#include "engine/shell.h"
#include "prompts/run_prompt.h"
#include "prompts/time_field.h"
#include "resources/templates/ques_time.h"

namespace sonavine {

namespace {

// Field index to control id: hours, minutes, seconds, tenths.
constexpr int kFieldIds[4] = {105, 103, 104, 102};

}  // namespace

// The base constructor runs these makers before this class's own members are initialised, so
// TEdit_Time's constructor must do no more than keep the reference.
TQues_Time::TQues_Time(DialogHost& h, EventTime& time, const char* prompt)
    : TemplateDialog(h, templates::kQuesTime,
                     {{105, [this](QWidget* p) { return new TEdit_Time(*this, p); }},
                      {103, [this](QWidget* p) { return new TEdit_Time(*this, p); }},
                      {104, [this](QWidget* p) { return new TEdit_Time(*this, p); }},
                      {102, [this](QWidget* p) { return new TEdit_Time(*this, p); }}}),
      time_(time),
      prompt_(QString::fromUtf8(prompt)) {
  for (int i = 0; i < 4; ++i) {
    field(i)->setMaxLength(i == 3 ? 1 : 2);
    field(i)->setAlignment(Qt::AlignCenter);
  }
}

QLineEdit* TQues_Time::field(int index) const { return static_cast<QLineEdit*>(control(kFieldIds[index])); }

void TQues_Time::moveToField(int index) {
  tracked_ = index;
  field(index)->setFocus();
  // Selected digits are replaced by the next one typed; unselected, a full field would refuse it.
  field(index)->setSelection(0, 2);
}

void TQues_Time::SetupWindow() {
  tracked_ = 2;
  static_cast<QLabel*>(control(101))->setText(prompt_);
  const int values[4] = {time_.hours, time_.minutes, time_.seconds, time_.tenths};
  for (int i = 0; i < 4; ++i) field(i)->setText(time_.tenths < 0 ? QString() : QString::number(values[i]));
  field(2)->setFocus();
  host.shell.arrowCursor();
}

void TQues_Time::EvCommand(int id, int notifyCode) {
  if (id == kIdOk && notifyCode == 0) {
    int v[4];
    for (int i = 0; i < 4; ++i) v[i] = static_cast<int>(readDecimal(field(i)->text().toStdString(), 2));
    if (v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0) {
      // Hours, minutes and seconds keep their old values here.
      time_.tenths = -1;
    } else {
      while (v[3] > 9) ++v[2], v[3] -= 10;
      while (v[2] > 59) ++v[1], v[2] -= 60;
      while (v[1] > 59) ++v[0], v[1] -= 60;
      // The carry runs from tenths up, so 59 minutes 75 seconds becomes 1 hour 0 minutes 15
      // seconds. Even 99 hours 99 minutes 99 seconds gives 100, 40 and 39, which int8_t holds.
      time_ = {static_cast<int8_t>(v[0]), static_cast<int8_t>(v[1]), static_cast<int8_t>(v[2]),
               static_cast<int8_t>(v[3])};
    }
  }
  TemplateDialog::EvCommand(id, notifyCode);
}

bool QuesTime(DialogHost& host, EventTime& time, const char* prompt) {
  TQues_Time dialog(host, time, prompt);
  return runPrompt(dialog);
}

}  // namespace sonavine
