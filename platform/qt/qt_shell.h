#pragma once
// The desktop Shell: Qt message boxes, the default beep and the wait cursor.
// Owned by the program entry; owns nothing.

#include "engine/shell.h"

namespace sonavine {

class QtShell : public Shell {
 public:
  MessageAnswer message(const Message& message) override;
  void beep() override;
  void waitCursor() override;
  void arrowCursor() override;
  void requestRestart() override;
};

}  // namespace sonavine
