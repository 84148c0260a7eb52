// main() of the GUI test executables: one QApplication on the stack, so that
// it goes before Qt's own globals do, and every case in its own scratch
// directory. Tests run offscreen unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>

#include "tests/support/scratch_directory_listener.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new sonavine::testing::ScratchDirectoryListener);
  return RUN_ALL_TESTS();
}
