#pragma once
// Little-endian reading and writing of the program's own raw records. Every
// stored layout goes through these, never through a packed struct. Each
// works on a span its caller sized; stepping past it is a bug in that size,
// and stops the program in every build rather than touch memory beyond it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace sonavine {

[[noreturn]] inline void byteCodecOverrun(const char* codec, size_t at, size_t wanted, size_t size) {
  std::fprintf(stderr, "sonavine: %s overrun: %zu bytes at %zu of a %zu-byte buffer\n", codec, wanted, at, size);
  std::abort();
}

class ByteWriter {
 public:
  explicit ByteWriter(std::span<uint8_t> out) : out_(out) {}
  void u8(uint8_t v) {
    room(1);
    out_[pos_++] = v;
  }
  void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void u16(uint16_t v) { u8(v & 0xFF); u8(v >> 8); }
  void i32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) u8((u >> (8 * i)) & 0xFF);
  }
  void f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) u8((u >> (8 * i)) & 0xFF);
  }
  void bytes(const void* p, size_t n) {
    room(n);
    if (n) std::memcpy(out_.data() + pos_, p, n);
    pos_ += n;
  }
  size_t position() const { return pos_; }

 private:
  void room(size_t n) const {
    if (n > out_.size() - pos_) byteCodecOverrun("ByteWriter", pos_, n, out_.size());
  }

  std::span<uint8_t> out_;
  size_t pos_ = 0;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}
  uint8_t u8() {
    room(1);
    return in_[pos_++];
  }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  uint16_t u16() {
    uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t{u8()} << (8 * i);
    return static_cast<int32_t>(u);
  }
  double f64() {
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= uint64_t{u8()} << (8 * i);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }
  void bytes(void* p, size_t n) {
    room(n);
    if (n) std::memcpy(p, in_.data() + pos_, n);
    pos_ += n;
  }
  size_t position() const { return pos_; }

 private:
  void room(size_t n) const {
    if (n > in_.size() - pos_) byteCodecOverrun("ByteReader", pos_, n, in_.size());
  }

  std::span<const uint8_t> in_;
  size_t pos_ = 0;
};

}  // namespace sonavine
