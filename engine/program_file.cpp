#include "engine/program_file.h"

#include <unistd.h>

namespace sonavine {

bool ProgramFile::open(const std::string& path, Mode mode) {
  close();
  const char* how = mode == Mode::Read ? "rb" : mode == Mode::ReadWrite ? "r+b" : "w+b";
  handle_ = std::fopen(path.c_str(), how);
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
