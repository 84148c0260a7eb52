#pragma once
// Each fuzz process works in a scratch directory of its own, on a RAM disk
// when there is one, because every iteration writes and syncs files. Paths
// are absolute: libFuzzer resolves its own relative paths (corpus,
// artifacts) against the current directory, which must stay as it was.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace sonavine::fuzzing {

namespace detail {
inline std::string makeScratchDirectory() {
  // Only characters the composition file-name rule admits.
  std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  pattern += "/sonavine_fuzz_XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("scratch directory");
    std::abort();
  }
  return pattern;
}
}  // namespace detail

// Created on first use; removed when the process exits normally (the
// handler is registered after the path exists, so it runs before the path
// is destroyed).
inline const std::string& scratchDirectory() {
  static const std::string path = detail::makeScratchDirectory();
  static const bool removedAtExit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDirectory(), ignored);
  }) == 0;
  (void)removedAtExit;
  return path;
}

inline std::string scratchPath(const char* name) { return scratchDirectory() + "/" + name; }

inline void writeInput(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

}  // namespace sonavine::fuzzing
