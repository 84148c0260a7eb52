// main() of the GUI test executables: one QApplication on the stack, so that
// it goes before Qt's own globals do, and every case in its own scratch
// directory. Tests run offscreen unless QT_QPA_PLATFORM says otherwise; an
// executable built with SONAVINE_TEST_SCALE_FACTOR runs at that scale.

#include <QApplication>

#include "tests/support/scratch_directory_listener.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef SONAVINE_TEST_SCALE_FACTOR
  qputenv("QT_SCALE_FACTOR", SONAVINE_TEST_SCALE_FACTOR);
#endif
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new sonavine::testing::ScratchDirectoryListener);
  return RUN_ALL_TESTS();
}
