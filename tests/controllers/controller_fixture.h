#pragma once
// What the controller dialogs work on in a test: the model, a configuration
// file in the case's scratch directory, and a MIDI output whose port records
// every message. Prompts and dialogs are scripted one after the other.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTest>

#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "files/configuration_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/library_buttons.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_output.h"
#include "tests/support/recording_shell.h"

namespace sonavine::testing {

// One prompt answered: each line of typed is typed over the field and
// entered (a prompt that refuses an entry stays open for the next line);
// nullopt presses Escape.
struct PromptAnswer {
  std::optional<std::string> typed;
};

// Answers the prompts that open next, in order; each field is control 102.
// What each prompt showed lands in shown.
inline void answerPrompts(std::vector<PromptAnswer> answers, std::vector<std::string>& shown, size_t at = 0) {
  if (at >= answers.size()) return;
  whenDialogOpens([answers, &shown, at](TemplateDialog& d) {
    auto* field = static_cast<QLineEdit*>(d.control(102));
    shown.push_back(field->text().toStdString());
    answerPrompts(answers, shown, at + 1);
    if (!answers[at].typed) {
      QTest::keyClick(&d, Qt::Key_Escape);
      return;
    }
    for (const QString& line : QString::fromStdString(*answers[at].typed).split('\n')) {
      field->selectAll();
      if (line.isEmpty())
        field->clear();
      else if (std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 128; }))
        QTest::keyClicks(field, line);
      else
        field->insert(line);  // QTest types ASCII only
      QTest::keyClick(field, Qt::Key_Return);
    }
  });
}

struct ControllerFixture {
  ControllerFixture() {
    model.initComposition();
    config.readConfiguration();  // writes the default file
    output.findOutputs();
    model.outputChoice = 1;
    output.openRememberedOutput();
    port.messages.clear();
    shell.clear();
  }

  RecordingShell shell;
  CompositionModel model{shell};
  ConfigurationFile config{model, shell};
  RecordingOutputList port{{RecordingOutputList::port()}};
  MidiOutput output{model, shell, port, nullptr};
  DialogHost host{nullptr, libraryButtons(), shell};
};

}  // namespace sonavine::testing
