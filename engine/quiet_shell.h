#pragma once
// A Shell with no one to speak to: every box gets the one answer it was
// made with, and beeps and cursors go nowhere. For plays no user watches
// (a trial play, a benchmark).

#include "engine/shell.h"

namespace sonavine {

class QuietShell : public Shell {
 public:
  explicit QuietShell(MessageAnswer answer = MessageAnswer::Ok) : answer_(answer) {}
  MessageAnswer message(const Message&) override { return answer_; }
  void beep() override {}
  void waitCursor() override {}
  void arrowCursor() override {}
  void requestRestart() override {}

 private:
  MessageAnswer answer_;
};

}  // namespace sonavine
