// The contract the program relies on: load the library by file name, resolve
// the factory, and talk to the buttons only through Qt properties and signals.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <cstring>

#include "bitbutton/avine_factory.h"

namespace sonavine {
namespace {

TEST(AvineFactory, CreatesButtonsThroughTheResolvedEntryPoints) {
  void* library = dlopen(SONAVINE_BINARY_DIR "/bin/libavinedll.so", RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  auto create = reinterpret_cast<AvineCreateBitButton>(dlsym(library, kAvineCreateBitButtonSymbol));
  auto list = reinterpret_cast<AvineListClasses>(dlsym(library, kAvineListClassesSymbol));
  ASSERT_NE(create, nullptr);
  ASSERT_NE(list, nullptr);

  const char* const* classes = list();
  ASSERT_NE(classes[0], nullptr);
  EXPECT_STREQ(classes[0], "BitButton");
  EXPECT_EQ(classes[1], nullptr);

  {
    QWidget dialog;
    QWidget* play = create(9, nullptr, &dialog);
    QWidget* light = create(103, ".02.", &dialog);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->parent(), &dialog);
    EXPECT_EQ(play->property("controlId").toInt(), 9);
    EXPECT_EQ(play->size(), QSize(63, 39));
    EXPECT_EQ(light->size(), QSize(41, 17));
    EXPECT_TRUE(play->setProperty("lit", true));
    EXPECT_TRUE(play->property("lit").toBool());
    EXPECT_TRUE(play->setProperty("held", true));
    EXPECT_TRUE(play->property("held").toBool());

    QSignalSpy clicks(play, SIGNAL(clicked()));
    ASSERT_TRUE(clicks.isValid());
    dialog.show();
    QTest::mouseClick(play, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
  }  // buttons go with their parent
  dlclose(library);
}

}  // namespace
}  // namespace sonavine
