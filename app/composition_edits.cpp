/*
 * Keeps the history as snapshots of the whole composition: the file bytes, the path and the
 * dustbin's code. A change reported by the model comes to changed, which records a fresh snapshot;
 * undo and redo go the other way, through put, which writes a snapshot back into the model. Both
 * paths end in afterChange, which updates the caption, tells the listener and starts or stops the
 * timer of the recovery copy. That copy is written from the history's current snapshot, not from
 * the live model.
 */
#include "app/composition_edits.h"

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QFile>

#include "app/composition_window.h"
#include "app/placing.h"
#include "engine/code_page_1252.h"
#include "engine/composition_model.h"
#include "engine/safe_write.h"
#include "engine/shell.h"
#include "files/composition_file.h"

namespace sonavine {

namespace {

// At most one write of the recovery copy in this time.
constexpr int kRecoveryIntervalMs = 2000;
// A composition file is at most some 244 KB; the copy adds its path.
constexpr qint64 kLargestRecoveryCopy = qint64{1} << 20;

// The path may fill its field with no closing zero, so the length is bounded by kPathBytes.
std::string pathOf(const CompositionModel& model) {
  return {model.compositionPath, strnlen(model.compositionPath, kPathBytes)};
}

}  // namespace

CompositionEdits::CompositionEdits(CompositionModel& model, Shell& shell, Placing& placing, TCompo& compo)
    : model_(model), shell_(shell), placing_(placing), compo_(compo) {
  // Both hooks capture this object. The destructor clears the model's one, or a later change would
  // call into a destroyed object.
  model_.changed = [this](const std::string& what) { changed(what); };
  compo_.unsavedChanges = [this] { return unsavedChanges(); };
  recoveryTimer_.setSingleShot(true);
  recoveryTimer_.setInterval(kRecoveryIntervalMs);
  connect(&recoveryTimer_, &QTimer::timeout, this, [this] { keepRecoveryCopy(); });
  history_.start(capture(), false);
}

// The composition window, a child of the main window, is gone by now.
CompositionEdits::~CompositionEdits() { model_.changed = nullptr; }

CompositionState CompositionEdits::capture() const {
  return {encodeComposition(model_), pathOf(model_), placing_.dustbinCode};
}

void CompositionEdits::startHistory(bool loaded) {
  history_.start(capture(), loaded);
  afterChange();
}

void CompositionEdits::changed(const std::string& what) {
  // record answers false when the snapshot brings nothing new; caption, menu and timer are then
  // left alone.
  if (history_.record(capture(), what)) afterChange();
}

void CompositionEdits::newComposition() {
  history_.recordNew(capture(), "new composition");
  afterChange();
}

void CompositionEdits::saved(const std::string& path) {
  history_.saved(path);
  afterChange();
}

QString CompositionEdits::undoText() const {
  const std::string what = history_.undoName();
  return what.empty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + QString::fromStdString(what);
}

QString CompositionEdits::redoText() const {
  const std::string what = history_.redoName();
  return what.empty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + QString::fromStdString(what);
}

void CompositionEdits::undo() {
  if (!history_.canUndo()) return;
  put(history_.undo());
}

void CompositionEdits::redo() {
  if (!history_.canRedo()) return;
  put(history_.redo());
}

// The snapshot back in the model, the path and the dustbin with it.
void CompositionEdits::put(const CompositionState& state) {
  // Nothing is recorded here: undo and redo only move within the history, and a new entry would
  // break the chain of redo.
  restoreComposition(model_, state.file);
  // The whole field is cleared first, so no tail of a longer former path stays behind, and the
  // copy stops one byte short to keep a closing zero.
  std::memset(model_.compositionPath, 0, kPathBytes);
  std::memcpy(model_.compositionPath, state.path.data(), std::min<size_t>(state.path.size(), kPathBytes - 1));
  placing_.setDustbinCode(state.dustbinCode);
  compo_.refreshComposition();
  afterChange();
}

bool CompositionEdits::saveChangesFirst() {
  if (!unsavedChanges()) return true;
  const std::string path = history_.current().path;
  const std::string text = path.empty() ? "Save the new composition first ?"
                                        : "Save the changes to " + pathToUtf8(path) + " first ?";
  switch (shell_.message({text, kAppTitle, MessageIcon::Question, MessageButtons::SaveDiscardCancel,
                          MessageOwner::ActiveWindow})) {
    // With no save function set, the answer counts as a failed save and the command does not go
    // on.
    case MessageAnswer::Save: return save && save();
    case MessageAnswer::Discard: return true;
    default: return false;
  }
}

void CompositionEdits::afterChange() {
  compo_.showCaption();
  if (historyChanged) historyChanged();
  if (recoveryPath_.empty()) return;
  if (!unsavedChanges()) {
    recoveryTimer_.stop();
    // Only a copy written by this run goes; one left by an earlier run must survive until it has
    // been offered.
    if (copyKept_) removeRecoveryCopy();
  } else if (!recoveryTimer_.isActive()) {
    // A running timer is not started again, so steady editing cannot put the write off: changes at
    // 0, 500 and 1900 ms give one write at about 2000 ms.
    recoveryTimer_.start();
  }
}

// Never while a composition plays or a dialog runs (a loop may be playing
// in it): the write waits for them to end.
void CompositionEdits::keepRecoveryCopy() {
  if (model_.playingComposition || QApplication::activeModalWidget()) {
    // The timer is single-shot, so it must be started again to look once more after the interval.
    recoveryTimer_.start();
    return;
  }
  if (unsavedChanges())
    writeRecoveryCopy();
  else if (copyKept_)
    removeRecoveryCopy();
}

// The composition file's bytes, then its path in the 78 bytes of
// compositionPath: the copy loads as a composition of its own too.
void CompositionEdits::writeRecoveryCopy() {
  const CompositionState& state = history_.current();
  std::vector<uint8_t> bytes = state.file;
  // For a file of 5000 bytes the copy has 5078: the path starts at offset 5000, takes at most 77
  // bytes and is followed by zeros. offerRecovery splits the copy by counting these bytes back
  // from its end.
  bytes.resize(state.file.size() + kPathBytes, 0);
  std::memcpy(bytes.data() + state.file.size(), state.path.data(), std::min<size_t>(state.path.size(), kPathBytes - 1));
  if (saveFileSafely(recoveryPath_, bytes) == SaveResult::Saved) copyKept_ = true;
}

void CompositionEdits::removeRecoveryCopy() {
  if (!recoveryPath_.empty()) std::remove(recoveryPath_.c_str());
  copyKept_ = false;
}

void CompositionEdits::offerRecovery() {
  if (recoveryPath_.empty() || offered_) return;
  // Set before the file is opened, so a run offers at most once, and endCleanly may then remove
  // the earlier copy.
  offered_ = true;
  QFile copy(QString::fromStdString(recoveryPath_));
  if (!copy.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = copy.read(kLargestRecoveryCopy);
  copy.close();
  // Too short to hold any composition before the path; a failed read gives no bytes and ends here
  // too.
  if (bytes.size() <= kPathBytes) {
    removeRecoveryCopy();
    return;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t fileSize = size_t(bytes.size()) - kPathBytes;
  const char* pathBytes = bytes.constData() + fileSize;
  CompositionState kept{{data, data + fileSize}, {pathBytes, strnlen(pathBytes, kPathBytes)}, -1};
  // The copy does not hold the dustbin's code. Taking the current one lets the comparison below
  // depend on file and path alone.
  kept.dustbinCode = history_.current().dustbinCode;
  if (kept == history_.current()) {
    removeRecoveryCopy();
    return;
  }
  const std::string text = "Sonavine did not end properly. Restore the unsaved changes" +
                           (kept.path.empty() ? std::string(" ?") : " to " + pathToUtf8(kept.path) + " ?");
  if (shell_.message({text, kAppTitle, MessageIcon::Question, MessageButtons::YesNo, MessageOwner::ActiveWindow}) !=
      MessageAnswer::Yes) {
    removeRecoveryCopy();
    return;
  }
  // A copy by value, to put back when the kept bytes cannot be restored into the model.
  const CompositionState before = history_.current();
  if (!restoreComposition(model_, kept.file)) {
    put(before);
    removeRecoveryCopy();
    return;
  }
  // Recorded as a change like the others, so the user can undo the restoring.
  history_.record(kept, "restoring of the unsaved changes");
  put(history_.current());
}

// A copy an earlier run left and this one has not offered yet stays.
void CompositionEdits::endCleanly() {
  recoveryTimer_.stop();
  if (copyKept_ || offered_) removeRecoveryCopy();
}

void CompositionEdits::endAbruptly() {
  recoveryTimer_.stop();
  if (recoveryPath_.empty()) return;
  // Written at once, without the wait of keepRecoveryCopy for playing or dialogs, since no later
  // timer tick can be counted on.
  if (unsavedChanges())
    writeRecoveryCopy();
  else if (copyKept_)
    removeRecoveryCopy();
}

}  // namespace sonavine
