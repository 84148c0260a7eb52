#include "cli/terminal_view.h"

#include <ctime>

namespace sonavine {

namespace {

sigset_t interruptOnly() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Takes a pending interrupt, if any, without waiting.
bool takeInterrupt() {
  const sigset_t set = interruptOnly();
  const timespec now{0, 0};
  return sigtimedwait(&set, nullptr, &now) > 0;
}

}  // namespace

TerminalView::TerminalView() {
  const sigset_t set = interruptOnly();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

TerminalView::~TerminalView() {
  if (takeInterrupt()) interrupted_ = true;
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

PlaybackInput TerminalView::pollInput(int&, int&) {
  if (!interrupted_ && takeInterrupt()) interrupted_ = true;
  return interrupted_ ? PlaybackInput::Stop : PlaybackInput::None;
}

}  // namespace sonavine
