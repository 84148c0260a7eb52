#pragma once
// Runs a program of the build as a child process in the current directory
// and collects its exit code, standard output and standard error.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/file_bytes.h"

namespace sonavine::testing {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// args are passed through the shell as written; tests keep them plain.
// before goes ahead of the program in the same shell line ("ulimit -f 1;",
// "timeout 60").
inline RunResult runProgram(const std::string& program, const std::string& args, const std::string& before = "") {
  const std::string command =
      before + " " + std::string(SONAVINE_BINARY_DIR) + "/bin/" + program + " " + args + " >run.out 2>run.err";
  const int status = std::system(command.c_str());
  RunResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFileText("run.out");
  r.err = readFileText("run.err");
  std::remove("run.out");
  std::remove("run.err");
  return r;
}

}  // namespace sonavine::testing
