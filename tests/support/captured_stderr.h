#pragma once
// Everything written to fd 2 (ours and the libraries') while it lives, caught
// in a file of the current directory; release() restores fd 2 and returns it.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/file_bytes.h"

namespace sonavine::testing {

class CapturedStderr {
 public:
  CapturedStderr() : saved_(dup(2)) {
    std::fflush(stderr);
    FILE* f = std::fopen("stderr.txt", "w");
    dup2(fileno(f), 2);
    std::fclose(f);
  }
  std::string release() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    return readFileText("stderr.txt");
  }

 private:
  int saved_;
};

}  // namespace sonavine::testing
