// The contract the program relies on: load the library by file name, resolve
// the factory, and talk to the buttons only through Qt properties and signals.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QProcess>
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
  ASSERT_NE(create, nullptr);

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

// The version texts: asked at run time, and in the ELF note readelf shows.
TEST(AvineVersion, QueriedAndInTheElfNote) {
  void* library = dlopen(SONAVINE_BINARY_DIR "/bin/libavinedll.so", RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  auto query = reinterpret_cast<AvineVersionQuery>(dlsym(library, kAvineVersionSymbol));
  ASSERT_NE(query, nullptr);
  const AvineVersion* version = query();
  EXPECT_STREQ(version->fileVersion, "1.00");
  EXPECT_STREQ(version->description, "DLL de Sonavine (utilisable sous WorkShop)");
  EXPECT_EQ(version->language, 0x0409);
  EXPECT_EQ(version->codePage, 0x04E4);
  dlclose(library);

  QProcess readelf;
  readelf.start(QStringLiteral("readelf"), {QStringLiteral("-n"), QStringLiteral(SONAVINE_BINARY_DIR "/bin/libavinedll.so")});
  ASSERT_TRUE(readelf.waitForFinished(60000));
  const QString notes = QString::fromUtf8(readelf.readAllStandardOutput());
  EXPECT_TRUE(notes.contains(QStringLiteral(
      R"j({"name":"avinedll","version":"1.00","description":"DLL de Sonavine (utilisable sous WorkShop)","language":"0409","codePage":"04E4"})j")))
      << notes.toStdString();
}

}  // namespace
}  // namespace sonavine
