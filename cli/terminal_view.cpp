#include "cli/terminal_view.h"

#include <ctime>
#include <initializer_list>

namespace sonavine {

namespace {

// Every catchable signal that asks a program to end: Ctrl-C, kill, the
// terminal closing and Ctrl-backslash.
sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, signal);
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

TerminalView::~TerminalView() {
  if (takeInterrupt()) interrupted_ = true;
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

PlaybackInput TerminalView::pollInput(int&, int&) {
  if (!interrupted_ && takeInterrupt()) interrupted_ = true;
  return interrupted_ ? PlaybackInput::Stop : PlaybackInput::None;
}

}  // namespace sonavine
