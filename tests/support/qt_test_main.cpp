// main() of the GUI test executables: one QApplication on the stack, so that
// it goes before Qt's own globals do. Tests run offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
