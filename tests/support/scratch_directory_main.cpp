// Test entry point: every test case runs in a fresh scratch directory of its
// own, so cases of one executable that ctest runs in parallel never share
// files (the program works in its current directory).

#include "tests/support/scratch_directory_listener.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new sonavine::testing::ScratchDirectoryListener);
  return RUN_ALL_TESTS();
}
