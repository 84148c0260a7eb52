// The words quivelda takes: help and version answer without touching
// anything, an unknown word ends the start with 2, and the manual page lists
// what the program takes.

#include "app/program_options.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/program_environment.h"

namespace sonavine {
namespace {

// Each case goes straight to the parser in this process, and all three results are compared, so a
// row also pins what must stay unset. For "--desktop SONG.SON -x" the request is Unknown, desktop
// is still true, and the word reported is "SONG.SON", the first one not recognised, not "-x".
TEST(ProgramOptions, ReadFromTheWordsLeftByQt) {
  struct Case {
    std::vector<const char*> words;
    ProgramRequest request;
    bool desktop;
    // Empty unless the request is Unknown: "--bogus --version" expects "", because the version
    // request drops the complaint.
    const char* unknown;
  };
  const Case cases[] = {
      {{"quivelda"}, ProgramRequest::Run, false, ""},
      {{"quivelda", "--desktop"}, ProgramRequest::Run, true, ""},
      {{"quivelda", "--desktop", "--desktop"}, ProgramRequest::Run, true, ""},
      {{"quivelda", "--help"}, ProgramRequest::Help, false, ""},
      {{"quivelda", "-h"}, ProgramRequest::Help, false, ""},
      {{"quivelda", "--version"}, ProgramRequest::Version, false, ""},
      // Before QApplication the window system's options are still there:
      // help and version win wherever they stand.
      {{"quivelda", "-style", "fusion", "--help"}, ProgramRequest::Help, false, ""},
      {{"quivelda", "--bogus", "--version"}, ProgramRequest::Version, false, ""},
      {{"quivelda", "--version", "--help"}, ProgramRequest::Help, false, ""},
      {{"quivelda", "--desktop=1"}, ProgramRequest::Unknown, false, "--desktop=1"},
      {{"quivelda", "desktop"}, ProgramRequest::Unknown, false, "desktop"},
      {{"quivelda", "--desktop", "SONG.SON", "-x"}, ProgramRequest::Unknown, true, "SONG.SON"},
      {{"quivelda", "-"}, ProgramRequest::Unknown, false, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    // The vector has no null pointer after its last word, unlike main's argv, so the count alone
    // bounds the reading.
    const ProgramOptions o = readProgramOptions(int(c.words.size()), c.words.data());
    EXPECT_EQ(o.request, c.request);
    EXPECT_EQ(o.desktop, c.desktop);
    EXPECT_EQ(o.unknown, c.unknown);
  }
}

// The OPTIONS of quivelda(1) are the program's, no more and no fewer, and
// the help names each.
TEST(ProgramOptions, TheManualPageAndTheHelpListEveryOption) {
  QFile page(SONAVINE_SOURCE_DIR "/packaging/quivelda.1.in");
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(page.readAll());
  const qsizetype from = text.indexOf(".SH OPTIONS");
  ASSERT_GE(from, 0);
  // Cut at the next section heading, so that an option mentioned elsewhere in the page does not
  // count as listed.
  const QString section = text.mid(from, text.indexOf("\n.SH ", from + 1) - from);
  std::set<std::string> listed;
  // Takes lines that open with .B or .BR and a roff-escaped double dash: ".B \-\-desktop" captures
  // "desktop", stored as "--desktop". Without MultilineOption the ^ would match only at the start
  // of the section.
  for (const QRegularExpressionMatch& m : QRegularExpression(R"(^\.BR? \\-\\-([a-z]+))",
                                                             QRegularExpression::MultilineOption)
                                              .globalMatch(section))
    listed.insert("--" + m.captured(1).toStdString());
  std::set<std::string> options;
  for (const ProgramOption& o : programOptions()) {
    options.insert(o.word);
    EXPECT_NE(programHelp().find(o.word), std::string::npos) << o.word;
  }
  // Comparing whole sets catches a difference either way: an option the page leaves out, or one it
  // lists that the program does not take.
  EXPECT_EQ(listed, options);
}

class ProgramBinaryOptions : public ::testing::Test {
 protected:
  // Members initialise in the order they are declared, so top must stay ahead of the folders built
  // from it, and runtime ahead of env.
  const QString top = QDir::currentPath();
  const QString work = top + "/work";
  const QString home = top + "/home";
  const QString runtime = top + "/runtime";
  QProcessEnvironment env = testing::programEnvironment(runtime);

  void SetUp() override {
    for (const QString& d : {work, home}) ASSERT_TRUE(QDir().mkpath(d));
    // Home and the XDG folders all lie under one scratch folder, so whatever the program writes
    // there shows up in the checks on home.
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    // Read only by builds with the leak sanitizer, whose report would otherwise add to stderr and
    // change the exit code, both of which the tests compare.
    env.insert("LSAN_OPTIONS", "suppressions=" SONAVINE_SOURCE_DIR "/tests/support/fontconfig_leaks.supp");
  }

  struct Run {
    // Stays -1 when the program did not start, ran past 30 seconds or crashed; no normal exit
    // gives that value, so the caller's check fails.
    int exitCode = -1;
    std::string out, err;
  };

  Run run(const QStringList& words) {
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work);
    program.start(SONAVINE_BINARY_DIR "/bin/quivelda", words);
    if (!program.waitForStarted() || !program.waitForFinished(30000)) {
      program.kill();
      program.waitForFinished();
      return {};
    }
    if (program.exitStatus() != QProcess::NormalExit) return {};
    return {program.exitCode(), program.readAllStandardOutput().toStdString(),
            program.readAllStandardError().toStdString()};
  }

  static bool empty(const QString& folder) {
    // Hidden entries count, or a new .config or .cache would pass unnoticed; the dot entries must
    // not, or no folder would ever be empty.
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  }
};

// With no display at all: the answer comes before the window system is asked.
TEST_F(ProgramBinaryOptions, HelpAndVersionPrintAndTouchNothing) {
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  // The xcb platform cannot start without a display, so creating the application before answering
  // would abort the program instead of giving 0.
  env.insert("QT_QPA_PLATFORM", "xcb");
  const struct {
    QStringList words;
    std::string starts;
  } cases[] = {
      {{"--help"}, "quivelda: Sonavine"},
      {{"-h"}, "quivelda: Sonavine"},
      {{"--desktop", "--help"}, "quivelda: Sonavine"},  // and no ~/Sonavine either
      {{"--version"}, "quivelda 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.join(' ').toStdString());
    const Run r = run(c.words);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with(c.starts)) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(empty(work));
    EXPECT_TRUE(empty(home));
    EXPECT_TRUE(empty(runtime));  // no lock was taken
  }
  EXPECT_NE(run({"--help"}).out.find("--desktop"), std::string::npos);
  // The loop checks only how the output starts; here all of it must match, line ending included.
  EXPECT_EQ(run({"--version"}).out, programVersion());
}

TEST_F(ProgramBinaryOptions, AnUnknownWordSaysSoAndEndsWith2) {
  for (const QString& word : {QString("--bogus"), QString("--desktop=1"), QString("SONG.SON")}) {
    SCOPED_TRACE(word.toStdString());
    // With --desktop first, a program that acted on words as it read them would already have made
    // ~/Sonavine.
    const Run r = run({"--desktop", word});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("quivelda: unknown option \"" + word.toStdString() + "\"\nusage: quivelda"))
        << r.err;
    EXPECT_TRUE(empty(work));
    EXPECT_FALSE(QDir(home + "/Sonavine").exists());
    EXPECT_TRUE(empty(runtime));
  }
  // The window system's own options are Qt's, not unknown.
  const Run r = run({"-platform", "offscreen", "--bogus"});
  EXPECT_EQ(r.exitCode, 2);
  // The first unknown word is the one named, so "-platform" would appear here had Qt not removed
  // its own words first.
  EXPECT_TRUE(r.err.starts_with("quivelda: unknown option \"--bogus\"")) << r.err;
}

}  // namespace
}  // namespace sonavine
