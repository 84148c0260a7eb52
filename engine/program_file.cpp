#include "engine/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sonavine {

bool ProgramFile::open(const std::string& path, Mode mode) {
  close();
  const int access = mode == Mode::Read ? O_RDONLY : mode == Mode::ReadWrite ? O_RDWR : O_RDWR | O_CREAT | O_TRUNC;
  // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
  const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // A file the program reads is a regular file: a FIFO would block the first
  // read, a directory or a device reads as nonsense. What Create makes is
  // checked by whoever writes it.
  struct stat st {};
  if (mode != Mode::Create && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = why;
    return false;
  }
  // Back to ordinary blocking reads and writes for the buffered stream.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  handle_ = ::fdopen(fd, mode == Mode::Read ? "rb" : "r+b");
  if (!handle_) ::close(fd);
  return handle_ != nullptr;
}

size_t ProgramFile::read(void* buffer, size_t count) {
  return handle_ ? std::fread(buffer, 1, count, handle_) : 0;
}

size_t ProgramFile::write(const void* data, size_t count) {
  return handle_ ? std::fwrite(data, 1, count, handle_) : 0;
}

long ProgramFile::seek(long offset) {
  if (!handle_ || std::fseek(handle_, offset, SEEK_SET) != 0) return -1;
  return std::ftell(handle_);
}

bool ProgramFile::flush() {
  return handle_ && std::fflush(handle_) == 0 && ::fsync(::fileno(handle_)) == 0;
}

void ProgramFile::close() {
  if (handle_) std::fclose(handle_);
  handle_ = nullptr;
}

}  // namespace sonavine
