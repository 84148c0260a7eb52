/*
 * Writes each message as a line and answers at once, without waiting for a person.
 */
#include "cli/stderr_shell.h"

#include <ostream>

namespace sonavine {

StderrShell::StderrShell(std::ostream& err) : err_(err) {}

MessageAnswer StderrShell::message(const Message& m) {
  if (m.caption.empty())
    err_ << m.text << '\n';
  else
    err_ << m.caption << ": " << m.text << '\n';
  // Flushed so that the text is out before the command goes on.
  err_.flush();
  switch (m.buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
  }
  return MessageAnswer::Ok;
}

}  // namespace sonavine
