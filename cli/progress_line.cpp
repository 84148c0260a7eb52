/*
 * Rewrites one terminal line in place: update keeps the latest text and draws it at most every 200
 * ms unless forced, and finish draws what was held back and closes the line. After finish nothing
 * is drawn any more.
 */
#include "cli/progress_line.h"

#include <unistd.h>

namespace sonavine {

namespace {

// Often enough to look alive, seldom enough not to cost the render time.
constexpr std::chrono::milliseconds kRedraw{200};

}  // namespace

ProgressLine::ProgressLine(std::FILE* to) : ProgressLine(to, ::isatty(::fileno(to)) == 1) {}

ProgressLine::ProgressLine(std::FILE* to, bool shown) : to_(to), shown_(shown) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::update(const std::string& text, bool force) {
  if (!shown_ || finished_) return;
  pending_ = text;
  const auto now = std::chrono::steady_clock::now();
  // The text held back stays in pending_, where finish can still find it.
  if (!force && drawnOnce_ && now - lastDraw_ < kRedraw) return;
  lastDraw_ = now;
  draw(text);
}

void ProgressLine::finish() {
  if (!shown_ || finished_) return;
  if (!pending_.empty()) draw(pending_);
  if (drawnOnce_) std::fputc('\n', to_);
  std::fflush(to_);
  finished_ = true;
}

void ProgressLine::draw(const std::string& text) {
  // Blanks over what a longer line before left behind.
  const size_t pad = drawnLength_ > text.size() ? drawnLength_ - text.size() : 0;
  // After 20 characters, a text of 15 gets a pad of 5: the empty string in a field 5 wide.
  std::fprintf(to_, "\r%s%*s", text.c_str(), int(pad), "");
  std::fflush(to_);
  drawnLength_ = text.size();
  drawnOnce_ = true;
  pending_.clear();
}

std::string formatTenths(int32_t tenths) {
  if (tenths < 0) tenths = 0;
  char text[32];
  // 754 tenths give 0:01:15:4.
  std::snprintf(text, sizeof text, "%d:%02d:%02d:%d", int(tenths / 36000), int(tenths / 600 % 60),
                int(tenths / 10 % 60), int(tenths % 10));
  return text;
}

}  // namespace sonavine
