#include "loop_editing/notes_filter.h"

#include <algorithm>

#include <QAbstractButton>

#include "engine/composition_model.h"
#include "engine/shell.h"
#include "files/scale_file.h"
#include "loop_editing/loop_editing.h"
#include "platform/qt/pump_messages.h"
#include "prompts/name_prompt.h"
#include "resources/templates/fen_filtre.h"

namespace sonavine {

namespace {

constexpr int kFirstNote = 101;
constexpr int kNoteCount = kNotesFilterSize;
enum : int { kSaveScale = 229, kLoadScale = 230, kClearAll = 231, kSetAll = 232 };

// The notes a loop can play: its range, widened by the random space for a
// Notes loop, whose deviation comes before the filter.
std::pair<int, int> playableNotes(const LoopRecord& loop) {
  const int spread = loop.valueKind == kControl ? 0 : std::max<int>(loop.randomSpace, 0);
  return {std::max(loop.lowValue - spread, 0), std::min(loop.highValue + spread, kNoteCount - 1)};
}

}  // namespace

TFiltre::TFiltre(DialogHost& host, CompositionModel& model)
    : TemplateDialog(host, templates::kFenFiltre), model_(model) {}

void TFiltre::showNote(int note) {
  static_cast<QAbstractButton*>(control(kFirstNote + note))->setChecked(model_.filterEditCopy.allowed[note] != 0);
}

void TFiltre::SetupWindow() {
  // 8-point MS Sans Serif fitted a note's name beside its mark in 18 dialog
  // units; the dialog's narrow sans and a smaller mark do it here. A mark
  // that small must still tell at a glance: an allowed note is a filled
  // disc, a blocked one an empty ring.
  setStyleSheet(QStringLiteral(
      "QRadioButton { spacing: 2px; }"
      "QRadioButton:disabled { color: rgb(128, 128, 128); }"
      "QRadioButton::indicator { width: 7px; height: 7px; border: 1px solid black; border-radius: 4px;"
      " background: white; }"
      "QRadioButton::indicator:checked { background: black; }"
      "QRadioButton::indicator:disabled { border-color: rgb(128, 128, 128); }"
      "QRadioButton::indicator:checked:disabled { background: rgb(128, 128, 128); }"));
  const auto [low, high] = playableNotes(model_.workingLoops[0]);
  for (int note = 0; note < kNoteCount; ++note) {
    showNote(note);
    control(kFirstNote + note)->setEnabled(note >= low && note <= high);
  }
}

void TFiltre::EvCommand(int id, int notifyCode) {
  TemplateDialog::EvCommand(id, notifyCode);
  if (notifyCode != 0) return;
  uint8_t* allowed = model_.filterEditCopy.allowed;
  if (id >= kFirstNote && id < kFirstNote + kNoteCount) {
    const int note = id - kFirstNote;
    allowed[note] = allowed[note] == 0 ? 1 : 0;
    showNote(note);
    host.shell.beep();
    return;
  }
  switch (id) {
    case kSaveScale: done(kFilterSaveScale); break;
    case kLoadScale: done(kFilterLoadScale); break;
    case kClearAll:
    case kSetAll:
      std::fill(allowed, allowed + kNoteCount, id == kSetAll ? 1 : 0);
      for (int note = 0; note < kNoteCount; ++note) showNote(note);
      break;
    default: break;
  }
}

void EditNotesFilter(LoopEditing& editing, QWidget* editor) {
  CompositionModel& model = editing.model;
  model.filterEditCopy = model.workingFilters[0];
  DialogHost overEditor{editor, editing.host.createButton, editing.host.shell};
  int result = kFilterCancel;
  {
    TFiltre dialog(overEditor, model);
    result = dialog.Execute();
  }
  if (result == kFilterSaveScale || result == kFilterLoadScale) {
    const bool save = result == kFilterSaveScale;
    char name[9] = "";
    if (QuesNom(editing.host, name, save ? "Save Scale" : "Load Scale", 8) && name[0] != '\0') {
      if (save)
        saveScale(model.filterEditCopy, name, editing.host.shell);
      else
        loadScale(model.filterEditCopy, name, editing.host.shell);
    }
  }
  if (result != kFilterCancel) model.workingFilters[0] = model.filterEditCopy;
  pumpMessages();
}

}  // namespace sonavine
