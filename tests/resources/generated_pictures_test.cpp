// The committed pictures are exactly what their generators draw, each with its
// 2x twin at twice the size, so none is ever edited by hand or left stale.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

namespace {

const QString kResources = QStringLiteral(SONAVINE_SOURCE_DIR "/resources");

struct Generator {
  const char* program;
  const char* folder;  // what the program writes, below resources/
  QString argumentBelow;  // the folder it is given, below the output root
};

// make_pictures takes the resources folder and writes pictures/ and icon/ in it.
const std::vector<Generator> kGenerators = {
    {MAKE_PICTURES, "pictures", QString()},
    {MAKE_PICTURES, "icon", QString()},
    {MAKE_PIANO, "piano", QStringLiteral("piano")},
    {MAKE_CURSORS, "cursors", QStringLiteral("cursors")},
};

QStringList pngs(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

QImage pixels(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32); }

QString committedFolder(const char* folder) { return QDir(kResources).filePath(QString::fromLatin1(folder)); }

class GeneratedPictures : public ::testing::Test {
 protected:
  // Draws everything once into a scratch copy of the resources layout.
  static void SetUpTestSuite() {
    drawn_ = new QTemporaryDir;
    ASSERT_TRUE(drawn_->isValid());
    for (const Generator& g : kGenerators) {
      QDir(drawn_->path()).mkpath(QString::fromLatin1(g.folder));
      QProcess run;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      run.setProcessEnvironment(env);
      run.start(QString::fromLocal8Bit(g.program), {QDir(drawn_->path()).filePath(g.argumentBelow)});
      ASSERT_TRUE(run.waitForFinished(120000)) << g.program;
      ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << g.program;
      ASSERT_EQ(run.exitCode(), 0) << g.program << ": " << run.readAllStandardError().toStdString();
    }
  }
  static void TearDownTestSuite() { delete drawn_; }
  static QString drawnFolder(const char* folder) { return QDir(drawn_->path()).filePath(QString::fromLatin1(folder)); }

  static QTemporaryDir* drawn_;
};

QTemporaryDir* GeneratedPictures::drawn_ = nullptr;

TEST_F(GeneratedPictures, CommittedPicturesAreWhatTheGeneratorsDraw) {
  for (const Generator& g : kGenerators) {
    SCOPED_TRACE(g.folder);
    const QStringList drawn = pngs(drawnFolder(g.folder));
    EXPECT_FALSE(drawn.isEmpty());
    // Nothing committed that the generator no longer draws, nothing drawn that is not committed.
    EXPECT_EQ(pngs(committedFolder(g.folder)), drawn);
    for (const QString& name : drawn) {
      const QImage committed = pixels(QDir(committedFolder(g.folder)).filePath(name));
      ASSERT_FALSE(committed.isNull()) << name.toStdString();
      EXPECT_TRUE(committed == pixels(QDir(drawnFolder(g.folder)).filePath(name)))
          << name.toStdString() << " differs from its drawing: run the build target \"pictures\"";
    }
  }
}

TEST(CommittedPictures, EveryPictureHasItsTwinAtTwiceTheSize) {
  // The library's pictures are held to their catalogue by the library's tests.
  for (const char* folder : {"piano", "cursors"}) {
    SCOPED_TRACE(folder);
    const QDir dir(committedFolder(folder));
    int pairs = 0;
    for (const QString& name : pngs(dir.path())) {
      if (name.endsWith(QStringLiteral("@2x.png"))) {
        const QString once = name.chopped(7) + QStringLiteral(".png");
        EXPECT_TRUE(dir.exists(once)) << name.toStdString() << " has no 1x picture";
        continue;
      }
      const QString twice = QFileInfo(name).completeBaseName() + QStringLiteral("@2x.png");
      const QImage small(dir.filePath(name));
      const QImage large(dir.filePath(twice));
      ASSERT_FALSE(large.isNull()) << name.toStdString() << " has no 2x twin";
      EXPECT_EQ(large.size(), small.size() * 2) << name.toStdString();
      ++pairs;
    }
    EXPECT_GT(pairs, 0);
  }
}

// A 2x picture is its own drawing, not the 1x one blown up: text and curves
// gain detail. (The blank frames alone may be the same both ways.)
TEST(CommittedPictures, TwinsCarryDetailTheirUpscaleLacks) {
  for (const char* name : {"pictures/1001", "pictures/1013", "pictures/1100", "cursors/PLACE"}) {
    SCOPED_TRACE(name);
    const QImage small = pixels(QDir(kResources).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    const QImage large = pixels(QDir(kResources).filePath(QString::fromLatin1(name) + QStringLiteral("@2x.png")));
    ASSERT_FALSE(small.isNull());
    EXPECT_FALSE(large == small.scaled(small.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  }
}

TEST(CommittedPictures, IconsAreSquaresOfTheSizeTheirNameSays) {
  const QDir dir(committedFolder("icon"));
  for (const QString& name : pngs(dir.path())) {
    const int size = name.section(QLatin1Char('-'), 1).chopped(4).toInt();
    EXPECT_EQ(QImage(dir.filePath(name)).size(), QSize(size, size)) << name.toStdString();
  }
}

}  // namespace
