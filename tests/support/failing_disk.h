#pragma once
// A disk that fills up at a chosen byte, for tests of failing saves: the
// process's file size limit makes every write past it fail (EFBIG) as a full
// disk fails it (ENOSPC), without a device of the test's own. And the whole
// content of a directory, to show that a failed save changed no other file.

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace sonavine::testing {

// While it exists, no file of this process grows beyond `bytes`. Owns the
// limit and the disposition of SIGXFSZ, and gives both back when it goes.
class DiskFullAt {
 public:
  explicit DiskFullAt(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousSignal_ = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskFullAt() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousSignal_);
  }
  DiskFullAt(const DiskFullAt&) = delete;
  DiskFullAt& operator=(const DiskFullAt&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previousSignal_ = SIG_DFL;
};

// Every entry below dir (hidden ones too) with its bytes; directories map to
// an empty content.
inline std::map<std::string, std::vector<uint8_t>> directoryContent(const std::string& dir = ".") {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string path = entry.path().string();
    out[path] = entry.is_regular_file() ? readFileBytes(path) : std::vector<uint8_t>{};
  }
  return out;
}

}  // namespace sonavine::testing
