/*
 * Checks that the byte writer and reader agree on layout and stop the program at the end of their
 * span. One test writes a value of several widths in a row and reads them back in the same order,
 * since the stream carries no type marks. The other runs steps that go too far, each in a child
 * process, and compares the message it dies with.
 */
#include "engine/byte_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace sonavine {
namespace {

TEST(ByteCodec, EveryWidthIsLittleEndianAndFillsItsSpanExactly) {
  std::array<uint8_t, 1 + 2 + 4 + 8 + 3> buffer{};
  ByteWriter w(buffer);
  w.i8(-2);
  w.u16(0xBEEF);
  w.i32(-0x12345678);
  w.f64(-2.5);
  w.bytes("abc", 3);
  EXPECT_EQ(w.position(), buffer.size());
  // -0x12345678 is 0xEDCBA988 in two's complement, so 0x88 is stored first.
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 7),
            (std::vector<uint8_t>{0xFE, 0xEF, 0xBE, 0x88, 0xA9, 0xCB, 0xED}));
  EXPECT_EQ(buffer[14], 0xC0);  // -2.5 = 0xC004000000000000

  ByteReader r(buffer);
  EXPECT_EQ(r.i8(), -2);
  EXPECT_EQ(r.u16(), 0xBEEF);
  EXPECT_EQ(r.i32(), -0x12345678);
  EXPECT_EQ(r.f64(), -2.5);
  char text[3];
  r.bytes(text, 3);
  EXPECT_EQ(std::string(text, 3), "abc");
  EXPECT_EQ(r.position(), buffer.size());
}

// A size computed one byte short must not write or read past the buffer.
TEST(ByteCodecDeathTest, SteppingPastTheSpanStopsTheProgram) {
  // In this style the child process starts the test afresh instead of continuing from a fork,
  // which also works when other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::array<uint8_t, 8> buffer{};
  const uint8_t source[4] = {1, 2, 3, 4};
  // The array is longer than any span cut from it here, so an unchecked step would stay in valid
  // memory and not crash; only the codec's own check can end the program.
  auto room = [&buffer](size_t n) { return std::span<uint8_t>(buffer.data(), n); };
  const struct {
    const char* label;
    std::function<void()> step;
    // Numbers are checked byte by byte, so a u16 in one byte fails at position 1 after its first
    // byte; bytes() checks its whole count before it copies.
    const char* message;
  } cases[] = {
      {"u8 into nothing", [&] { ByteWriter(room(0)).u8(1); }, "ByteWriter overrun: 1 bytes at 0 of a 0-byte"},
      {"u16 into one byte", [&] { ByteWriter(room(1)).u16(1); }, "ByteWriter overrun: 1 bytes at 1 of a 1-byte"},
      {"i32 into three", [&] { ByteWriter(room(3)).i32(1); }, "ByteWriter overrun: 1 bytes at 3 of a 3-byte"},
      {"f64 into seven", [&] { ByteWriter(room(7)).f64(1); }, "ByteWriter overrun: 1 bytes at 7 of a 7-byte"},
      {"bytes after a byte",
       [&] {
         ByteWriter w(room(4));
         w.u8(0);
         w.bytes(source, 4);
       },
       "ByteWriter overrun: 4 bytes at 1 of a 4-byte"},
      {"u8 from nothing", [&] { ByteReader(room(0)).u8(); }, "ByteReader overrun: 1 bytes at 0 of a 0-byte"},
      {"i16 from one byte", [&] { ByteReader(room(1)).i16(); }, "ByteReader overrun: 1 bytes at 1 of a 1-byte"},
      {"f64 from seven", [&] { ByteReader(room(7)).f64(); }, "ByteReader overrun: 1 bytes at 7 of a 7-byte"},
      {"bytes from three",
       [&] {
         uint8_t into[4];
         ByteReader(room(3)).bytes(into, 4);
       },
       "ByteReader overrun: 4 bytes at 0 of a 3-byte"},
  };
  for (const auto& c : cases) EXPECT_DEATH(c.step(), c.message) << c.label;
}

}  // namespace
}  // namespace sonavine
