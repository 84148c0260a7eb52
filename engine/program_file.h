#pragma once
// A file of the program, open from open() until close() or its end. Each
// file operation owns one for as long as it runs (at most one is open at a
// time), and closes it before it reports a failure.

#include <cstdio>
#include <string>

namespace sonavine {

class ProgramFile {
 public:
  enum class Mode { Read, ReadWrite, Create };

  ProgramFile() = default;
  ProgramFile(const ProgramFile&) = delete;
  ProgramFile& operator=(const ProgramFile&) = delete;
  ~ProgramFile() { close(); }

  // Opens path (closing any file open before); false when it cannot, with
  // errno saying why (ENOENT: there is no such file). Never waits: Read and
  // ReadWrite take only a regular file (EISDIR for a directory, EINVAL for
  // a FIFO, a device or a socket).
  bool open(const std::string& path, Mode mode);
  bool isOpen() const { return handle_ != nullptr; }
  // Reads up to count bytes; returns how many arrived.
  size_t read(void* buffer, size_t count);
  // Writes count bytes; returns how many were written.
  size_t write(const void* data, size_t count);
  // Moves to offset; returns the position reached, or -1.
  long seek(long offset);
  // Flushes to the device; false on failure.
  bool flush();
  void close();

 private:
  std::FILE* handle_ = nullptr;
};

}  // namespace sonavine
