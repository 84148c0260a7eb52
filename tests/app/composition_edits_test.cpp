// Undo and redo, driven through the real windows with the mouse and the
// keyboard, and the question that guards unsaved changes.

#include <cstring>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "app/composition_edits.h"
#include "tests/app/arrangement.h"
#include "tests/app/arrangement_steps.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_menu.h"

namespace sonavine {
namespace {

using namespace testing::steps;
using testing::Arrangement;
using testing::whenDialogOpens;
using Bytes = std::vector<uint8_t>;

constexpr int kTokenYButton = kFirstTokenButton + kTokenY;

// Bass on track 0, Lead on track 1, Drum on tracks 2 and 3; saved as
// START.SON and loaded through the toolbar's Load, which starts the history.
void loadStart(Arrangement& a) {
  a.storeLoop(0, "Bass");
  a.storeLoop(1, "Lead");
  a.storeLoop(2, "Drum");
  a.event(0, 0, 0);
  a.event(1, 1, 600);
  a.event(2, 2, 300);
  a.event(3, 2, 900);
  // The composition is written to disk and then cleared, so what the Load button brings back can
  // only come from the file.
  ASSERT_EQ(saveComposition(a.model, "START.SON"), FileResult::Done);
  a.model.clearComposition();
  a.toolbar().askFileName = [](bool save) { return save ? std::string() : std::string("START.SON"); };
  clickOn(a, a.toolbar().control(kIdLoad));
  ASSERT_STREQ(a.model.compositionPath, "START.SON");
  // The tests compare later encodings with this state, so the load has to give back the very bytes
  // of the file. A failed ASSERT leaves only this helper; the test that called it goes on.
  ASSERT_EQ(encodeComposition(a.model), testing::readFileBytes("START.SON"));
}

void saveAs(Arrangement& a, const std::string& name) {
  // The name is captured by value because the callback stays in the toolbar after this function
  // has returned.
  a.toolbar().askFileName = [name](bool save) { return save ? name : std::string(); };
  clickOn(a, a.toolbar().control(kIdSave));
}

// Finds the entry by the command id kept in the action's data and not by its text, since the text
// of Undo changes with the step it offers. Returns null when no entry carries the id.
QAction* menuItem(Arrangement& a, int id) {
  for (QAction* action : a.frame.client().mainMenu().actions())
    if (action->data().toInt() == id) return action;
  return nullptr;
}

// The keys in the main window, active again as the window manager makes it
// once a dialog has closed.
void pressKeys(Arrangement& a, QKeySequence keys) {
  a.frame.activateWindow();
  // Key shortcuts work in the active window, and activation may come later than the request, so
  // the keys wait for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&a.frame));
  QTest::keySequence(&a.frame.client(), keys);
}

// A loop's row in the manager is its slot plus one here: row 3 deletes Drum from slot 2. The
// handler is set before the click that opens the manager, because the dialog has been dealt with
// by the time that click returns.
void deleteLoopInManager(Arrangement& a, int row) {
  whenDialogOpens([&a, row](TemplateDialog& d) {
    QListWidget* list = static_cast<TGestion&>(d).list();
    a.mouse.click(list->viewport(), list->visualItemRect(list->item(row)).center());
    a.shell.answers = {MessageAnswer::Yes};  // "Destroy this loop ?"
    clickOn(a, d.control(kIdDeleteIt));
    clickOn(a, d.control(kIdOk));
  });
  clickOn(a, a.toolbar().control(kIdLoops));
}

// "Modify it" on the manager's entry in the given row: its units changed in
// the editor, kept in its own slot under its own name.
void changeLoopInManager(Arrangement& a, int row, const char* units, const char* name) {
  whenDialogOpens([&a, row, units, name](TemplateDialog& manager) {
    QListWidget* list = static_cast<TGestion&>(manager).list();
    a.mouse.click(list->viewport(), list->visualItemRect(list->item(row)).center());
    whenDialogOpens([&a, units, name](TemplateDialog& editor) {
      testing::type(editor, kUnits, units);
      a.shell.answers = {MessageAnswer::Yes, MessageAnswer::Yes};  // keep the changes; replace the loop
      answerName(a, name);
      clickOn(a, editor.control(kIdOk));
    });
    clickOn(a, manager.control(kIdModifyIt));
  });
  clickOn(a, a.toolbar().control(kIdLoops));
}

// "Synchronise 2 tracks" from the command menu: the two tracks and the time typed.
void synchroniseFromMenu(Arrangement& a, const char* first, const char* second, const char* minutes) {
  // Three prompts follow one another, each opened by the OK of the one before. A handler therefore
  // types its value, sets the handler for the next prompt and only then clicks OK; in the other
  // order the next prompt would find nobody to answer it.
  whenDialogOpens([&a, first, second, minutes](TemplateDialog& d) {
    testing::type(d, kPromptField, first);
    whenDialogOpens([&a, second, minutes](TemplateDialog& d2) {
      testing::type(d2, kPromptField, second);
      whenDialogOpens([&a, minutes](TemplateDialog& d3) {
        typeTime(d3, "0", minutes, "0", "0");
        clickOn(a, d3.control(kIdOk));
      });
      clickOn(a, d2.control(kIdOk));
    });
    clickOn(a, d.control(kIdOk));
  });
  testing::clickMenuItem(a.frame.client(), kCmdSynchronise);
}

// The pixel x is that of the mark to pick up. Lead at 600 tenths of 1800 lies at 600 * 526 / 1800
// = 175, which is the value the test passes.
void dragToDustbin(Arrangement& a, int track, int x) {
  QWidget* bin = a.toolbar().control(kIdDustbin);
  a.mouse.press(a.view(track), Arrangement::at(x));
  a.mouse.move(a.view(track), Arrangement::at(x + 20));
  a.mouse.move(bin, bin->rect().center());
  a.mouse.move(bin, bin->rect().center());
  a.mouse.release(bin, bin->rect().center());
  a.mouse.move(&a.compo(), {300, 380});
}

// The encoded composition is stored before each change, so before[i] is what undoing change i must
// give, and before[i + 1] what redoing it must give. The changes build on one another: the
// take-out needs the loop dropped in the dustbin, and the placing after it needs the take-out, so
// their order matters.
TEST(Undo, EveryChangeGoesBackToTheLoadedFileByteForByteAndComesAgain) {
  Arrangement a;
  loadStart(a);
  QAction* undo = menuItem(a, kCmdUndo);
  QAction* redo = menuItem(a, kCmdRedo);
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(redo, nullptr);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(undo->text(), "Undo");
  EXPECT_EQ(a.frame.windowTitle(), "Sonavine : START.SON");

  // Each change, and what Undo then offers.
  const struct {
    const char* name;
    std::function<void()> change;
    const char* undoText;
    // False for a step that leaves the encoded bytes as they were: taking a loop out of the
    // dustbin is a step of its own in the history but does not show in the file.
    bool inTheFile = true;
  } changes[] = {
      {"place", [&] { useFromManager(a, 2); placeOn(a, 5, 100); }, "Undo placing of Lead"},
      {"move",
       [&] {
         a.mouse.press(a.view(0), Arrangement::at(0));
         a.mouse.move(a.view(0), Arrangement::at(40));
         a.mouse.move(a.view(4), Arrangement::at(200));
         a.mouse.release(a.view(4), Arrangement::at(200));
       },
       "Undo move of Bass"},
      {"dustbin drop", [&] { dragToDustbin(a, 1, 175); }, "Undo drop of Lead into the dustbin"},
      {"dustbin take-out", [&] { clickOn(a, a.toolbar().control(kIdDustbin)); },
       "Undo taking Lead out of the dustbin", false},
      {"place from the dustbin", [&] { placeOn(a, 6, 50); }, "Undo placing of Lead"},
      {"kept loop",
       [&] {
         createLoop(a, {.tokens{kTokenYButton}, .fields{{kUnits, "6"}}, .buttons{}, .name = "Pad"});
       },
       "Undo new loop Pad"},
      {"changed loop", [&] { changeLoopInManager(a, 1, "8", "Bass"); }, "Undo change of loop Bass"},
      {"deleted loop", [&] { deleteLoopInManager(a, 3); }, "Undo deletion of loop Drum"},
      {"dynamic",
       [&] {
         whenDialogOpens([&a](TemplateDialog& d) {
           testing::type(d, kPromptField, "55");
           clickOn(a, d.control(kIdOk));
         });
         clickOn(a, a.compo().control(kIdFirstLight + 5));
       },
       "Undo dynamic of track 5"},
      {"total duration",
       [&] {
         whenDialogOpens([&a](TemplateDialog& d) {
           typeTime(d, "0", "4", "0", "0");
           clickOn(a, d.control(kIdOk));
         });
         clickOn(a, a.compo().control(kIdTotalDuration));
       },
       "Undo total duration"},
      {"synchronisation top", [&] { synchroniseFromMenu(a, "6", "5", "3"); }, "Undo synchronisation of track 6"},
  };
  std::vector<Bytes> before;
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    before.push_back(encodeComposition(a.model));
    c.change();
    EXPECT_EQ(encodeComposition(a.model) != before.back(), c.inTheFile);
    a.frame.client().mainMenu().aboutToShow();
    EXPECT_EQ(undo->text().toStdString(), c.undoText);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(a.frame.windowTitle(), "Sonavine : START.SON*");
  }
  // Pixel 100 was clicked while the total was 1800 tenths: 100 * 1800 / 526 = 342. The later
  // change of the total to four minutes leaves that time alone, and the synchronisation changes
  // track 6, not this one.
  ASSERT_EQ(a.events(5), (std::vector<TrackEvent>{{1, tenthsToTime(342)}}));
  ASSERT_EQ(a.model.slots[2].loop, nullptr);
  // Track 2 held nothing but Drum, so deleting the loop took its event with it.
  ASSERT_EQ(a.events(2).size(), 0u);
  const Bytes edited = encodeComposition(a.model);

