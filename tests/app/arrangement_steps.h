#pragma once
// Steps of a user on the arrangement's windows, with the mouse and the
// keyboard: making a loop in the editor, carrying it from the manager to a
// track, typing a time, accepting the file dialog.

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "app/loops_manager.h"
#include "prompts/time_prompt.h"
#include "tests/app/arrangement.h"
#include "tests/loop_editing/loop_editing_rig.h"
#include "tests/platform/qt/close_box.h"

namespace sonavine::testing::steps {

using namespace boucle_controls;

constexpr int kPromptField = 102;

inline void clickOn(Arrangement& a, QWidget* w) {
  ASSERT_NE(w, nullptr);
  a.mouse.click(w, w->rect().center());
}

// Names what the name prompt asks for and clicks OK.
inline void answerName(Arrangement& a, const char* name) {
  whenDialogOpens([&a, name](TemplateDialog& d) {
    type(d, kPromptField, name);
    clickOn(a, d.control(kIdOk));
  });
}

struct LoopForm {
  std::vector<int> tokens;
  std::vector<std::pair<int, const char*>> fields;  // typed after the kind buttons
  std::vector<int> buttons;                         // clicked before the fields
  const char* name;
};

// "New loop" in the manager, the form filled in the editor, kept under a name.
inline void createLoop(Arrangement& a, const LoopForm& form) {
  whenDialogOpens([&a, form](TemplateDialog& manager) {
    whenDialogOpens([&a, form](TemplateDialog& editor) {
      for (int id : form.buttons) clickOn(a, editor.control(id));
      for (int id : form.tokens) clickOn(a, editor.control(id));
      for (const auto& [id, text] : form.fields) type(editor, id, text);
      a.shell.answers = {MessageAnswer::Yes};  // "Keep the changes (if any) ?"
      answerName(a, form.name);
      clickOn(a, editor.control(kIdOk));
    });
    clickOn(a, manager.control(kIdNewLoop));
  });
  clickOn(a, a.toolbar().control(kIdLoops));
}

// "Use it" on the manager's entry in the given row; the item is then carried.
inline void useFromManager(Arrangement& a, int row) {
  whenDialogOpens([&a, row](TemplateDialog& d) {
    QListWidget* list = static_cast<TGestion&>(d).list();
    a.mouse.click(list->viewport(), list->visualItemRect(list->item(row)).center());
    clickOn(a, d.control(kIdUseIt));
  });
  clickOn(a, a.toolbar().control(kIdLoops));
}

inline void placeOn(Arrangement& a, int track, int x) {
  a.mouse.move(&a.compo(), {300, 380});
  a.mouse.move(a.view(track), Arrangement::at(x));
  a.mouse.click(a.view(track), Arrangement::at(x));
}

inline void typeTime(TemplateDialog& d, const char* hours, const char* minutes, const char* seconds, const char* tenths) {
  auto& prompt = static_cast<TQues_Time&>(d);
  const char* texts[4] = {hours, minutes, seconds, tenths};
  for (int i = 0; i < 4; ++i) {
    prompt.field(i)->clear();
    QTest::keyClicks(prompt.field(i), texts[i]);
  }
}

// Accepts what the file dialog proposes, checking it is the house's.
inline void acceptProposedFile(Arrangement& a, QString& proposed) {
  whenDialogOpens<QFileDialog>([&a, &proposed](QFileDialog& d) {
    proposed = d.selectedFiles().value(0);
    EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
    testing::expectCloseBoxOnly(d);
    for (QAbstractButton* b : d.findChild<QDialogButtonBox*>()->buttons())
      if (d.findChild<QDialogButtonBox*>()->buttonRole(b) == QDialogButtonBox::AcceptRole) return clickOn(a, b);
    d.reject();
  });
}

}  // namespace sonavine::testing::steps
