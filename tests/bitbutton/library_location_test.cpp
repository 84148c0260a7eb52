// The library carries everything it shows: a program copied into an empty
// directory with libavinedll.so alone shows every button at its size.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/bitbutton/expected_pictures.h"

namespace sonavine {
namespace {

// Copies the probe program and the library into a fresh temporary directory, runs the probe there
// as a child process with the ids of kPictureChoices, and compares the PNG files it writes with
// the committed pictures. The file name, id then look, is how each result is matched to its
// expected picture.
TEST(StandaloneLibrary, ProgramCopiedWithItsLibraryShowsEveryPicture) {
  QTemporaryDir alone;
  ASSERT_TRUE(alone.isValid());
  const QString bin = QStringLiteral(SONAVINE_BINARY_DIR "/bin/");
  for (const char* file : {"picture_probe", "libavinedll.so"})
    ASSERT_TRUE(QFile::copy(bin + QLatin1String(file), alone.filePath(QLatin1String(file)))) << file;
  // The premise of the test: no pictures directory lies beside the copies, so nothing shown can
  // come from one.
  ASSERT_FALSE(QFile::exists(alone.filePath(QStringLiteral("pictures"))));

  QStringList arguments{alone.path()};
  for (const testing::PictureChoice& c : testing::kPictureChoices) arguments << QString::number(c.id);
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  probe.setProcessEnvironment(environment);
  probe.setWorkingDirectory(alone.path());
  probe.start(alone.filePath(QStringLiteral("picture_probe")), arguments);
  ASSERT_TRUE(probe.waitForFinished(120000));
  ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();

  for (const testing::PictureChoice& c : testing::kPictureChoices) {
    SCOPED_TRACE(c.id);
    const auto shown = [&](const char* look) {
      return testing::rgb(QImage(alone.filePath(QStringLiteral("%1-%2.png").arg(c.id).arg(QLatin1String(look)))));
    };
    const QImage normal = testing::committedPicture(c.normal);
    // Two null images compare equal in Qt, so without this check a missing committed picture would
    // match a missing probe file.
    ASSERT_FALSE(normal.isNull());
    EXPECT_EQ(shown("normal"), normal);
    EXPECT_EQ(shown("lit"), testing::committedPicture(c.lit));
    EXPECT_EQ(shown("pressed"), testing::committedPicture(c.pressed));
  }
}

}  // namespace
}  // namespace sonavine
