#include "engine/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace sonavine {
namespace {

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A rename is only lasting once the directory that holds it is on the disk.
// Some filesystems cannot flush a directory (EINVAL): nothing more to do there.
bool flushDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return flushed;
}

// All the bytes, at the end of the file (at < 0) or from offset at on.
bool writeAll(int fd, const void* data, size_t count, off_t at) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (count > 0) {
    const ssize_t n = at < 0 ? ::write(fd, p, count) : ::pwrite(fd, p, count, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= size_t(n);
    if (at >= 0) at += n;
  }
  return true;
}

}  // namespace

SafeFile::~SafeFile() { discard(); }

bool SafeFile::create(const std::string& path) {
  discard();
  failed_ = false;
  written_ = 0;
  // A device or a FIFO would be replaced by a plain file, a directory cannot
  // be: neither is a save. A link is replaced itself; what it points at stays.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;

  const std::string stem = directoryOf(path) + "/." + baseOf(path) + ".";
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x.tmp", static_cast<unsigned>(entropy()));
    const std::string candidate = stem + suffix;
    // 0666: the user's umask decides, as for any new file of theirs.
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      target_ = path;
      temporary_ = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool SafeFile::write(const void* data, size_t count) {
  if (fd_ < 0 || failed_ || !writeAll(fd_, data, count, -1)) {
    failed_ = true;
    return false;
  }
  written_ += count;
  return true;
}

bool SafeFile::rewrite(uint64_t offset, const void* data, size_t count) {
  if (fd_ < 0 || failed_ || offset > written_ || count > written_ - offset ||
      !writeAll(fd_, data, count, off_t(offset)))
    failed_ = true;
  return !failed_;
}

bool SafeFile::commit() {
  if (fd_ < 0 || failed_ || ::fsync(fd_) != 0) {
    discard();
    return false;
  }
  struct stat st {};
  if (::lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd_, st.st_mode & 07777) != 0) {
    discard();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    discard();
    return false;
  }
  temporary_.clear();
  return flushDirectory(directoryOf(target_));
}

void SafeFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

SaveResult saveFileSafely(const std::string& path, std::span<const uint8_t> bytes) {
  SafeFile file;
  if (!file.create(path)) return SaveResult::NotCreated;
  if (!file.write(bytes.data(), bytes.size()) || !file.commit()) return SaveResult::NotWritten;
  return SaveResult::Saved;
}

}  // namespace sonavine
