/*
 * Checks a device-independent bitmap held in memory and decodes it through Qt. imageFromDib reads
 * the header fields, works out where the colour table and pixel rows end, and refuses the data if
 * that passes size. It then puts a 14-byte file header in front, since Qt's BMP reader expects a
 * whole file.
 */
#include "bitbutton/dib_picture.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace sonavine {

namespace {

constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint64_t kMaxColours = 256;

// Reads little-endian byte by byte, so p needs no alignment; the top byte is cast first because
// shifting it as an int could reach the sign bit.
std::uint32_t u32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int32_t s32(const unsigned char* p) { return static_cast<std::int32_t>(u32(p)); }

void putU32(QByteArray& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

QImage imageFromDib(const unsigned char* data, std::size_t size) {
  if (data == nullptr || size < kHeaderSize || u32(data) != kHeaderSize) return {};
  const std::int32_t width = s32(data + 4);
  const std::int32_t height = s32(data + 8);
  const std::uint16_t depth = u16(data + 14);
  const std::uint32_t compression = u32(data + 16);
  const std::uint32_t coloursUsed = u32(data + 32);
  // A negative height is accepted: it marks rows stored top down.
  if (width <= 0 || height == 0 || compression != kUncompressed) return {};

  std::uint64_t colours = 0;
  switch (depth) {
    case 1: colours = 2; break;
    case 4: colours = 16; break;
    case 8: colours = 256; break;
    case 16: case 24: case 32: break;
    default: return {};
  }
  if (coloursUsed != 0) colours = coloursUsed;
  if (colours > kMaxColours) return {};

  // Rows are padded to 32 bits; all in 64 bits, so no header value overflows.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * depth + 31) / 32 * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(static_cast<long long>(height)));
  const std::uint64_t bitsOffset = kHeaderSize + 4 * colours;
  // At 4 bits, 10 by 16 pixels need 40 + 64 + 8 * 16 = 232 bytes; surplus bytes are accepted but
  // not copied.
  if (bitsOffset + stride * rows > size) return {};

  // Checked: hand Qt's BMP reader the bitmap behind a file header of its own.
  QByteArray file("BM");
  putU32(file, static_cast<std::uint32_t>(kFileHeaderSize + bitsOffset + stride * rows));
  putU32(file, 0);
  // Where the pixels start, counted from the file header: 14 + 40 + 64 = 118 with 16 colours.
  putU32(file, static_cast<std::uint32_t>(kFileHeaderSize + bitsOffset));
  file.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(bitsOffset + stride * rows));
  return QImage::fromData(file, "BMP");
}

}  // namespace sonavine
