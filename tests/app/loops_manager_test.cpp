/*
 * Each test opens the loops manager through the toolbar command, acts inside it from a callback,
 * and checks the model, the message log and the recorded editor calls once the dialog is gone. The
 * Manager fixture stores three loops and replaces the loop editor by a hook that notes the current
 * slot, so no editor window opens. List rows and slots are different numbers: the silence takes
 * row 0, and the loops follow in slot order. Answers to questions are scripted in the shell before
 * the dialog opens, and the log is cleared where a test counts messages more than once.
 */
#include <QItemSelectionModel>
#include <QListWidget>
#include <gtest/gtest.h>

#include "app/loops_manager.h"
#include "tests/app/arrangement.h"

namespace sonavine {
namespace {

using testing::Arrangement;
using testing::whenDialogOpens;

QStringList entries(TGestion& d) {
  QStringList out;
  for (int i = 0; i < d.list()->count(); ++i) out << d.list()->item(i)->text();
  return out;
}

struct Manager : ::testing::Test {
  // The gaps between slots 0, 3 and 12 make a mix-up of row and slot show: "Lead" is row 2 but
  // slot 3, and "Pad" is row 3 but slot 12.
  Manager() {
    a.storeLoop(0, "Bass");
    a.storeLoop(3, "Lead");
    a.storeLoop(12, "Pad");
    a.placing().openLoopEditor = [this](QWidget*) { editorSlots.push_back(a.model.currentSlot); };
  }
  // Opens the manager from the toolbar and acts in it.
  template <typename Act>
  void manage(Act act) {
    // The callback is armed before the command, because the command returns only after the dialog
    // has been dealt with. That is also why callbacks may capture the test's locals by reference.
    whenDialogOpens([act](TemplateDialog& d) { act(static_cast<TGestion&>(d)); });
    a.toolbar().EvCommand(kIdLoops, 0);
  }
  Arrangement a;
  // The value of currentSlot at each request for the editor, in order; empty means that the editor
  // was not asked for.
  std::vector<int> editorSlots;
};

TEST_F(Manager, ListsTheSilenceThenEveryLoopByItsPlace) {
  QStringList listed;
  manage([&](TGestion& d) {
    listed = entries(d);
    EXPECT_EQ(d.windowTitle(), "Loops present in memory");
    EXPECT_EQ(a.model.currentSlot, -1);
    d.EvCommand(kIdOk, 0);
  });
  EXPECT_EQ(listed, (QStringList{"Silence", "00 : Bass", "03 : Lead", "12 : Pad"}));
  EXPECT_TRUE(editorSlots.empty());
  EXPECT_EQ(int(a.placing().placingMode), 0);
}

TEST_F(Manager, TheChoiceIsCarriedOutByTheToolbar) {
  // Row 2 with Use it must leave slot 3 current, the placing mode at 1 and no editor call; the
  // same row with Modify it leaves the mode at 0 and calls the editor for slot 3. The silence goes
  // by the code 100, just past the loop slots 0 to 99.
  const struct {
    int row;
    int command;
    bool doubleClick;
    int16_t slot;
    int16_t placing;  // the mode afterwards
    std::vector<int> editor;
  } cases[] = {
      {0, kIdUseIt, false, 100, 1, {}},   // a silence to place
      {2, kIdUseIt, false, 3, 1, {}},
      {2, kIdModifyIt, false, 3, 0, {3}},
      {3, kIdModifyIt, true, 12, 0, {12}},  // a double click is Modify it
      {0, kIdModifyIt, true, 100, 0, {}},   // the silence has no editor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row * 1000 + c.command);
    editorSlots.clear();
    // A Use it case leaves the placing mode at 1, which would spoil the 0 that a following Modify
    // it case expects.
    a.placing().cancelPlacing();
    manage([&](TGestion& d) {
      d.list()->setCurrentRow(c.row);
      // The signal carries the current item, so the row has to be set first.
      if (c.doubleClick)
        Q_EMIT d.list()->itemDoubleClicked(d.list()->currentItem());
      else
        d.EvCommand(c.command, 0);
    });
    EXPECT_EQ(a.model.currentSlot, c.slot);
    EXPECT_EQ(int(a.placing().placingMode), c.placing);
    EXPECT_EQ(editorSlots, c.editor);
    if (!c.editor.empty()) {
      // Modify it works on a copy: the chosen loop must be in working loop 0 by the time the
      // editor is asked for.
      EXPECT_STREQ(a.model.workingLoops[0].name, c.slot == 3 ? "Lead" : "Pad");
    }
  }
}

TEST_F(Manager, AnActionWithoutASelectionIsRefused) {
  for (int command : {kIdUseIt, kIdModifyIt, kIdDeleteIt}) {
    a.shell.clear();
    bool stillOpen = false;
    manage([&](TGestion& d) {
      d.EvCommand(command, 0);
      // Read before kIdOk is sent, since that command closes the dialog and would hide whether the
      // refusal had kept it open.
      stillOpen = d.isVisible();
      d.EvCommand(kIdOk, 0);
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(a.shell.messages.size(), 1u) << command;
    EXPECT_EQ(a.shell.messages[0].text, "There is no selection.");
    EXPECT_EQ(a.shell.messages[0].caption, "Sonavine Shareware 1.41");
    EXPECT_EQ(a.shell.messages[0].icon, MessageIcon::Warning);
  }
  EXPECT_TRUE(editorSlots.empty());
}

// Track 0 starts with four events, two of them for loop 3, and track 7 with two, one of them for
// loop 3. Answering Yes must leave 2 and 1; answering No must leave 4 and 2.
TEST_F(Manager, DeletingALoopRemovesItsEventsOnEveryTrack) {
  a.event(0, 3, 10);
  a.event(0, 3, 20);
  a.event(0, 100, 30);
  a.event(0, 0, 40);
  a.event(7, 3, 50);
  a.event(7, 104, 60);
  // The dustbin holds the loop about to be deleted, so its code must fall back to -1 together with
  // the loop, and stay 3 when the answer is No.
  a.placing().dustbinCode = 3;
  const struct {
    MessageAnswer answer;
    QStringList listed;
    bool gone;
  } cases[] = {{MessageAnswer::No, {"Silence", "00 : Bass", "03 : Lead", "12 : Pad"}, false},
               {MessageAnswer::Yes, {"Silence", "00 : Bass", "12 : Pad"}, true}};
  // No comes first because it must change nothing; the Yes round then starts from the same loops
  // and events.
  for (const auto& c : cases) {
    a.shell.clear();
    a.shell.answers = {c.answer};
    QStringList listed;
    manage([&](TGestion& d) {
      d.list()->setCurrentRow(2);
      d.EvCommand(kIdDeleteIt, 0);
      listed = entries(d);
      d.EvCommand(kIdOk, 0);
    });
    ASSERT_EQ(a.shell.messages.size(), 1u);
    EXPECT_EQ(a.shell.messages[0].text, "Destroy this loop ?");
    EXPECT_EQ(a.shell.messages[0].caption, "Lead");
    EXPECT_EQ(a.shell.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(a.model.slots[3].loop == nullptr, c.gone);
    EXPECT_EQ(a.events(0).size(), c.gone ? 2u : 4u);
    EXPECT_EQ(a.events(7).size(), c.gone ? 1u : 2u);
    EXPECT_EQ(a.placing().dustbinCode, c.gone ? -1 : 3);
  }
  EXPECT_EQ(a.events(0), (std::vector<TrackEvent>{{100, tenthsToTime(30)}, {0, tenthsToTime(40)}}));

  // The silence is not deleted; the freed slot, now the first free one, is
  // the next new loop's.
  a.storeLoop(1, "One");
  // Slots 0, 1, 2 and 12 are now taken, which makes 3 the lowest free slot.
  a.storeLoop(2, "Two");
  a.shell.clear();
  manage([&](TGestion& d) {
    d.list()->setCurrentRow(0);
    d.EvCommand(kIdDeleteIt, 0);
    d.EvCommand(kIdNewLoop, 0);
  });
  EXPECT_EQ(a.shell.beeps, 1);
  EXPECT_EQ(editorSlots, std::vector<int>{3});
  EXPECT_STREQ(a.model.workingLoops[0].name, "Loop");
}

// What the list shows, and the same list with no current row at all: a
// row the user never chose must not look chosen.
QImage shownList(TGestion& d) { return d.list()->viewport()->grab().toImage(); }
// Gives the picture to compare with, then puts back both the current row and the selection. The
// restoring matters twice: the operands of == may be evaluated in either order, and the test goes
// on to delete the selected row.
QImage listWithNothingCurrent(TGestion& d) {
  QItemSelectionModel* selection = d.list()->selectionModel();
  const QModelIndex current = selection->currentIndex();
  const QItemSelection selected = selection->selection();
  selection->clear();
  QImage plain = shownList(d);
  // NoUpdate moves the current index without selecting it, so the selection is restored purely
  // from the saved copy.
  selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  selection->select(selected, QItemSelectionModel::Select);
  return plain;
}

TEST_F(Manager, ShowsASelectionOnlyWhenThereIsOne) {
  a.shell.answers = {MessageAnswer::Yes};
  manage([&](TGestion& d) {
    // A list view can draw a focus mark on its current row only while it has the focus, so the
    // pictures are taken with the focus on the list.
    d.list()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.list()->selectedItems().isEmpty());
    EXPECT_TRUE(shownList(d) == listWithNothingCurrent(d)) << "a row looks chosen on opening";
    d.list()->setCurrentRow(2);
    EXPECT_FALSE(shownList(d) == listWithNothingCurrent(d)) << "the chosen row does not show";
    d.EvCommand(kIdDeleteIt, 0);
    ASSERT_EQ(entries(d), (QStringList{"Silence", "00 : Bass", "12 : Pad"}));
    EXPECT_TRUE(d.list()->selectedItems().isEmpty());
    EXPECT_TRUE(shownList(d) == listWithNothingCurrent(d)) << "a row looks chosen after the delete";
    a.shell.clear();
    // "Pad" has moved up into row 2, where "Lead" was. A second delete must find no selection
    // instead of taking the loop that slid into place.
    d.EvCommand(kIdDeleteIt, 0);
    EXPECT_EQ(a.shell.texts(), std::vector<std::string>{"There is no selection."});
    d.EvCommand(kIdOk, 0);
  });
  EXPECT_NE(a.model.slots[12].loop, nullptr);
}

TEST_F(Manager, ANewLoopNeedsAFreePlace) {
  // Fills 99 of the 100 slots and leaves 57 as the one place a new loop can get.
  for (int slot = 0; slot < 100; ++slot)
    if (slot != 57) a.storeLoop(slot, "L");
  manage([](TGestion& d) { d.EvCommand(kIdNewLoop, 0); });
  EXPECT_EQ(editorSlots, std::vector<int>{57});
  EXPECT_TRUE(a.shell.messages.empty());

  // The replaced editor stores nothing, so slot 57 is still free after the first request and has
  // to be filled by hand.
  a.storeLoop(57, "L");
  manage([](TGestion& d) { d.EvCommand(kIdNewLoop, 0); });
  // Still the single entry from before: the refused request did not reach the editor.
  EXPECT_EQ(editorSlots, std::vector<int>{57});
  EXPECT_EQ(a.shell.texts(), std::vector<std::string>{"The maximum number of loops for each composition is 99."});
}

}  // namespace
}  // namespace sonavine
