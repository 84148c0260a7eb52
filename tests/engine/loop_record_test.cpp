/*
 * Pins the byte layout of stored loops and filters. Known values are encoded and looked up at
 * fixed offsets, then random bytes are decoded and encoded again and must come back unchanged.
 */
#include "engine/loop_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace sonavine {
namespace {

TEST(LoopRecordCodec, FieldsSitAtTheirOffsets) {
  LoopRecord loop;
  std::strcpy(loop.name, "Bells");
  std::strcpy(loop.formulaText, "V = Y");
  loop.channel = 0x0102;
  loop.lastToken = 0;
  loop.tokens[0] = 2;
  // Tokens take two bytes each from 97, so number 31 sits at 97 + 62 = 159, low byte first.
  loop.tokens[31] = 0x0B0A;
  loop.yFrom = 1.0;
  loop.zTo = -2.5;
  loop.units = 50;
  loop.randomTime = 0x7766;
  loop.values[0] = 0x1234;
  // The values start at 209 with two bytes each, which puts the last one at 209 + 1998 = 2207.
  loop.values[999] = -1;
  const LoopBytes b = encodeLoop(loop);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[0])), "Bells");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[10])), "V = Y");
  EXPECT_EQ(b[87], 0x02);
  EXPECT_EQ(b[88], 0x01);
  EXPECT_EQ(b[97], 2);
  EXPECT_EQ(b[97 + 62], 0x0A);
  EXPECT_EQ(b[160], 0x0B);
  EXPECT_EQ(b[161 + 7], 0x3F);  // 1.0 = 0x3FF0000000000000
  EXPECT_EQ(b[161 + 6], 0xF0);
  EXPECT_EQ(b[185 + 7], 0xC0);  // -2.5 = 0xC004000000000000
  EXPECT_EQ(b[193], 50);
  EXPECT_EQ(b[207], 0x66);
  EXPECT_EQ(b[208], 0x77);
  EXPECT_EQ(b[209], 0x34);
  EXPECT_EQ(b[210], 0x12);
  EXPECT_EQ(b[2207], 0xFF);
  EXPECT_EQ(b[2208], 0xFF);
}

TEST(LoopRecordCodec, DecodeThenEncodeIsByteIdentical) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 gen(7);
  for (int round = 0; round < 20; ++round) {
    LoopBytes loopBytes;
    for (auto& x : loopBytes) x = uint8_t(gen());
    EXPECT_EQ(encodeLoop(decodeLoop(loopBytes)), loopBytes);  // NaN payloads too

    FilterBytes filterBytes;
    for (auto& x : filterBytes) x = uint8_t(gen());
    EXPECT_EQ(encodeFilter(decodeFilter(filterBytes)), filterBytes);
  }
}

}  // namespace
}  // namespace sonavine
