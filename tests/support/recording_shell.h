#pragma once
// A Shell for tests: answers message boxes from a script, and past its end
// with the cautious button (OK, No to Yes/No, Cancel to Yes/No/Cancel and to
// Save/Discard/Cancel); keeps
// a log of every box, beep and cursor change.

#include <deque>
#include <string>
#include <vector>

#include "engine/shell.h"

namespace sonavine::testing {

class RecordingShell : public Shell {
 public:
  MessageAnswer message(const Message& m) override {
    messages.push_back(m);
    log.push_back("message:" + m.text);
    if (!answers.empty()) {
      MessageAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    switch (m.buttons) {
      case MessageButtons::YesNo: return MessageAnswer::No;
      case MessageButtons::YesNoCancel:
      case MessageButtons::SaveDiscardCancel: return MessageAnswer::Cancel;
      default: return MessageAnswer::Ok;
    }
  }
  void beep() override {
    ++beeps;
    log.push_back("beep");
  }
  void waitCursor() override { log.push_back("wait"); }
  void arrowCursor() override { log.push_back("arrow"); }
  void requestRestart() override {
    ++restarts;
    log.push_back("restart");
  }

  // Texts of the boxes shown so far, in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Message& m : messages) out.push_back(m.text);
    return out;
  }
  void clear() {
    messages.clear();
    log.clear();
    beeps = 0;
    restarts = 0;
  }

  std::deque<MessageAnswer> answers;
  std::vector<Message> messages;
  std::vector<std::string> log;
  int beeps = 0;
  int restarts = 0;
};

}  // namespace sonavine::testing
