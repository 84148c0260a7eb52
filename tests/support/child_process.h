#pragma once
// Starting and stopping the real programs a test talks to (jackd,
// jack_connect, the programs under test). Each ChildProcess owns one
// process and ends it, by its own pid, when it goes.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_bytes.h"

extern char** environ;

namespace sonavine::testing {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { stop(); }

  // Runs argv with stdout (and stderr) into outputPath, or /dev/null. The
  // child is sent SIGTERM if the test dies first (a crash, a ctest timeout),
  // so a test server never outlives its test and keeps a JACK server slot.
  bool start(const std::vector<std::string>& argv, const std::string& outputPath = "/dev/null") {
    const std::string program = onPath(argv.at(0));
    if (access(program.c_str(), X_OK) != 0) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
      execve(program.c_str(), args.data(), environ);
      _exit(127);
    }
    return pid_ > 0;
  }

  pid_t pid() const { return pid_; }

  // Sends SIGTERM (SIGKILL after ten seconds: a killed jackd leaves its
  // server slot taken) and reaps the child.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // True once the child has ended (it is reaped then).
  bool exited() {
    if (pid_ <= 0) return true;
    if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }

  // Waits for a child that ends by itself; its exit status, or -1. One that
  // has not ended within the limit is killed, so a stuck child fails its
  // test instead of holding it until ctest's timeout.
  int wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
    if (pid_ <= 0) return -1;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() > end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // The file execvp would run (resolved before the fork, where a search may allocate).
  static std::string onPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t from = 0; from <= dirs.size();) {
      size_t to = dirs.find(':', from);
      if (to == std::string::npos) to = dirs.size();
      const std::string candidate = (to > from ? dirs.substr(from, to - from) : ".") + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      from = to + 1;
    }
    return name;
  }

  pid_t pid_ = -1;
};

// Runs a command to its end; its exit status.
inline int runToEnd(const std::vector<std::string>& argv, const std::string& outputPath = "/dev/null") {
  ChildProcess p;
  if (!p.start(argv, outputPath)) return -1;
  return p.wait();
}

inline bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready();
}

}  // namespace sonavine::testing
