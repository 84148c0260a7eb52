// Bitmaps from a dialog editor's loader: what is shown, and what is refused
// without reading past the block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitbutton/dib_picture.h"
#include "tests/bitbutton/dib_fixture.h"

namespace sonavine {
namespace {

using testing::DibFields;
using testing::makeDib;

QImage decode(const std::vector<std::uint8_t>& dib) {
  // A copy of exactly the block's length, so that ASan sees any read past it.
  std::vector<std::uint8_t> block(dib);
  return imageFromDib(block.data(), block.size());
}

TEST(DibPicture, ShowsTheBitmapsOfTheUsualDepths) {
  // Colour entry 1 is RGB(239, 0x40, 16), entry 2 RGB(223, 0x40, 32).
  struct Case {
    std::string name;
    DibFields fields;
    std::uint8_t pixelByte;
    QRgb topLeft;
  };
  const std::vector<Case> cases = {
      {"4 bits, 16 colours", {}, 0x12, qRgb(239, 0x40, 16)},
      {"8 bits, 3 colours used", {.depth = 8, .coloursUsed = 3, .tableEntries = 3}, 0x02,
       qRgb(223, 0x40, 32)},
      {"1 bit, 2 colours", {.depth = 1, .tableEntries = 2}, 0x80, qRgb(239, 0x40, 16)},
      {"24 bits, no table", {.depth = 24, .tableEntries = 0}, 0x30, qRgb(0x30, 0x30, 0x30)},
      {"24 bits after 2 colours used", {.depth = 24, .coloursUsed = 2, .tableEntries = 2}, 0x50,
       qRgb(0x50, 0x50, 0x50)},
      {"32 bits", {.depth = 32, .tableEntries = 0}, 0x60, qRgb(0x60, 0x60, 0x60)},
      {"16 bits, 5 bits a colour", {.depth = 16, .tableEntries = 0}, 0x00, qRgb(0, 0, 0)},
      {"top-down rows", {.height = -2}, 0x12, qRgb(239, 0x40, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = decode(makeDib(c.fields, c.pixelByte));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 0) | 0xFF000000u, c.topLeft);
  }
}

TEST(DibPicture, RefusesWhatItCannotShowWithinTheBlock) {
  struct Case {
    std::string name;
    DibFields fields;
  };
  const std::vector<Case> cases = {
      {"a 12-byte header", {.headerSize = 12}},
      {"a 124-byte header", {.headerSize = 124}},
      {"257 colours used", {.depth = 8, .coloursUsed = 257, .tableEntries = 257}},
      {"3 bits per pixel", {.depth = 3, .tableEntries = 8}},
      {"2 bits per pixel", {.depth = 2, .tableEntries = 4}},
      {"compressed bits", {.depth = 8, .compression = 1, .tableEntries = 256}},
      {"the last pixel byte missing", {.bitsBytes = 7}},
      {"the colour table cut short", {.tableEntries = 15, .bitsBytes = 0}},
      {"colours used beyond the block", {.coloursUsed = 200, .tableEntries = 16}},
      {"no width", {.width = 0, .bitsBytes = 0}},
      {"a negative width", {.width = -2, .bitsBytes = 0}},
      {"no height", {.height = 0}},
      {"rows far beyond the block", {.width = 0x7FFFFFFF, .height = 0x7FFFFFFF, .bitsBytes = 8}},
      {"rows far beyond the block, top-down", {.width = 0x7FFFFFFF, .height = INT32_MIN, .bitsBytes = 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(decode(makeDib(c.fields)).isNull());
  }
  // Shorter than a header at all, and no block.
  const std::vector<std::uint8_t> whole = makeDib({});
  for (std::size_t length : {std::size_t{0}, std::size_t{4}, std::size_t{39}}) {
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_TRUE(imageFromDib(cut.data(), cut.size()).isNull()) << length;
  }
  EXPECT_TRUE(imageFromDib(nullptr, 100).isNull());
}

}  // namespace
}  // namespace sonavine
