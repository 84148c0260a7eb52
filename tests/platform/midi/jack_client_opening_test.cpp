/*
 * Tests the lock files that let one opener at a time use a given JACK client name: how a name
 * becomes a path, who gets the lock and what frees it. The fixture cases point XDG_RUNTIME_DIR at
 * the working directory and compete for locks there, within one process or against a forked child.
 * The last test runs child processes against several dummy servers at once and judges them by
 * their exit status.
 */
#include "platform/midi/jack_client_opening.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/jack_dummy_server.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::JackDummyServer;

// Each case runs in a scratch directory of its own: the locks go there.
class JackClientLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
  }
  // current_path() is absolute, as it must be here: a relative runtime directory would send the
  // locks to /tmp.
  const std::string dir_ = std::filesystem::current_path().string();
  std::string saved_;
};

TEST_F(JackClientLockTest, EachNameHasALockFileOfItsOwnInTheRuntimeDirectory) {
  const std::string uid = std::to_string(getuid());
  struct Case {
    const char* name;
    std::string file;
  };
  // The percent sign is escaped too, which keeps names distinct: "a b" becomes a%20b, while a name
  // that already reads "a%20b" becomes a%2520b.
  const std::vector<Case> cases = {
      {"Sonavine", "sonavine-jack-" + uid + "-Sonavine.lock"},
      {"sonavine_probe", "sonavine-jack-" + uid + "-sonavine_probe.lock"},
      {"roll-watcher", "sonavine-jack-" + uid + "-roll-watcher.lock"},
      // Nothing of a name leaves the directory or names another's file.
      {"../a/b", "sonavine-jack-" + uid + "-%2E%2E%2Fa%2Fb.lock"},
      {"a b", "sonavine-jack-" + uid + "-a%20b.lock"},
      {"a%20b", "sonavine-jack-" + uid + "-a%2520b.lock"},
  };
  for (const Case& c : cases) EXPECT_EQ(jackClientLockPath(c.name), dir_ + "/" + c.file) << c.name;
}

TEST_F(JackClientLockTest, WithoutAnAbsoluteRuntimeDirectoryTheLocksGoToTmp) {
  for (const char* runtime : {"", "relative/dir", "/no/such/directory"}) {
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    EXPECT_EQ(jackClientLockPath("x").rfind("/tmp/sonavine-jack-", 0), 0u) << runtime;
  }
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(jackClientLockPath("x").rfind("/tmp/sonavine-jack-", 0), 0u);
}

TEST_F(JackClientLockTest, OneHolderAtATimePerName) {
  // Held through a pointer so that reset() can release it mid-test; the temporaries below let go
  // at the end of their own statement.
  auto first = std::make_unique<JackClientOpenLock>("Sonavine", 2s);
  ASSERT_TRUE(first->held());
  EXPECT_TRUE(JackClientOpenLock("sonavine_probe", 2s).held()) << "another name waits for nobody";
  EXPECT_FALSE(JackClientOpenLock("Sonavine", 50ms).held()) << "the wait is given up";
  first.reset();
  EXPECT_TRUE(JackClientOpenLock("Sonavine", 2s).held());
}

TEST_F(JackClientLockTest, AHolderInAnotherProcessKeepsTheLock) {
  // Another copy of the program, in the middle of its open.
  const std::string path = jackClientLockPath("Sonavine");
  // The child writes a byte once it has the lock. Without that signal the 50 ms attempt could run
  // before the child had locked anything.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    const char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  ASSERT_GT(holder, 0);
  // With the parent's write end closed, a child that exits early makes the read return 0 instead
  // of blocking forever.
  close(ready[1]);
  char byte = 0;
  const bool locked = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  const bool heldMeanwhile = JackClientOpenLock("Sonavine", 50ms).held();
  // The child is killed and reaped before any assertion, since a failing ASSERT returns and would
  // leave it paused with the lock.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ASSERT_TRUE(locked);
  EXPECT_FALSE(heldMeanwhile);
  EXPECT_TRUE(JackClientOpenLock("Sonavine", 2s).held()) << "the holder's end frees the lock";
}

TEST_F(JackClientLockTest, APlantedSymbolicLinkIsNotFollowed) {
  const std::string target = dir_ + "/planted-target";
  // The link dangles, so an open with O_CREAT that followed it would create the target, which the
  // last check would notice.
  ASSERT_EQ(symlink(target.c_str(), jackClientLockPath("Sonavine").c_str()), 0);
  EXPECT_FALSE(JackClientOpenLock("Sonavine", 50ms).held());
  EXPECT_FALSE(std::filesystem::exists(target)) << "the lock created the link's target";
}

// The program names every client "Sonavine", on whichever server it runs:
// copies of it opening clients at once, each on a server of its own, all get
// their clients. The name is the test's own, so that programs outside the
// test that open without the lock cannot take the openers' sockets.
TEST(JackClientOpening, ClientsOfOneNameOpenAtOnceOnServersOfTheirOwn) {
  constexpr int kServers = 3;
  constexpr int kRounds = 40;
  const std::string name = "opening-" + std::to_string(getpid());
  std::vector<std::unique_ptr<JackDummyServer>> servers;
  for (int i = 0; i < kServers; ++i) {
    servers.push_back(std::make_unique<JackDummyServer>("opening" + std::to_string(i)));
    ASSERT_TRUE(servers.back()->running());
  }
  std::vector<std::unique_ptr<ChildProcess>> openers;
  for (int i = 0; i < kServers; ++i) {
    // A child takes its environment when it starts, so the variable is set anew before each one.
    setenv("JACK_DEFAULT_SERVER", servers[i]->name().c_str(), 1);
    openers.push_back(std::make_unique<ChildProcess>());
    ASSERT_TRUE(openers.back()->start({JACK_OPEN_ROUNDS, "locked", name, std::to_string(kRounds)},
                                      "opener" + std::to_string(i) + ".log"));
  }
  // Waiting only after all have started lets their rounds overlap. Status 0 means that none of the
  // 40 rounds failed to open or activate.
  for (int i = 0; i < kServers; ++i)
    EXPECT_EQ(openers[i]->wait(std::chrono::seconds(120)), 0) << "see opener" << i << ".log";
}

}  // namespace
}  // namespace sonavine
