#pragma once
// The command-line tool's PlaybackView: every ending signal (INT, TERM, HUP,
// QUIT, PIPE) stops the play the way a key release does; on a terminal, one line
// shows the play position against the total time and the lit tracks.
// While it exists they are blocked and only looked for when the engine polls,
// so no signal handler (and no global flag) is needed. Create it before any thread starts,
// so every thread inherits the mask. Restores the mask when it goes.

#include <signal.h>

#include <array>
#include <memory>

#include "cli/progress_line.h"
#include "engine/playback_view.h"

namespace sonavine {

class CompositionModel;

class TerminalView : public PlaybackView {
 public:
  TerminalView();
  ~TerminalView() override;
  TerminalView(const TerminalView&) = delete;
  TerminalView& operator=(const TerminalView&) = delete;

  void drawTimeLine(int) override {}
  void setTrackLight(int track, bool lit) override;
  void setGraphCursor(int, bool) override {}
  void resetPlayTimeDisplay() override {}
  PlaybackInput pollInput(int& x, int& y) override;

  // From now on the status line follows the model's play (on a terminal only).
  void showStatus(const CompositionModel& model);
  // Ends the status line, before anything else is written below it.
  void endStatus();
  // The status line's text: "0:00:12:3 / 0:05:00:0  tracks 0..3............  Ctrl-C stops".
  static std::string statusText(int32_t atTenths, int32_t totalTenths, const std::array<bool, 16>& lit);

 private:
  sigset_t previous_;
  bool interrupted_ = false;
  const CompositionModel* model_ = nullptr;
  std::unique_ptr<ProgressLine> status_;
  std::array<bool, 16> lit_{};
};

}  // namespace sonavine
