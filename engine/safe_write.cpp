#include "engine/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>

namespace sonavine {
namespace {

// How much is written before it is handed to the disk ahead of the commit.
constexpr uint64_t kWriteBehind = uint64_t{4} << 20;

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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

constexpr const char* kTemporaryStart = ".sonavine-";
constexpr const char* kTemporaryEnd = ".tmp";
constexpr size_t kTemporaryDigits = 16;
constexpr size_t kTemporaryLength = 10 + kTemporaryDigits + 4;

bool temporaryName(const char* name) {
  const std::string_view n(name);
  if (n.size() != kTemporaryLength || !n.starts_with(kTemporaryStart) || !n.ends_with(kTemporaryEnd)) return false;
  const std::string_view digits = n.substr(std::string_view(kTemporaryStart).size(), kTemporaryDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A temporary that no save holds locked was left by a program that ended
// mid-save: it goes. One being written is locked and stays.
void removeLeftTemporaries(const std::string& directory) {
  DIR* folder = ::opendir(directory.c_str());
  if (!folder) return;
  const int dirFd = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    if (!temporaryName(entry->d_name)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(folder);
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
  started_ = 0;
  // A device or a FIFO would be replaced by a plain file, a directory cannot
  // be: neither is a save. A link is replaced itself; what it points at stays.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
  if (writeProtected(path)) return false;

  const std::string directory = directoryOf(path);
  removeLeftTemporaries(directory);
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[kTemporaryLength + 1];
    std::snprintf(name, sizeof name, "%s%08x%08x%s", kTemporaryStart, static_cast<unsigned>(entropy()),
                  static_cast<unsigned>(entropy()), kTemporaryEnd);
    const std::string candidate = directory + "/" + name;
    // 0666: the user's umask decides, as for any new file of theirs.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno != EEXIST) return false;
      continue;
    }
    // Locked at once and then still there: no other save took it for one
    // left behind. Where the folder cannot lock, no save removes it either.
    struct stat made {};
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (!locked || ::fstat(fd, &made) != 0 || made.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    target_ = path;
    temporary_ = candidate;
    return true;
  }
  return false;
}

bool SafeFile::write(const void* data, size_t count) {
  if (fd_ < 0 || failed_ || !writeAll(fd_, data, count, -1)) {
    failed_ = true;
    return false;
  }
  written_ += count;
  // A large file goes to the disk while the rest is written, so the commit's
  // flush waits only for the tail. Only a hint: errors are the flush's.
  if (written_ - started_ >= kWriteBehind) {
    ::sync_file_range(fd_, off_t(started_), off_t(written_ - started_), SYNC_FILE_RANGE_WRITE);
    started_ = written_;
  }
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
  // Renamed while still locked: no other save takes it for one left behind.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    discard();
    return false;
  }
  temporary_.clear();
  ::close(fd_);  // the bytes are on the disk since the fsync
  fd_ = -1;
  return flushDirectory(directoryOf(target_));
}

void SafeFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool writeProtected(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

void letOversizedWritesFail() { ::signal(SIGXFSZ, SIG_IGN); }

SaveResult saveFileSafely(const std::string& path, std::span<const uint8_t> bytes) {
  SafeFile file;
  if (!file.create(path)) return SaveResult::NotCreated;
  if (!file.write(bytes.data(), bytes.size()) || !file.commit()) return SaveResult::NotWritten;
  return SaveResult::Saved;
}

}  // namespace sonavine
