#pragma once
// The signals that end the desktop program from outside: SIGTERM (kill, a
// logout) and SIGHUP (the terminal it was started from going away). Their
// handler only writes a byte into a pipe; Qt's loop reads it and emits
// ending(), so the program ends at a point of its own choosing, a play
// included (the play's input filter runs the loop while it plays). One
// instance, owned by whoever runs the loop; the previous handlers come back
// when it goes.

#include <signal.h>

#include <QObject>
#include <QSocketNotifier>
#include <memory>

class QWidget;

namespace sonavine {

// Stops a play in progress the way a key release on the window stops it
// (every note off, the controller defaults sent); outside a play the release
// means nothing.
void stopPlayFor(QWidget& window);

class EndingSignals : public QObject {
  Q_OBJECT

 public:
  EndingSignals();
  ~EndingSignals() override;
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

 Q_SIGNALS:
  // Once per signal received.
  void ending(int signal);

 private:
  void readPipe();

  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previousTerm_ {};
  struct sigaction previousHup_ {};
};

}  // namespace sonavine
