#pragma once
// Each fuzz process works in a scratch directory of its own, on a RAM disk
// when there is one, because every iteration writes and syncs files.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace sonavine::fuzzing {

inline void enterScratchDirectory() {
  std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  pattern += "/sonavine-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
    std::perror("scratch directory");
    std::abort();
  }
  // libFuzzer ends a bounded run through exit(); the process is still inside
  // its scratch directory then.
  std::atexit([] {
    std::error_code ignored;
    const std::filesystem::path here = std::filesystem::current_path(ignored);
    if (here.filename().string().rfind("sonavine-fuzz-", 0) != 0) return;
    std::filesystem::current_path(here.parent_path(), ignored);
    std::filesystem::remove_all(here, ignored);
  });
}

inline void writeInput(const char* path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

}  // namespace sonavine::fuzzing
