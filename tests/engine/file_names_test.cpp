#include "engine/file_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace sonavine {
namespace {

// Names come in code page 1252, one byte a character.
TEST(FileNamesTest, Normalisation) {
  const std::pair<std::string, std::string> cases[] = {
      {"my scale", "MY_SCALE"},
      {"", "NO_NAME"},
      {"Blues-7", "BLUES_7"},
      {"../etc", "___ETC"},  // no path survives
      {"AZaz09", "AZAZ09"},
      {"\xE9\xDF\x80x", "___X"},  // éß€x: no byte swallows the next
      {"\xC0\x80", "__"},         // À€
      {"\xC0", "_"},              // À
      {"\xE0\xFF\x9A", "___"},    // àÿš are not upper-cased into letters
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(normaliseFileName(typed), expected) << typed;
}

// One character in, one out: a name's file name is its characters' names
// side by side, whatever stands next to them, so two names share a file only
// when they agree character by character after the rule.
TEST(FileNamesTest, EveryByteIsOneCharacterWhateverFollows) {
  std::set<std::string> characters;
  for (int a = 0; a < 256; ++a) {
    const std::string first(1, static_cast<char>(a));
    characters.insert(normaliseFileName(first));
    for (int b = 0; b < 256; ++b) {
      const std::string second(1, static_cast<char>(b));
      ASSERT_EQ(normaliseFileName(first + second), normaliseFileName(first) + normaliseFileName(second)) << a << " " << b;
    }
  }
  EXPECT_EQ(characters.size(), 26u + 10u + 1u);  // the letters, the digits, and "_"
}

}  // namespace
}  // namespace sonavine
