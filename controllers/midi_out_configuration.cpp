/*
 * Edits the MIDI output settings straight in the model: a switch changes its value at the click,
 * while the two number fields are copied back in CanClose. Numbers out of range are corrected
 * rather than refused, so closing is never blocked here.
 */
#include "controllers/midi_out_configuration.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "engine/composition_model.h"
#include "platform/qt/decimal_text.h"
#include "resources/templates/fen_config.h"

namespace sonavine {

namespace {

constexpr int kTempoField = 106;
constexpr int kTimeBaseField = 105;

}  // namespace

uint16_t readTempo(const QString& text) {
  const int64_t n = readDecimal(text.toStdString(), 3);
  if (n <= 0) return kLowestTempo;
  return static_cast<uint16_t>(n > kHighestTempo ? kHighestTempo : n);
}

int16_t readTimeBase(const QString& text) {
  int64_t n = readDecimal(text.toStdString(), 19);
  // Zero has to leave before the clamp, which would raise it to 48 and lose the millisecond
  // setting.
  if (n == 0) return 0;
  if (n < kLowestTimeBase) n = kLowestTimeBase;
  if (n > kHighestTimeBase) n = kHighestTimeBase;
  // Both limits are multiples of 24, so rounding down stays in range: 100 gives 96, and 50 gives
  // 48.
  return static_cast<int16_t>(n - n % kTimeBaseStep);
}

TConfig::TConfig(DialogHost& h, CompositionModel& model) : TemplateDialog(h, templates::kFenConfig), model_(model) {
  static_cast<QLineEdit*>(control(kTempoField))->setMaxLength(3);
}

int16_t* TConfig::setting(int id) const {
  switch (id) {
    case 101: return &model_.sendProgramChange;
    case 102: return &model_.sendStart;
    case 103: return &model_.sendStop;
    case 104: return &model_.sendClock;
    default: return nullptr;
  }
}

void TConfig::showSwitch(int id) {
  static_cast<QAbstractButton*>(control(id))->setChecked(*setting(id) != 0);
}

void TConfig::SetupWindow() {
  for (int id = 101; id <= 104; ++id) {
    static_cast<QAbstractButton*>(control(id))->setCheckable(true);
    showSwitch(id);
  }
  static_cast<QLineEdit*>(control(kTempoField))->setText(QString::number(model_.tempo));
  static_cast<QLineEdit*>(control(kTimeBaseField))->setText(QString::number(model_.timeBase));
}

// A switch changes at once, before OK; Escape does not undo it.
void TConfig::EvCommand(int id, int notifyCode) {
  TemplateDialog::EvCommand(id, notifyCode);
  if (notifyCode != 0) return;
  // Ids outside 101 to 104 give null, so the dialog's other controls pass through without effect.
  if (int16_t* value = setting(id)) {
    *value = *value ? 0 : 1;
    // Set again from the model, so the stored value decides what is shown, whatever state the
    // click left the button in.
    showSwitch(id);
  }
}

bool TConfig::CanClose() {
  model_.tempo = readTempo(static_cast<QLineEdit*>(control(kTempoField))->text());
  model_.timeBase = readTimeBase(static_cast<QLineEdit*>(control(kTimeBaseField))->text());
  return true;
}

void ConfigureMidiOut(DialogHost& host, CompositionModel& model) {
  TConfig dialog(host, model);
  dialog.Execute();
}

}  // namespace sonavine
