#include "cli/terminal_view.h"

#include <ctime>
#include <initializer_list>
#include <string>

#include "engine/composition_model.h"

namespace sonavine {

namespace {

// Every catchable signal that asks a program to end: Ctrl-C, kill, the
// terminal closing, Ctrl-backslash and a reader gone from a pipe (blocked
// anyway in the threads a library starts, so it would otherwise wait for
// the play's end).
sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&set, signal);
  return set;
}

// Takes a pending interrupt, if any, without waiting.
bool takeInterrupt() {
  const sigset_t set = endingSignals();
  const timespec now{0, 0};
  return sigtimedwait(&set, nullptr, &now) > 0;
}

}  // namespace

TerminalView::TerminalView() {
  const sigset_t set = endingSignals();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

void TerminalView::setTrackLight(int track, bool lit) {
  if (track >= 0 && track < int(lit_.size())) lit_[size_t(track)] = lit;
}

void TerminalView::showStatus(const CompositionModel& model) {
  model_ = &model;
  status_ = std::make_unique<ProgressLine>();
}

// The line keeps what it last showed of the play: the play has already put
// the position back to the start.
void TerminalView::endStatus() {
  if (status_) status_->finish();
}

std::string TerminalView::statusText(int32_t atTenths, int32_t totalTenths, const std::array<bool, 16>& lit) {
  std::string tracks;
  for (size_t k = 0; k < lit.size(); ++k) tracks += lit[k] ? "0123456789ABCDEF"[k] : '.';
  return formatTenths(atTenths) + " / " + formatTenths(totalTenths) + "  tracks " + tracks + "  Ctrl-C stops";
}

TerminalView::~TerminalView() {
  endStatus();
  if (takeInterrupt()) interrupted_ = true;
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

PlaybackInput TerminalView::pollInput(int&, int&) {
  if (status_ && model_) status_->update(statusText(timeToTenths(model_->playPosition), model_->totalTenths, lit_));
  if (!interrupted_ && takeInterrupt()) interrupted_ = true;
  return interrupted_ ? PlaybackInput::Stop : PlaybackInput::None;
}

}  // namespace sonavine
