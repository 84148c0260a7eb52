/*
 * Converts between code page 1252 and UTF-8 by way of Unicode code points. One table of 32 entries
 * serves both directions, indexed when reading bytes and searched when writing them; outside it a
 * byte equals its code point. The decoder moves on by at least one byte even when it fails, which
 * is what lets the loops over a whole string end.
 */
#include "engine/code_page_1252.h"

#include <array>
#include <cstdint>
#include <optional>

namespace sonavine {
namespace {

// Bytes 0x80-0x9F; the rest of the page is Latin-1. The undefined bytes keep
// their own value as C1 controls.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Three bytes are enough, as the largest code point in the table is U+2122; the euro sign U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<char> toByte(char32_t c) {
  // 0x80 to 0x9F must go through the table: byte 0x80 means U+20AC, and U+0080 itself has no byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

// Decodes one character at `pos` and advances past it; malformed input
// (stray continuation, truncation, overlong form, surrogate) yields nothing
// for one byte.
bool decodeUtf8(std::string_view s, std::size_t& pos, char32_t& c) {
  const auto lead = static_cast<std::uint8_t>(s[pos]);
  std::size_t length = 0;
  // The smallest value that needs the sequence's length; C0 80 decodes to 0, below 0x80, and is
  // refused at the end.
  char32_t minimum = 0;
  if (lead < 0x80) {
    c = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return false;
  }
  if (pos + length > s.size()) {
    ++pos;
    return false;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(s[pos + i]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: E2
      // 41 42 converts to "?AB".
      ++pos;
      return false;
    }
    c = (c << 6) | (next & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += length;
  return true;
}

}  // namespace

bool inCodePage1252(char32_t c) { return toByte(c).has_value(); }

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char b : bytes) {
    const auto byte = static_cast<std::uint8_t>(b);
    appendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte});
  }
  return out;
}

std::string utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t c = 0;
    out += decodeUtf8(utf8, pos, c) ? toByte(c).value_or('?') : '?';
  }
  return out;
}

std::string pathToUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    char32_t c = 0;
    // One malformed sequence sends the whole path through code page 1252, including the parts that
    // had already decoded.
    if (!decodeUtf8(bytes, pos, c)) return cp1252ToUtf8(bytes);
  }
  return std::string(bytes);
}

}  // namespace sonavine
