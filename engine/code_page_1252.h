#pragma once
// Code page 1252, the encoding of every text the program stores (names,
// prompts' answers, file contents), against the UTF-8 the rest of the program
// and Qt speak. Pure functions; the caller owns both strings.

#include <string>
#include <string_view>

namespace sonavine {

// True when the page can store c (the five undefined bytes' C1 controls
// included).
bool inCodePage1252(char32_t c);

// Every byte becomes one character. The five bytes code page 1252 leaves
// undefined (0x81 0x8D 0x8F 0x90 0x9D) become the C1 control characters of the
// same value (U+0081 ...), so any byte string survives a round trip.
std::string cp1252ToUtf8(std::string_view bytes);

// Every character becomes one byte; a character code page 1252 lacks, and
// each byte of malformed UTF-8, becomes '?'.
std::string utf8ToCp1252(std::string_view utf8);

// A file path as the program holds it, for showing: the file dialog hands
// UTF-8, which stays; bytes that are no UTF-8 (a configuration written on
// the 16-bit system) are read as code page 1252. The bytes themselves are
// what opens the file either way.
std::string pathToUtf8(std::string_view bytes);

}  // namespace sonavine
