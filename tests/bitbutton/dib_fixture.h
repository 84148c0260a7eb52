#pragma once
// Device-independent bitmaps as a dialog editor's loader hands them over,
// built field by field so that a test can break exactly one of them.

#include <cstdint>
#include <vector>

namespace sonavine::testing {

struct DibFields {
  std::uint32_t headerSize = 40;
  std::int32_t width = 2;
  std::int32_t height = 2;  // positive: rows bottom-up
  std::uint16_t depth = 4;
  std::uint32_t compression = 0;
  std::uint32_t coloursUsed = 0;
  std::uint32_t tableEntries = 16;    // colour entries actually written
  std::int64_t bitsBytes = -1;        // pixel bytes written; -1: the whole rows
};

inline void putLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The colour table holds entry i = (blue i*16, green 0x40, red 255 - i*16);
// every pixel byte is pixelByte.
inline std::vector<std::uint8_t> makeDib(const DibFields& f, std::uint8_t pixelByte = 0x12) {
  std::vector<std::uint8_t> out;
  putLe(out, f.headerSize, 4);
  putLe(out, static_cast<std::uint32_t>(f.width), 4);
  putLe(out, static_cast<std::uint32_t>(f.height), 4);
  putLe(out, 1, 2);  // planes
  putLe(out, f.depth, 2);
  putLe(out, f.compression, 4);
  putLe(out, 0, 4);   // image size
  putLe(out, 0, 8);   // resolution
  putLe(out, f.coloursUsed, 4);
  putLe(out, 0, 4);   // colours important
  for (std::uint32_t i = 0; i < f.tableEntries; ++i) {
    out.push_back(static_cast<std::uint8_t>(i * 16));
    out.push_back(0x40);
    out.push_back(static_cast<std::uint8_t>(255 - i * 16));
    out.push_back(0);
  }
  const std::int64_t rows = f.height < 0 ? -static_cast<std::int64_t>(f.height) : f.height;
  const std::int64_t stride = (static_cast<std::int64_t>(f.width) * f.depth + 31) / 32 * 4;
  const std::int64_t bits = f.bitsBytes >= 0 ? f.bitsBytes : stride * rows;
  out.insert(out.end(), static_cast<std::size_t>(bits), pixelByte);
  return out;
}

}  // namespace sonavine::testing
