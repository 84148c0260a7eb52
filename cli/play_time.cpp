/*
 * Turns an H:M:S:T word into tenths of a second and leaves the caller's value untouched when it
 * refuses the word.
 */
#include "cli/play_time.h"

#include <cstdio>

#include "engine/track_event.h"

namespace sonavine {

bool parsePlayTime(const std::string& text, int32_t& tenths) {
  int h = 0, m = 0, s = 0, t = 0, used = 0;
  // The count from %n must reach the end of the text, so 0:1:2:3x is refused.
  if (std::sscanf(text.c_str(), "%d:%d:%d:%d%n", &h, &m, &s, &t, &used) != 4 ||
      used != static_cast<int>(text.size()))
    return false;
  if (h < 0 || h > 127 || m < 0 || m > 59 || s < 0 || s > 59 || t < 0 || t > 9) return false;
  tenths = timeToTenths(EventTime{int8_t(h), int8_t(m), int8_t(s), int8_t(t)});
  return true;
}

}  // namespace sonavine
