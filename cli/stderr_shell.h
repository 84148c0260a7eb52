#pragma once
// The command-line tool's Shell: message boxes become lines on an error
// stream ("caption: text"), beeps and cursors do nothing. Owns nothing; the
// stream is the caller's.

#include <iosfwd>

#include "engine/shell.h"

namespace sonavine {

class StderrShell : public Shell {
 public:
  explicit StderrShell(std::ostream& err);

  // Answers every question with the choice that changes nothing: No, Cancel.
  MessageAnswer message(const Message& message) override;
  void beep() override {}
  void waitCursor() override {}
  void arrowCursor() override {}
  void requestRestart() override {}

 private:
  std::ostream& err_;
};

}  // namespace sonavine
