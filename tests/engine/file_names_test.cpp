#include "engine/file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace sonavine {
namespace {

TEST(FileNamesTest, Normalisation) {
  const std::pair<std::string, std::string> cases[] = {
      {"my scale", "MY_SCALE"},
      {"", "NO_NAME"},
      {"Blues-7", "BLUES_7"},
      {"../etc", "___ETC"},  // no path survives
      {"d\xC3\xA9j\xC3\xA0", "D_J_"},  // one "_" per character, not per byte
      {"AZaz09", "AZAZ09"},
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(normaliseFileName(typed), expected) << typed;
}

}  // namespace
}  // namespace sonavine
