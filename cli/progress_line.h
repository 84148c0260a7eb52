#pragma once
// One status line on standard error that rewrites itself in place ("\r"),
// for a person watching a terminal: nothing at all when standard error is a
// pipe or a file, so scripts and logs get only the messages. Updates come as
// often as the caller likes; the line is redrawn a few times a second. One
// per command run; it ends the line with a newline when it goes.

#include <chrono>
#include <cstdio>
#include <string>

namespace sonavine {

class ProgressLine {
 public:
  // shown: whether the line is drawn at all (the default asks isatty).
  explicit ProgressLine(std::FILE* to = stderr);
  ProgressLine(std::FILE* to, bool shown);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool shown() const { return shown_; }
  // Redraws the line with text, unless it was drawn less than a moment ago;
  // force draws it regardless (the last state before the end).
  void update(const std::string& text, bool force = false);
  // Draws the last text given, if not drawn yet, and ends the line.
  void finish();

 private:
  void draw(const std::string& text);

  std::FILE* to_;
  bool shown_;
  bool drawnOnce_ = false;
  bool finished_ = false;
  std::string pending_;
  size_t drawnLength_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

// "H:MM:SS:T" of a time in tenths, as the program writes times.
std::string formatTenths(int32_t tenths);

}  // namespace sonavine
