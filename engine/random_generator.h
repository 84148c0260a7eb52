#pragma once
// The program's one random sequence. It starts at state 1 when the program
// starts and is never reseeded, so every run plays the same performance.
// One instance, owned by the application (or the command-line tool).

#include <cstdint>

namespace sonavine {

class RandomGenerator {
 public:
  // 0..32767
  int32_t rand() {
    state = state * 22695477u + 1u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  }
  // rand·k div 32768: 0..k−1 for positive k (k·32767 must fit 32 bits).
  int32_t below(int32_t k) { return rand() * k / 32768; }

  uint32_t state = 1;
};

}  // namespace sonavine
