// The committed demo composition is exactly what its generator writes, and the
// command-line tool reads it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/cli_run.h"

namespace sonavine {
namespace {

using testing::readFileText;
using testing::runProgram;

TEST(DemoComposition, CommittedFileMatchesTheGenerator) {
  const auto made = runProgram("make_demo", "CPPP1.SON");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string generated = readFileText("CPPP1.SON");
  const std::string committed = readFileText(SONAVINE_SOURCE_DIR "/demo/CPPP1.SON");
  ASSERT_FALSE(generated.empty());
  EXPECT_TRUE(generated == committed)
      << "demo/CPPP1.SON is stale: regenerate it with make_demo from the demo folder";
}

TEST(DemoComposition, InfoReadsIt) {
  // A copy under a plain name: the source path may hold characters that the
  // composition file-name rule refuses.
  std::filesystem::copy_file(SONAVINE_SOURCE_DIR "/demo/CPPP1.SON", "DEMO.SON",
                             std::filesystem::copy_options::overwrite_existing);
  const auto r = runProgram("quivelda-cli", "info DEMO.SON");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("tempo 120"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("total time 0:01:00.0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Loops (6)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("synchronise with track 0"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace sonavine
