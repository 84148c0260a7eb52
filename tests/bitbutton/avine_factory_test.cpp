// The contract the program relies on: load the library by file name, resolve
// the factory, and talk to the buttons only through Qt properties and signals.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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

// What `nm -D --defined-only` lists: the C interface, the BitButton class, the
// pictures' folder the Designer plugin asks for, and what the linker itself
// defines; no GNU-unique object (those keep a library from unloading).
TEST(AvineLibrary, ExportsOnlyItsInterface) {
  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                  QStringLiteral(SONAVINE_BINARY_DIR "/bin/libavinedll.so")});
  ASSERT_TRUE(nm.waitForFinished(60000));
  ASSERT_EQ(nm.exitCode(), 0);
  const QRegularExpression interface(QStringLiteral(
      "^(LISTCLASSES|avine[A-Za-z]+|_ZNK?8sonavine9BitButton.*|_ZT[ISV]N8sonavine9BitButtonE"
      "|_ZN8sonavine24libraryPicturesDirectoryEv|_edata|_end|__bss_start)$"));
  const QStringList lines = QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  int exported = 0;
  for (const QString& line : lines) {
    const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(fields.size(), 3) << line.toStdString();
    EXPECT_NE(fields[1], QStringLiteral("u")) << "GNU-unique: " << fields[2].toStdString();
    EXPECT_TRUE(interface.match(fields[2]).hasMatch()) << "exported: " << fields[2].toStdString();
    exported += fields[2].startsWith(QStringLiteral("avine")) || fields[2] == QStringLiteral("LISTCLASSES");
  }
  EXPECT_EQ(exported, 6) << lines.join(u'\n').toStdString();
}

bool mapped(const char* file) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && QString::fromUtf8(maps.readAll()).contains(QLatin1String(file));
}

// Closed after its buttons are gone, the library leaves the process.
TEST(AvineLibrary, UnloadsWhenClosed) {
  ASSERT_FALSE(mapped("/libavinedll.so"));
  void* library = dlopen(SONAVINE_BINARY_DIR "/bin/libavinedll.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto create = reinterpret_cast<AvineCreateBitButton>(dlsym(library, kAvineCreateBitButtonSymbol));
  ASSERT_NE(create, nullptr);
  {
    QWidget dialog;
    create(1, nullptr, &dialog);
    create(101, ".00.", &dialog);
    dialog.show();
    QTest::qWait(0);
  }
  EXPECT_TRUE(mapped("/libavinedll.so"));
  ASSERT_EQ(dlclose(library), 0) << dlerror();
  EXPECT_FALSE(mapped("/libavinedll.so"));
}

}  // namespace
}  // namespace sonavine
