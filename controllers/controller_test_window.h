#pragma once
// The controller test: a test note struck once a second on the test channel
// with the test program, a slider sending the test controller while the note
// sounds, and the list of named controllers. Works on the model's test
// settings and the MIDI output by reference; no note stays on however the
// dialog ends.

#include <cstdint>
#include <string>

#include <QTimer>

#include "platform/qt/template_dialog.h"

class QLineEdit;
class QListWidget;
class QScrollBar;

namespace sonavine {

class CompositionModel;
class MidiOutput;

class TTest : public TemplateDialog {
  Q_OBJECT

 public:
  // configPath names the configuration file the list is read from.
  TTest(DialogHost& host, CompositionModel& model, MidiOutput& output, std::string configPath);
  ~TTest() override;

  void EvCommand(int id, int notifyCode) override;
  // Timer 1: writes clamped fields back and strikes the note again.
  void tick();
  // The closing steps (the note stopped, the controller restored); once,
  // however the dialog ends.
  void finish();

  bool playing() const { return playing_; }
  const QTimer& noteTimer() const { return timer_; }

 protected:
  void SetupWindow() override;

 private:
  enum class From { List, Field };

  QLineEdit* field(int id) const;
  QListWidget* list() const;
  QScrollBar* slider() const;

  // The typed number of a field, clamped; clamping sets the rewrite flag.
  int16_t fieldNumber(int id, size_t chars, int16_t highest);
  void chooseController(int number, From from);
  void noteTyped();
  void channelTyped();
  void programTyped();
  void scrolled(int position);
  void writeBack(int id);
  void restore(int controller, int channel);
  void apply(int controller);
  void stopNote();

  CompositionModel& model_;
  MidiOutput& output_;
  std::string configPath_;
  QTimer timer_;
  int16_t currentValue_ = 0;
  int16_t firstValue_ = 0;
  bool playing_ = false;
  bool rewrite_ = false;
  bool finished_ = true;  // until the dialog opens
};

// Runs the test modally over the main window, then lets the windows repaint.
void TestTheControls(DialogHost& host, CompositionModel& model, MidiOutput& output, const std::string& configPath);

}  // namespace sonavine
