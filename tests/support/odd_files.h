#pragma once
// Things that stand where the program expects one of its files but are no
// regular file: a FIFO (whose open or first read would wait for a writer)
// and a directory.

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace sonavine::testing {

enum class OddFile { Fifo, Directory };

inline const char* describe(OddFile kind) { return kind == OddFile::Fifo ? "a FIFO" : "a directory"; }

// False when it could not be made.
inline bool makeOddFile(OddFile kind, const std::string& path) {
  if (kind == OddFile::Fifo) return ::mkfifo(path.c_str(), 0644) == 0;
  return std::filesystem::create_directory(path);
}

inline constexpr OddFile kOddFiles[] = {OddFile::Fifo, OddFile::Directory};

}  // namespace sonavine::testing
