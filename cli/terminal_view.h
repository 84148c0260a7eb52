#pragma once
// The command-line tool's PlaybackView: nothing to paint, and every ending
// signal (INT, TERM, HUP, QUIT) stops the play the way a key release does.
// While it exists they are blocked and only looked for when the engine polls,
// so no signal handler (and no global flag) is needed. Create it before any thread starts,
// so every thread inherits the mask. Restores the mask when it goes.

#include <signal.h>

#include "engine/playback_view.h"

namespace sonavine {

class TerminalView : public PlaybackView {
 public:
  TerminalView();
  ~TerminalView() override;
  TerminalView(const TerminalView&) = delete;
  TerminalView& operator=(const TerminalView&) = delete;

  void drawTimeLine(int) override {}
  void setTrackLight(int, bool) override {}
  void setGraphCursor(int, bool) override {}
  void resetPlayTimeDisplay() override {}
  PlaybackInput pollInput(int& x, int& y) override;

  bool interrupted() const { return interrupted_; }

 private:
  sigset_t previous_;
  bool interrupted_ = false;
};

}  // namespace sonavine
