/*
 * Runs the dialog that lists Silence and the loops in use, and lets the user ask for a new loop,
 * choose one or delete one. Except for a deletion, which is done here with the dialog still open,
 * a command closes the dialog with its id, and the caller finds the chosen code in the model's
 * currentSlot. A deletion empties the slot and takes the loop's events off the tracks.
 */
#include "app/loops_manager.h"

#include <cstring>

#include <QItemSelectionModel>
#include <QListWidget>
#include <QStyledItemDelegate>

#include "app/placing.h"
#include "app/composition_window.h"
#include "app/track_view.h"
#include "engine/code_page_1252.h"
#include "engine/composition_model.h"
#include "engine/shell.h"
#include "resources/templates/fen_gestion.h"

namespace sonavine {

namespace {

constexpr int kLbnDblClk = 2;

// The list's current row is only where the keyboard starts from (Qt makes
// the first row current when the list takes the focus): a row is drawn as
// chosen only when it is selected.
class SelectedRowsDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected)) option->state &= ~QStyle::State_HasFocus;
  }
};

}  // namespace

TGestion::TGestion(DialogHost& host, CompositionModel& model, TCompo& compo, Placing& placing)
    : TemplateDialog(host, templates::kFenGestion), model_(model), compo_(compo), placing_(placing) {
  if (QListWidget* l = list()) {
    l->setItemDelegate(new SelectedRowsDelegate(l));
    connect(l, &QListWidget::itemDoubleClicked, this, [this] { EvCommand(kIdLoopList, kLbnDblClk); });
  }
}

int TGestion::run(DialogHost& host, CompositionModel& model, TCompo& compo, Placing& placing) {
  TGestion dialog(host, model, compo, placing);
  return dialog.Execute();
}

QListWidget* TGestion::list() const { return qobject_cast<QListWidget*>(control(kIdLoopList)); }

void TGestion::SetupWindow() {
  QListWidget* l = list();
  l->addItem(QStringLiteral("Silence"));
  for (int i = 0; i < kSlots; ++i) {
    // Slots that are empty or fail to load get no row, so a row's number does not tell its slot.
    // The two digits at the start of the text do.
    if (!model_.slots[i].loop || !model_.loadLoop(i, 0)) continue;
    l->addItem(QStringLiteral("%1 : %2").arg(i, 2, 10, QLatin1Char('0')).arg(eventLabel(model_, int16_t(i))));
  }
  model_.currentSlot = -1;
}

void TGestion::EvCommand(int id, int notifyCode) {
  TemplateDialog::EvCommand(id, notifyCode);
  if (id == kIdLoopList && notifyCode == kLbnDblClk) {
    // A double click on a row counts as the modify command.
    id = kIdModifyIt;
  } else if (notifyCode != 0) {
    return;
  }
  model_.currentSlot = -1;
  // The commands' ids form one range from kIdNewLoop to kIdDeleteIt; other ids leave with no slot
  // chosen.
  if (id < kIdNewLoop || id > kIdDeleteIt) return;
  if (id == kIdNewLoop) {
    done(kIdNewLoop);
    return;
  }
  QListWidget* l = list();
  const int row = l->currentRow();
  // Qt may have a current row the user never selected, so the selection itself is tested too.
  if (row < 0 || !l->currentItem() || !l->currentItem()->isSelected()) {
    warnNoSelection();
    return;
  }
  // Row 0 is Silence; otherwise "07 : Bass" gives slot 7.
  model_.currentSlot = row == 0 ? kSilenceCode : static_cast<int16_t>(l->currentItem()->text().left(2).toInt());
  if (id != kIdDeleteIt) {
    done(id);
    return;
  }
  // Silence has no slot to empty, so it cannot be deleted.
  if (row == 0)
    host.shell.beep();
  else
    deleteLoop();
}

void TGestion::warnNoSelection() {
  setEnabled(false);
  host.shell.message({"There is no selection.", kAppTitle, MessageIcon::Warning, MessageButtons::Ok,
                      MessageOwner::Dialog});
  setEnabled(true);
}

void TGestion::deleteLoop() {
  const int16_t slot = model_.currentSlot;
  // Loads the loop into the first working loop, from which the question takes its name.
  if (slot < 0 || slot >= kSlots || !model_.loadLoop(slot, 0)) return;
  const char* stored = model_.workingLoops[0].name;
  const std::string name = cp1252ToUtf8({stored, strnlen(stored, sizeof model_.workingLoops[0].name)});
  setEnabled(false);
  const MessageAnswer answer =
      host.shell.message({"Destroy this loop ?", name, MessageIcon::Question, MessageButtons::YesNo, MessageOwner::Dialog});
  setEnabled(true);
  if (answer != MessageAnswer::Yes) return;
  WaitCursor busy(host.shell);
  delete list()->takeItem(list()->currentRow());
  // Qt would choose the next loop; the next delete must aim at one the user chose.
  list()->selectionModel()->clear();
  model_.slots[slot] = {};
  bool removed = false;
  for (int t = 0; t < kTracks; ++t) {
    TrackEventList& track = model_.tracks[t];
    if (!track.block) continue;
    for (int i = 0; i <= track.lastEventIndex;) {
      if ((*track.block)[i].code == slot) {
        // The index stays put after a deletion because the next event moves into its place. With
        // codes 5, 5, 3 and slot 5, index 0 is deleted twice before the loop moves on; stepping
        // each time would miss the second.
        model_.deleteEvent(t, i);
        removed = true;
      } else {
        ++i;
      }
    }
  }
  placing_.forgetLoop(slot);
  // With no event removed the tracks look the same, and the redraw is spared.
  if (removed) compo_.refreshComposition();
}

}  // namespace sonavine
