#pragma once
// The undo history of the composition: snapshots of its file bytes, its path
// and the dustbin's item, one before and one after every change, back to the
// last load or start. Whether the composition differs from its file is
// judged here too, against the state last loaded or saved (or a new,
// untouched composition). Plain data; owned by the windows' edit commands.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace sonavine {

struct CompositionState {
  std::vector<uint8_t> file;  // as the composition file holds it
  std::string path;
  int16_t dustbinCode = -1;

  bool operator==(const CompositionState&) const = default;
};

// The snapshots kept, all together, beside the current one. A saved
// composition is about 15 KB, the largest possible 244 KB: some 2,000 steps of
// the usual, and still more than a hundred of the largest.
inline constexpr size_t kHistoryBytes = size_t{32} << 20;

class CompositionHistory {
 public:
  explicit CompositionHistory(size_t byteBudget = kHistoryBytes) : budget_(byteBudget) {}

  // A new history at this state. Loaded: it is what its file holds.
  // Otherwise it is a new composition, with nothing to save either.
  void start(CompositionState state, bool loaded);
  // The state after a change named what ("move of Bass"). False, and
  // nothing kept, when nothing changed. Takes back every redo.
  bool record(CompositionState state, std::string what);
  // The state after New Composition, which counts as unchanged until edited.
  void recordNew(CompositionState state, std::string what);
  // The current state is now what the file at its path holds. Every state of
  // the same composition (the same path as before) takes the new path.
  void saved(const std::string& path);

  bool canUndo() const { return current_ > 0; }
  bool canRedo() const { return current_ + 1 < states_.size(); }
  // What undo or redo would take back or do again; empty when nothing.
  std::string undoName() const;
  std::string redoName() const;
  // Steps back or forth; the state to put back. Only when canUndo/canRedo.
  const CompositionState& undo();
  const CompositionState& redo();

  const CompositionState& current() const { return states_[current_].state; }
  // The composition differs from its file (and is no untouched new one).
  bool modified() const;
  size_t steps() const { return states_.size() - 1; }

 private:
  struct Step {
    CompositionState state;
    std::string what;  // the change that led to this state
  };
  void keepWithinBudget();

  std::deque<Step> states_;
  size_t current_ = 0;
  size_t budget_;
  size_t bytes_ = 0;
  // What the file at savedPath_ holds, when it is known.
  bool savedKnown_ = false;
  std::string savedPath_;
  std::vector<uint8_t> savedFile_;
  // The untouched new composition, which has nothing to save.
  bool freshKnown_ = false;
  std::vector<uint8_t> freshFile_;
};

}  // namespace sonavine
