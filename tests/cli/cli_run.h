#pragma once
// Runs a program of the build as a child process in the current directory
// and collects its exit code, standard output and standard error.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace sonavine::testing {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// args are passed through the shell as written; tests keep them plain.
inline RunResult runProgram(const std::string& program, const std::string& args) {
  const std::string command =
      std::string(SONAVINE_BINARY_DIR) + "/bin/" + program + " " + args + " >run.out 2>run.err";
  const int status = std::system(command.c_str());
  RunResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readText("run.out");
  r.err = readText("run.err");
  std::remove("run.out");
  std::remove("run.err");
  return r;
}

}  // namespace sonavine::testing
