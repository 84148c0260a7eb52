#pragma once
// The MIDI-out settings dialog: four switches (Program Change, Start, Stop,
// Timing Clock), the tempo and the time base of recorded MIDI files.
// Works on the model's settings by reference.

#include <cstdint>

#include "platform/qt/template_dialog.h"

namespace sonavine {

class CompositionModel;

class TConfig : public TemplateDialog {
  Q_OBJECT

 public:
  TConfig(DialogHost& host, CompositionModel& model);

  void EvCommand(int id, int notifyCode) override;

 protected:
  void SetupWindow() override;
  bool CanClose() override;

 private:
  int16_t* setting(int id) const;
  void showSwitch(int id);

  CompositionModel& model_;
};

// The typed tempo (at most three characters), clamped to kLowestTempo..kHighestTempo.
uint16_t readTempo(const QString& text);
// The typed time base (at most 19 characters): 0 (millisecond stamps), or
// kLowestTimeBase..kHighestTimeBase rounded down to a multiple of kTimeBaseStep.
int16_t readTimeBase(const QString& text);

// Runs the dialog modally over the main window.
void ConfigureMidiOut(DialogHost& host, CompositionModel& model);

}  // namespace sonavine
