/*
 * Holds one stdio stream over a descriptor opened first with ::open or openRegularFile, so the
 * flags and the file check are settled before stdio takes part. Without a stream, reads and writes
 * count 0, seek gives -1 and flush gives false.
 */
#include "engine/program_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "engine/regular_file.h"

namespace sonavine {

bool ProgramFile::open(const std::string& path, Mode mode) {
  close();
  // A file the program reads is a regular file; what Create makes is
  // checked by whoever writes it.
  const int fd = mode == Mode::Create ? ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                                      : openRegularFile(path, mode == Mode::Read ? O_RDONLY : O_RDWR);
  if (fd < 0) return false;
  handle_ = ::fdopen(fd, mode == Mode::Read ? "rb" : "r+b");
  // Only a successful fdopen takes over the descriptor; after a failure it must be closed here.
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
  // fsync sees only what fflush has already handed to the kernel.
  return handle_ && std::fflush(handle_) == 0 && ::fsync(::fileno(handle_)) == 0;
}

void ProgramFile::close() {
  if (handle_) std::fclose(handle_);
  handle_ = nullptr;
}

}  // namespace sonavine
