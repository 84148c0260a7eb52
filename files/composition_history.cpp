/*
 * Keeps whole snapshots in a line with an index into it: a recorded change cuts off what follows
 * the index and appends, while undo and redo only move it. modified() compares content with
 * remembered copies, so undoing back to the saved state counts as unmodified again. start must
 * come first, since current() indexes a deque that begins empty.
 */
#include "files/composition_history.h"

#include <utility>

namespace sonavine {

void CompositionHistory::start(CompositionState state, bool loaded) {
  states_.clear();
  current_ = 0;
  bytes_ = state.file.size();
  savedKnown_ = loaded;
  // A state that was not loaded yet has a path gets no reference copy, so modified() is true until
  // a save.
  freshKnown_ = !loaded && state.path.empty();
  if (loaded) {
    savedPath_ = state.path;
    savedFile_ = state.file;
  }
  if (freshKnown_) freshFile_ = state.file;
  states_.push_back({std::move(state), {}});
}

bool CompositionHistory::record(CompositionState state, std::string what) {
  if (state == current()) return false;
  while (canRedo()) {
    bytes_ -= states_.back().state.file.size();
    states_.pop_back();
  }
  bytes_ += state.file.size();
  states_.push_back({std::move(state), std::move(what)});
  ++current_;
  keepWithinBudget();
  return true;
}

void CompositionHistory::recordNew(CompositionState state, std::string what) {
  freshKnown_ = true;
  freshFile_ = state.file;
  record(std::move(state), std::move(what));
}

// The oldest go first; the current state always stays.
void CompositionHistory::keepWithinBudget() {
  while (bytes_ > budget_ && current_ > 0) {
    bytes_ -= states_.front().state.file.size();
    states_.pop_front();
    --current_;
  }
}

void CompositionHistory::saved(const std::string& path) {
  // Copied, because the loop rewrites the current step's path too and a reference would change
  // under the comparison.
  const std::string before = current().path;
  for (Step& step : states_)
    if (step.state.path == before) step.state.path = path;
  savedKnown_ = true;
  savedPath_ = path;
  savedFile_ = current().file;
}

std::string CompositionHistory::undoName() const { return canUndo() ? states_[current_].what : std::string(); }
std::string CompositionHistory::redoName() const { return canRedo() ? states_[current_ + 1].what : std::string(); }

const CompositionState& CompositionHistory::undo() {
  if (canUndo()) --current_;
  return current();
}

const CompositionState& CompositionHistory::redo() {
  if (canRedo()) ++current_;
  return current();
}

// dustbinCode is not compared: a change to it alone makes an undo step but nothing to save.
bool CompositionHistory::modified() const {
  const CompositionState& now = current();
  if (savedKnown_ && now.path == savedPath_ && now.file == savedFile_) return false;
  if (freshKnown_ && now.path.empty() && now.file == freshFile_) return false;
  return true;
}

}  // namespace sonavine
