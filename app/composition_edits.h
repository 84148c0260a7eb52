#pragma once
// The composition's edits as a whole: undo and redo of every change the
// windows make, the unsaved-changes mark and question, and the recovery copy
// kept while there are unsaved changes. The windows tell the model what they
// changed (CompositionModel::noteChange); this object snapshots the
// composition after each change. One instance, owned with the placing state
// by the composition windows; holds the model, the placing state and the
// composition window by reference.

#include <functional>
#include <string>

#include <QObject>
#include <QTimer>

#include "files/composition_history.h"

namespace sonavine {

// The recovery copy's name, beside the configuration file.
inline constexpr char kRecoveryName[] = "Sonavine.REC";

class CompositionModel;
class Placing;
class Shell;
class TCompo;

class CompositionEdits : public QObject {
 public:
  CompositionEdits(CompositionModel& model, Shell& shell, Placing& placing, TCompo& compo);
  ~CompositionEdits() override;

  // A new history, after a load (loaded: the file was read whole) or at
  // start-up.
  void startHistory(bool loaded);
  // After the model's change named what; nothing when nothing changed.
  void changed(const std::string& what);
  // After New Composition.
  void newComposition();
  // After a successful save under path.
  void saved(const std::string& path);

  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  // The menu's texts: "Undo move of Bass", or "Undo" alone when nothing.
  QString undoText() const;
  QString redoText() const;
  void undo();
  void redo();

  bool unsavedChanges() const { return history_.modified(); }
  // Before Quit, New Composition and Load: with unsaved changes, asks
  // whether to save them first. True when the command may go on (saved,
  // discarded, or nothing to save); false on Cancel or a failed save.
  bool saveChangesFirst();
  // Saves the composition for the question above; true once it is saved.
  // Set by the toolbar (its Save command).
  std::function<bool()> save;

  // The recovery copy's file; none is kept while it is empty.
  void setRecoveryPath(const std::string& path) { recoveryPath_ = path; }
  const std::string& recoveryPath() const { return recoveryPath_; }
  // At start-up, after the remembered composition was loaded: offers the
  // copy an earlier run left, and puts it back on Yes.
  void offerRecovery();
  // The program ends with the user's consent: the copy goes.
  void endCleanly();
  // The program ends without it (TERM, HUP): the copy is brought up to date.
  void endAbruptly();

  CompositionHistory& history() { return history_; }
  // After every change of the history (the menu's items follow it).
  std::function<void()> historyChanged;

 private:
  CompositionState capture() const;
  void put(const CompositionState& state);
  void afterChange();
  void keepRecoveryCopy();
  void writeRecoveryCopy();
  void removeRecoveryCopy();

  CompositionModel& model_;
  Shell& shell_;
  Placing& placing_;
  TCompo& compo_;
  CompositionHistory history_;
  std::string recoveryPath_;
  QTimer recoveryTimer_;
  bool copyKept_ = false;  // this run wrote the copy on the disk
  bool offered_ = false;   // an earlier run's copy was offered
};

}  // namespace sonavine
