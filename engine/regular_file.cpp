#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sonavine {

int openRegularFile(const std::string& path, int flags) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = why;
    return -1;
  }
  // Back to ordinary blocking reads and writes.
  const int current = ::fcntl(fd, F_GETFL);
  if (current != -1) ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
  return fd;
}

bool readableRegularFile(const std::string& path) {
  const int fd = openRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool namesNoRegularFile(const std::string& path) {
  return !readableRegularFile(path) && (errno == EISDIR || errno == EINVAL);
}

}  // namespace sonavine
