#pragma once
// Runs a program with its standard error on a pseudo-terminal, as when a
// person starts it in a terminal window, and its standard output in a file:
// what a program shows only to a terminal can be read back. Blocks until the
// program ends.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace sonavine::testing {

struct TerminalRun {
  int exitCode = -1;
  std::string terminal;  // everything written to standard error, as the terminal got it
};

inline TerminalRun runWithTerminalStderr(const std::vector<std::string>& argv, const std::string& stdoutPath) {
  TerminalRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  const std::string slaveName = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (slave < 0 || out < 0) _exit(127);
    dup2(out, 1);
    dup2(slave, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // Read until the program has ended and the terminal holds nothing more
  // (the master reads EIO once no one has the slave open).
  char buffer[4096];
  int status = 0;
  bool ended = false;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    const int ready = poll(&p, 1, ended ? 0 : 100);
    if (ready > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        run.terminal.append(buffer, size_t(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (ended) break;
    } else if (ended) {
      break;
    }
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
  }
  if (!ended) waitpid(pid, &status, 0);
  close(master);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace sonavine::testing
