/*
 * Carries a signal from its handler into the event loop through a pipe. onSignal writes the signal
 * number as one byte, the notifier wakes the loop, and readPipe emits ending() there, where
 * ordinary Qt code may run. The handler finds the pipe through writeEnd, so that is set before the
 * handlers go in and cleared after they come out.
 */
#include "platform/qt/ending_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace sonavine {

namespace {

// The handler's only state: where it writes. One EndingSignals at a time.
volatile sig_atomic_t writeEnd = -1;

void onSignal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a byte that says the same.
  if (writeEnd >= 0 && ::write(writeEnd, &byte, 1) < 0) {
  }
  errno = saved;
}

}  // namespace

EndingSignals::EndingSignals() {
  // Non-blocking, so a full pipe cannot hang the handler and readPipe's loop ends once the pipe is
  // empty.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  writeEnd = pipe_[1];
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &EndingSignals::readPipe);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &previousTerm_);
  sigaction(SIGHUP, &action, &previousHup_);
}

EndingSignals::~EndingSignals() {
  if (pipe_[0] < 0) return;
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGHUP, &previousHup_, nullptr);
  writeEnd = -1;
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void stopPlayFor(QWidget& window) {
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &release);
}

void EndingSignals::readPipe() {
  unsigned char byte = 0;
  while (::read(pipe_[0], &byte, 1) == 1) Q_EMIT ending(byte);
}

}  // namespace sonavine
