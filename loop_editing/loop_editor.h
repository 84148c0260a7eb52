#pragma once
// The loop editor "FEN_BOUCLE": the form of working copy 0 of the loops
// (channel, kind, program or controller, formula with its token buttons,
// ranges of Y and Z, units, value range, random deviations, unit durations,
// symmetrical), listening to the loop, its graph, its notes filter, and the
// keep dialog that stores it in currentSlot. Works on the model by reference;
// lives only while it runs modally.

#include <array>
#include <cstdint>

#include <QString>

#include "engine/loop_record.h"
#include "loop_editing/loop_editing.h"
#include "loops/formula.h"
#include "platform/qt/template_dialog.h"

namespace sonavine {

// The editor's controls by id; the formula's token buttons are
// kFirstTokenButton + the token's code (loops/formula.h).
namespace boucle_controls {
enum : int {
  kPlay = 9,
  kChannel = 101,
  kNotesKind = 102,
  kProgram = 103,
  kControlKind = 104,
  kYFrom = 117,
  kYTo = 118,
  kZFrom = 119,
  kZTo = 120,
  kUnits = 121,
  kLowValue = 122,
  kHighValue = 123,
  kVisualSounds = 124,
  kRandomSpace = 125,
  kController = 126,
  kFormulaLine = 127,
  kCorrection = 128,
  kClearFormula = 129,
  kUnitTimeStart = 130,
  kUnitTimeEnd = 131,
  kSymmetrical = 132,
  kRandomTime = 133,
  kFilter = 134,
};
}  // namespace boucle_controls

class TBoucle : public TemplateDialog {
  Q_OBJECT

 public:
  // Over parent (the main window when none is given); its prompts always
  // belong to the main window.
  explicit TBoucle(LoopEditing& editing, QWidget* parent = nullptr);

  void EvCommand(int id, int notifyCode) override;

  // Working copy 0 into the form, and the form back into it (every field
  // parsed, clamped, ordered and written back with what is stored).
  void FillForm();
  void CollectForm();
  void UpdateTokenButtons();

  int16_t maxValue() const { return maxValue_; }
  // True once the OK path stored the loop in the loops memory.
  bool stored() const { return stored_; }

 protected:
  void SetupWindow() override;
  // CloseWindow: the keep dialog. It ends the dialog itself with 2 on No.
  bool CanClose() override;

 private:
  // What the user can change, as shown: the field texts, the kind, the
  // symmetrical switch and the formula.
  struct FormState {
    std::array<QString, 14> texts;
    int16_t valueKind, symmetrical, lastToken;
    std::array<int16_t, kMaxTokens> tokens;
    bool operator==(const FormState&) const = default;
  };
  FormState formState() const;

  LoopRecord& loop() const;
  void showFormula();
  void enablePlay(bool enabled);
  void play();
  void visualSounds();
  void filter();
  bool keep();

  LoopEditing& editing_;
  int16_t maxValue_ = 127;
  FormulaEntryFlags flags_;
  LoopRecord opened_;
  FormState openedForm_{};
  bool stored_ = false;
};

// Edits working copy 0 (filled by the caller, with currentSlot set to the
// loop's slot or the first free one) in the loop editor over parent (the
// main window when none is given), then lets the uncovered windows repaint.
// True when the loop was stored in the loops memory; the editor's result is
// 1 for the OK path, 2 otherwise.
bool EditLoop(LoopEditing& editing, QWidget* parent = nullptr);

}  // namespace sonavine
