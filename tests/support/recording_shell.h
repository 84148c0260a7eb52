#pragma once
// A Shell for tests: answers message boxes from a script, and past its end
// with the cautious button (OK, No to Yes/No, Cancel to Yes/No/Cancel and to
// Save/Discard/Cancel); keeps a log of every box, beep and cursor change, and
// notes any file of the current directory the process held open while a box
// was shown.

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/shell.h"

namespace sonavine::testing {

// The files under the current directory the process holds open now.
inline std::vector<std::string> openFilesHere() {
  namespace fs = std::filesystem;
  std::vector<std::string> open;
  std::error_code error;
  const std::string here = fs::current_path(error).string() + "/";
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code unreadable;
    const std::string target = fs::read_symlink(fd.path(), unreadable).string();
    if (!unreadable && target.starts_with(here)) open.push_back(target.substr(here.size()));
  }
  return open;
}

class RecordingShell : public Shell {
 public:
  MessageAnswer message(const Message& m) override {
    for (const std::string& name : openFilesHere()) openWhileShown.push_back(name + " at " + m.text);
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
    openWhileShown.clear();
    messages.clear();
    log.clear();
    beeps = 0;
    restarts = 0;
  }

  std::deque<MessageAnswer> answers;
  std::vector<Message> messages;
  // "NAME at TEXT" for each file open while the box TEXT was shown.
  std::vector<std::string> openWhileShown;
  std::vector<std::string> log;
  int beeps = 0;
  int restarts = 0;
};

}  // namespace sonavine::testing