  // Ctrl+Z, one change at a time, back to the file.
  for (size_t i = std::size(changes); i-- > 0;) {
    SCOPED_TRACE(changes[i].name);
    pressKeys(a, QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(encodeComposition(a.model), before[i]);
  }
  EXPECT_FALSE(undo->isEnabled());
  // The encoded bytes do not tell what the dustbin holds, so it is checked apart: with the drop
  // undone it is empty again.
  EXPECT_EQ(a.placing().dustbinCode, -1);
  EXPECT_EQ(a.frame.windowTitle(), "Sonavine : START.SON");
  // Saving here also shows that a save keeps the history, since the redo steps below still have to
  // work.
  saveAs(a, "UNDONE.SON");
  EXPECT_EQ(testing::readFileBytes("UNDONE.SON"), testing::readFileBytes("START.SON"));

  // Ctrl+Shift+Z and Ctrl+Y, to the edited state.
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(changes[i].name);
    pressKeys(a, i % 2 ? QKeySequence(Qt::CTRL | Qt::Key_Y) : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // The last change has no stored state after it, so its redo is compared with the edited
    // composition.
    EXPECT_EQ(encodeComposition(a.model), i + 1 < std::size(changes) ? before[i + 1] : edited);
  }
  EXPECT_FALSE(redo->isEnabled());
  saveAs(a, "REDONE.SON");
  EXPECT_EQ(testing::readFileBytes("REDONE.SON"), edited);
  EXPECT_TRUE(a.shell.beeps == 0);
}

TEST(Undo, NewCompositionAndTheMidiOutSettingsAreTakenBackTooAndALoadStartsAFreshHistory) {
  Arrangement a;
  loadStart(a);
  const Bytes loaded = encodeComposition(a.model);
  a.shell.answers = {MessageAnswer::Ok};  // "New Composition ?": nothing unsaved yet
  clickOn(a, a.toolbar().control(kIdNewComposition));
  EXPECT_EQ(a.events(0).size(), 0u);
  EXPECT_EQ(a.frame.windowTitle(), "Sonavine : ") << "a new composition has nothing to save";
  a.frame.client().EvCommand(kCmdUndo, 0);
  EXPECT_EQ(encodeComposition(a.model), loaded);
  EXPECT_STREQ(a.model.compositionPath, "START.SON");
  EXPECT_EQ(a.frame.windowTitle(), "Sonavine : START.SON");

  whenDialogOpens([&a](TemplateDialog& d) {
    clickOn(a, d.control(kIdOk));
  });
  a.model.tempo = 120;  // as the dialog's OK leaves it
  a.frame.client().EvCommand(kCmdConfigureMidiOut, 0);
  a.frame.client().mainMenu().aboutToShow();
  EXPECT_EQ(menuItem(a, kCmdUndo)->text(), "Undo MIDI out configuration");

  // The MIDI change is unsaved, so Load asks first. After Discard the file's own tempo of 240
  // comes back, and the step just recorded is gone from the history.
  a.shell.answers = {MessageAnswer::Discard};
  clickOn(a, a.toolbar().control(kIdLoad));
  EXPECT_EQ(a.model.tempo, 240);
  EXPECT_FALSE(menuItem(a, kCmdUndo)->isEnabled());
  EXPECT_EQ(a.frame.windowTitle(), "Sonavine : START.SON");
}

TEST(Undo, AKeystrokeDuringAPlayStopsItAndUndoesNothing) {
  Arrangement a;
  loadStart(a);
  useFromManager(a, 1);
  placeOn(a, 7, 0);
  const Bytes placed = encodeComposition(a.model);
  a.frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&a.frame));
  // Ctrl+Z pressed and released in the main window half a second in.
  bool sent = false;
  int64_t last = 0;
  // The factory has to be in place before the click, because the play takes its clock from it. The
  // callback writes to sent and last, which outlive the play.
  a.parts.makeClock = [&] {
    return std::make_unique<testing::StoppingClock>(INT64_MAX, [&](int64_t now) {
      last = now;
      if (sent || now < 500) return;
      // The flag is set before the keys go out, so a clock call made while they are handled cannot
      // send them a second time.
      sent = true;
      QTest::keySequence(&a.frame.client(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    });
  };
  clickOn(a, a.compo().control(kIdPlay));
  EXPECT_TRUE(sent);
  // The 1800 tenths of the composition are 180000 ms, so a last moment below 10000 ms means the
  // play was cut short.
  EXPECT_LT(last, 10000) << "the keys stopped the three minutes at once";
  EXPECT_EQ(a.model.playingComposition, 0);
  EXPECT_EQ(encodeComposition(a.model), placed);
  pressKeys(a, QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(a.events(7).size(), 0u) << "once the play is over the keys undo";
}

// With unsaved changes Quit, the close box, New and Load ask whether to
// save them; Cancel keeps everything, Save saves and goes on.
TEST(UnsavedChanges, QuitNewAndLoadAskToSaveAndCancelKeepsEverything) {
  Arrangement a;
  loadStart(a);
  useFromManager(a, 1);
  placeOn(a, 7, 0);
  const Bytes placed = encodeComposition(a.model);
  ASSERT_EQ(a.frame.windowTitle(), "Sonavine : START.SON*");
  bool asked = false;
  // Records whether a file name was asked for. After Cancel it must still be false: the question
  // about the changes comes before the file dialog.
  a.toolbar().askFileName = [&asked](bool) {
    asked = true;
    return std::string("START.SON");
  };
  const std::function<void()> commands[] = {
      [&] { a.frame.client().EvCommand(kCmdQuit, 0); },
      [&] { a.frame.close(); },
      [&] { clickOn(a, a.toolbar().control(kIdNewComposition)); },
      [&] { clickOn(a, a.toolbar().control(kIdLoad)); },
  };
  for (const auto& command : commands) {
    a.shell.clear();
    a.shell.answers = {MessageAnswer::Cancel};
    command();
    ASSERT_EQ(a.shell.messages.size(), 1u);
    EXPECT_EQ(a.shell.messages[0].text, "Save the changes to START.SON first ?");
    EXPECT_EQ(a.shell.messages[0].caption, "Sonavine Shareware 1.41");
    EXPECT_EQ(a.shell.messages[0].buttons, MessageButtons::SaveDiscardCancel);
    EXPECT_TRUE(a.frame.isVisible());
    EXPECT_FALSE(asked);
    EXPECT_EQ(encodeComposition(a.model), placed);
    EXPECT_EQ(a.frame.windowTitle(), "Sonavine : START.SON*");
  }

  a.shell.clear();
  a.shell.answers = {MessageAnswer::Save};
  a.frame.client().EvCommand(kCmdQuit, 0);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(a.frame.isVisible());
  EXPECT_EQ(testing::readFileBytes("START.SON"), placed);
  EXPECT_EQ(a.shell.texts(), std::vector<std::string>{"Save the changes to START.SON first ?"});
}

// The question names the file as the caption does: a path the file dialog
// gave (UTF-8) as it is, not read as code page 1252.
TEST(UnsavedChanges, TheQuestionNamesAUtf8PathAsItIs) {
  Arrangement a;
  loadStart(a);
  // Each É is the two bytes C3 89, which code page 1252 would show as two characters, Ã and ‰.
  // Only the path in the model is changed, and Cancel means that no file of that name is needed.
  std::strcpy(a.model.compositionPath, "\xC3\x89T\xC3\x89/START.SON");
  useFromManager(a, 1);
  placeOn(a, 7, 0);
  a.shell.answers = {MessageAnswer::Cancel};
  a.frame.client().EvCommand(kCmdQuit, 0);
  EXPECT_EQ(a.shell.texts(), std::vector<std::string>{"Save the changes to \xC3\x89T\xC3\x89/START.SON first ?"});
}

TEST(UnsavedChanges, AFailedSaveOrACancelledNameKeepsTheProgramOpen) {
  Arrangement a;
  loadStart(a);
  useFromManager(a, 1);
  placeOn(a, 7, 0);
  // Without a name the save does not take place, so quitting is given up: closing now would lose
  // the changes the user asked to keep.
  a.toolbar().askFileName = [](bool) { return std::string(); };
  a.shell.answers = {MessageAnswer::Save};
  a.frame.client().EvCommand(kCmdQuit, 0);
  EXPECT_TRUE(a.frame.isVisible());
  a.toolbar().askFileName = [](bool) { return std::string("NO-SUCH.SON"); };  // refused by the name rule
  a.shell.answers = {MessageAnswer::Save};
  a.frame.close();
  EXPECT_TRUE(a.frame.isVisible());
  EXPECT_EQ(a.frame.windowTitle(), "Sonavine : START.SON*");
  a.shell.answers = {MessageAnswer::Discard};
  a.frame.close();
  EXPECT_FALSE(a.frame.isVisible());
}

}  // namespace
}  // namespace sonavine
