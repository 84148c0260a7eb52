#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>

#include "app/program_entry.h"
#include "tests/support/program_environment.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

std::string scratch(const char* name) { return (QDir::currentPath() + "/" + name).toStdString(); }

TEST(ProgramEntry, SecondInstanceLeavesWithoutAWord) {
  const std::string lockPath = scratch("held.lock");
  QLockFile running(QString::fromStdString(lockPath));
  ASSERT_TRUE(running.tryLock(0));
  sonavine::testing::RecordingShell shell;
  EXPECT_EQ(programEntry(shell, {lockPath, scratch("no-such-library.so")}), 255);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_TRUE(running.isLocked());
}

TEST(ProgramEntry, MissingControlLibrary) {
  sonavine::testing::RecordingShell shell;
  EXPECT_EQ(programEntry(shell, {scratch("free.lock"), scratch("no-such-library.so")}), 255);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "Impossible to find AvineDll.dll");
  EXPECT_EQ(shell.messages[0].caption, "");
  EXPECT_EQ(shell.messages[0].owner, MessageOwner::None);
  EXPECT_EQ(shell.messages[0].icon, MessageIcon::None);
  // The lock goes with the refused start.
  QLockFile again(QString::fromStdString(scratch("free.lock")));
  EXPECT_TRUE(again.tryLock(0));
}

// The real program, twice: the second start ends with 255 while the first
// keeps running.
TEST(ProgramBinary, SecondInstanceExitsWith255) {
  const QString runtime = QDir::currentPath() + "/runtime";
  const QProcessEnvironment env = testing::programEnvironment(runtime);
  const QString program = SONAVINE_BINARY_DIR "/bin/quivelda";

  QProcess first;
  first.setProcessEnvironment(env);
  first.start(program, {});
  ASSERT_TRUE(first.waitForStarted());
  for (int i = 0; i < 2000 && !QFile::exists(runtime + "/sonavine.lock"); ++i) QThread::msleep(5);
  ASSERT_TRUE(QFile::exists(runtime + "/sonavine.lock"));

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(program, {});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 255);
  EXPECT_EQ(first.state(), QProcess::Running);

  first.kill();
  first.waitForFinished();
}

// TERM and HUP end the real program at once, without the question Quit
// asks, and it lets its lock go.
TEST(ProgramBinary, TermAndHupEndItWithoutAQuestion) {
  // Without the MIDI devices the program starts by saying it has no internal
  // synthesiser, and waits for the answer.
  if (!SONAVINE_TEST_WITH_DEVICES) GTEST_SKIP() << "this build starts with a message about the synthesiser";
  const QString runtime = QDir::currentPath() + "/runtime";
  const QProcessEnvironment env = testing::programEnvironment(runtime);
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const QString work = QDir::currentPath() + "/run" + QString::number(signal);
    QDir().mkpath(work);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work);
    program.start(SONAVINE_BINARY_DIR "/bin/quivelda", {});
    ASSERT_TRUE(program.waitForStarted());
    // Its start-up writes the configuration, after the handlers are in place.
    for (int i = 0; i < 6000 && !QFile::exists(work + "/Sonavine.CFA"); ++i) QThread::msleep(5);
    ASSERT_TRUE(QFile::exists(work + "/Sonavine.CFA"));
    QLockFile lock(runtime + "/sonavine.lock");
    ASSERT_FALSE(lock.tryLock(0));  // the program holds it
    kill(pid_t(program.processId()), signal);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(lock.tryLock(0));
    lock.unlock();
  }
}

}  // namespace
}  // namespace sonavine
