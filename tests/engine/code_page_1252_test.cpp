#include "engine/code_page_1252.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace sonavine {
namespace {

// Pairs that convert both ways.
TEST(CodePage1252Test, BothWays) {
  const struct {
    std::string bytes, utf8;
  } cases[] = {
      {"Loop 1", "Loop 1"},
      {"\x80", "\xE2\x82\xAC"},                   // euro sign
      {"\x8A\x9A\x8C\x9C\x9F", "ŠšŒœŸ"},
      {"\x85\x96\x97\x99", "…–—™"},
      {"\x93\x94\x91\x92", "“”‘’"},
      {"\xE9t\xE9 \xE0 No\xEBl", "été à Noël"},  // Latin-1 half
      {"\xA0\xFF", "\xC2\xA0ÿ"},
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined: C1 controls
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252ToUtf8(c.bytes), c.utf8) << c.utf8;
    EXPECT_EQ(utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
  }
}

TEST(CodePage1252Test, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

// Characters the page lacks and malformed UTF-8: one '?' each, the rest kept.
TEST(CodePage1252Test, WhatThePageLacksBecomesAQuestionMark) {
  const struct {
    std::string utf8, bytes;
  } cases[] = {
      {"\xC2\x80", "?"},               // U+0080 is not byte 0x80
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "?\xF3" "d?"},  // Łódź
      {"\xE6\x97\xA5", "?"},           // a CJK character
      {"\xF0\x9F\x8E\xB5!", "?!"},     // outside the basic plane
      {"a\x80z", "a?z"},               // stray continuation byte
      {"a\xE2\x82", "a??"},            // truncated sequence
      {"\xC0\xAF", "??"},              // overlong '/'
      {"\xED\xA0\x80", "???"},         // surrogate
      {"\xFF", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
}

// What the page can store: exactly the 256 characters its bytes stand for.
TEST(CodePage1252Test, StoresTheCharactersOfItsBytesAndNoOther) {
  int storable = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) storable += inCodePage1252(c) ? 1 : 0;
  EXPECT_EQ(storable, 256);
  for (char32_t c : {U'€', U'Ÿ', U'é', U'\u0081', U'\0', U'?', U'\u00FF'}) EXPECT_TRUE(inCodePage1252(c)) << uint32_t(c);
  for (char32_t c : {U'\u0080', U'Ł', U'ź', U'\u0100', U'日', U'\U0001F3B5', char32_t{0xD800}})
    EXPECT_FALSE(inCodePage1252(c)) << uint32_t(c);
}

// A path shows as UTF-8 when it is UTF-8 throughout, else as the page's
// characters: a name from the file dialog and one from an old configuration
// both read as their user wrote them.
TEST(CodePage1252Test, APathIsShownAsUtf8WhenItIsUtf8) {
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"SONG.SON", "SONG.SON"},
      {"\xC3\x89T\xC3\x89/No\xC3\xABl.SON", "ÉTÉ/Noël.SON"},      // UTF-8: as it is
      {"\xE6\x97\xA5\xF0\x9F\x8E\xB5.son", "日\U0001F3B5.son"},  // beyond the page, and beyond 16 bits
      {"\xC9T\xC9/No\xEBl.SON", "ÉTÉ/Noël.SON"},                  // code page 1252
      {"\xC3\x89T\xC9.SON", "Ã‰TÉ.SON"},  // one byte that is no UTF-8 makes all of it the page's
      {"\xC3", "Ã"},                       // cut short
      {"\xC0\x80", "À€"},                  // an overlong zero is no UTF-8
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pathToUtf8(c.bytes), c.shown) << c.shown;
}

}  // namespace
}  // namespace sonavine
