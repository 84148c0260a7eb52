#pragma once
// The Shell: what the core asks of the windowing platform. The desktop program
// implements it with Qt message boxes; tests and the command-line tool use
// their own. The core owns no Shell, it is handed one by reference.

#include <string>

#include "engine/version.h"

namespace sonavine {

enum class MessageIcon { None, Information, Warning, Error, Question };
// SaveDiscardCancel asks whether to save unsaved changes first.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No, Save, Discard };

// Who owns a box: the active window (application-modal), a given dialog, or
// nobody (task-modal, the file and disk reports).
enum class MessageOwner { ActiveWindow, Dialog, None };

struct Message {
  std::string text;
  std::string caption;
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  MessageOwner owner = MessageOwner::ActiveWindow;
};

// The caption of the program's warning, question and information boxes.
inline constexpr const char* kAppTitle = "Sonavine Shareware " SONAVINE_VERSION;

class Shell {
 public:
  virtual ~Shell() = default;
  // Shows a modal message box and returns the button chosen.
  virtual MessageAnswer message(const Message& message) = 0;
  // The system's default beep, for a refused action.
  virtual void beep() = 0;
  virtual void waitCursor() = 0;
  virtual void arrowCursor() = 0;
  // After a memory problem the user may ask to restart; here that means a
  // clean quit of the program.
  virtual void requestRestart() = 0;
};

// The wait cursor for a scope: the arrow comes back however the scope ends.
class WaitCursor {
 public:
  explicit WaitCursor(Shell& shell) : shell_(shell) { shell_.waitCursor(); }
  ~WaitCursor() { shell_.arrowCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  Shell& shell_;
};

}  // namespace sonavine
