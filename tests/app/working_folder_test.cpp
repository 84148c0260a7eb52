// Started from the desktop menu the program works in ~/Sonavine, made on the
// first start with the demo and the common scales; started from a terminal
// it stays where it was started.

#include "app/working_folder.h"

#include <signal.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "app/sonavine_app.h"
#include "engine/composition_model.h"
#include "engine/loop_record.h"
#include "files/scale_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/library_buttons.h"
#include "tests/support/program_environment.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

const QString kData = SONAVINE_BINARY_DIR "/share/sonavine";

// Every file below a folder, as paths relative to it, sorted.
QStringList filesBelow(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  out.sort();
  return out;
}

// Brings the test's own directory back, whatever a case entered.
class WorkingFolder : public ::testing::Test {
 protected:
  void TearDown() override { QDir::setCurrent(start); }
  const QString start = QDir::currentPath();
  const QString home = QDir::currentPath() + "/home";
  const QString folder = QDir::currentPath() + "/home/Sonavine";
};

TEST_F(WorkingFolder, TheFirstStartMakesItWithTheDemoAndTheScalesLaterOnesEnterItAsItIs) {
  ASSERT_TRUE(QDir().mkpath(home));
  ASSERT_EQ(enterDesktopFolder(home, kData), "");
  EXPECT_EQ(QDir::currentPath(), folder);
  QStringList expected = filesBelow(kData);
  expected.removeAll("scales.stamp");
  EXPECT_EQ(filesBelow(folder), expected);
  EXPECT_EQ(testing::readFileBytes("CPPP1.SON"), testing::readFileBytes(SONAVINE_SOURCE_DIR "/demo/CPPP1.SON"));

  // The user's own changes stay: a deleted demo is not brought back.
  ASSERT_TRUE(QFile::remove("CPPP1.SON"));
  testing::writeFileBytes("MINE.SON", {1, 2, 3});
  QDir::setCurrent(start);
  ASSERT_EQ(enterDesktopFolder(home, kData), "");
  EXPECT_EQ(QDir::currentPath(), folder);
  EXPECT_FALSE(QFile::exists("CPPP1.SON"));
  EXPECT_EQ(testing::readFileBytes("MINE.SON"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(WorkingFolder, WhenItCannotBeUsedTheCurrentDirectoryStays) {
  ASSERT_TRUE(QDir().mkpath(home));
  testing::writeFileBytes((folder).toStdString(), {7});  // a file where the folder would be
  EXPECT_NE(enterDesktopFolder(home, kData), "");
  EXPECT_EQ(QDir::currentPath(), start);
  EXPECT_EQ(testing::readFileBytes(folder.toStdString()), (std::vector<uint8_t>{7}));

  EXPECT_NE(enterDesktopFolder(start + "/no-such-home", kData), "");
  EXPECT_EQ(QDir::currentPath(), start);
}

TEST_F(WorkingFolder, WithoutTheInstalledDataTheFolderStartsEmpty) {
  ASSERT_TRUE(QDir().mkpath(home));
  ASSERT_EQ(enterDesktopFolder(home, ""), "");
  EXPECT_EQ(QDir::currentPath(), folder);
  EXPECT_TRUE(filesBelow(folder).isEmpty());
}

// The scales are what their names say, on C, over the whole keyboard, and
// load by a name the scale prompt takes from the "scales" folder.
TEST(CommonScales, EachFileHoldsItsNotesOnEveryOctave) {
  struct Case {
    const char* name;
    std::vector<int> steps;
  };
  const Case cases[] = {
      {"major", {0, 2, 4, 5, 7, 9, 11}},    {"minor", {0, 2, 3, 5, 7, 8, 10}},
      {"harmonic", {0, 2, 3, 5, 7, 8, 11}}, {"melodic", {0, 2, 3, 5, 7, 9, 11}},
      {"pentamaj", {0, 2, 4, 7, 9}},        {"pentamin", {0, 3, 5, 7, 10}},
      {"blues", {0, 3, 5, 6, 7, 10}},       {"wholeton", {0, 2, 4, 6, 8, 10}},
      {"chromat", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"dorian", {0, 2, 3, 5, 7, 9, 10}},   {"phrygian", {0, 1, 3, 5, 7, 8, 10}},
      {"lydian", {0, 2, 4, 6, 7, 9, 11}},   {"mixolyd", {0, 2, 4, 5, 7, 9, 10}},
      {"locrian", {0, 1, 3, 5, 6, 8, 10}},  {"dimin", {0, 2, 3, 5, 6, 8, 9, 11}},
  };
  const QDir built(kData + "/scales");
  const QStringList names = built.entryList({"*.SCA"}, QDir::Files);
  EXPECT_EQ(names.size(), qsizetype(std::size(cases)));
  ASSERT_TRUE(QDir().mkpath(kCommonScalesFolder));
  for (const QString& name : names)
    ASSERT_TRUE(QFile::copy(built.filePath(name), QString(kCommonScalesFolder) + "/" + name));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LE(std::strlen(c.name), 8u);
    EXPECT_EQ(testing::readFileBytes(std::string(kCommonScalesFolder) + "/" + scaleFileName(c.name)).size(), 128u);
    testing::RecordingShell shell;
    NotesFilter loaded;
    loadScale(loaded, c.name, shell);
    EXPECT_TRUE(shell.messages.empty());
    NotesFilter expected;
    for (int note = 0; note < kNotesFilterSize; ++note)
      expected.allowed[note] = std::find(c.steps.begin(), c.steps.end(), note % 12) != c.steps.end();
    EXPECT_EQ(loaded, expected);
  }
}

// The first start from the menu opens on the demo: the fresh configuration
// names CPPP1.SON and it is there.
TEST_F(WorkingFolder, TheFirstStartFromTheMenuLoadsTheDemo) {
  ASSERT_TRUE(QDir().mkpath(home));
  ASSERT_EQ(enterDesktopFolder(home, kData), "");
  testing::RecordingShell shell;
  SonavineApp app{shell, testing::libraryButtons()};
  app.start();
  for (const auto& m : shell.messages) EXPECT_NE(m.text, "Bad file") << m.caption;
  EXPECT_STREQ(app.model().compositionPath, "CPPP1.SON");
  EXPECT_NE(app.model().slots[0].loop, nullptr);
  EXPECT_TRUE(QFile::exists(folder + "/Sonavine.CFA"));
}

// The real program with a home of the test's own: from the menu it writes
// nothing outside ~/Sonavine but Qt's own settings; from a terminal it
// works where it was started and makes no ~/Sonavine.
TEST_F(WorkingFolder, TheProgramWritesOnlyInItsWorkingFolder) {
  // Without the MIDI devices the program starts by saying it has no internal
  // synthesiser, and waits for the answer.
  if (!SONAVINE_TEST_WITH_DEVICES) GTEST_SKIP() << "this build starts with a message about the synthesiser";
  const QString runtime = start + "/runtime";
  const QString terminal = start + "/terminal";
  for (const QString& d : {home, terminal}) ASSERT_TRUE(QDir().mkpath(d));
  QProcessEnvironment env = testing::programEnvironment(runtime);
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("XDG_CACHE_HOME", home + "/.cache");
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  env.insert("LSAN_OPTIONS", "suppressions=" SONAVINE_SOURCE_DIR "/tests/support/fontconfig_leaks.supp");

  struct Case {
    QString cwd;
    QStringList args;
    QString configuration;  // where the program's Sonavine.CFA appears
  };
  const Case cases[] = {{home, {"--desktop"}, folder + "/Sonavine.CFA"}, {terminal, {}, terminal + "/Sonavine.CFA"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(" ").toStdString());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(c.cwd);
    program.start(SONAVINE_BINARY_DIR "/bin/quivelda", c.args);
    ASSERT_TRUE(program.waitForStarted());
    for (int i = 0; i < 6000 && !QFile::exists(c.configuration); ++i) QThread::msleep(5);
    ASSERT_TRUE(QFile::exists(c.configuration));
    kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  }
  for (const QString& f : filesBelow(home))
    EXPECT_TRUE(f.startsWith("Sonavine/") || f.startsWith(".config/")) << f.toStdString();
  EXPECT_TRUE(filesBelow(home).contains("Sonavine/CPPP1.SON"));
  EXPECT_EQ(filesBelow(terminal), QStringList{"Sonavine.CFA"});
}

}  // namespace
}  // namespace sonavine
