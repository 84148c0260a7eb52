#pragma once
// Saving a whole file so that a failure at any byte leaves the previous file
// as it was: the bytes go to a fresh temporary beside the target, which is
// renamed over the target only once it is on the disk. Every file the
// program saves goes through here. Each SafeFile owns its temporary until
// commit; one that is not committed removes it when it goes. A temporary is
// named ".sonavine-" and 16 hexadecimal digits ".tmp", whatever the target,
// and locked while it is written: one left by a program killed mid-save is
// removed by the next save in its folder.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace sonavine {

enum class SaveResult {
  Saved,
  // The temporary could not be made, or the target is no regular file or
  // is write-protected.
  NotCreated,
  // A write, the flush to the disk or the rename failed; the target is as it was.
  NotWritten,
};

class SafeFile {
 public:
  SafeFile() = default;
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;
  ~SafeFile();

  // Creates the temporary in path's directory (exclusively, never through a
  // link), after removing the temporaries left there. False when it cannot,
  // when path names something other than a regular file or a link, or when
  // it is write-protected.
  bool create(const std::string& path);
  // Appends the bytes; false once any write has failed.
  bool write(const void* data, size_t count);
  // Overwrites bytes already written, from offset on (a header whose sizes
  // are known only at the end); appending goes on where it was. False once
  // any write has failed, and for a range past what was written.
  bool rewrite(uint64_t offset, const void* data, size_t count);
  // Flushes the temporary to the disk, gives it the target's permission bits,
  // renames it over the target and flushes the directory. Without a created
  // temporary or after a failed write, removes the temporary and fails.
  bool commit();

 private:
  void discard();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  uint64_t written_ = 0;
  uint64_t started_ = 0;  // written_ up to here is on its way to the disk
  bool failed_ = false;
};

// The whole file in one call.
SaveResult saveFileSafely(const std::string& path, std::span<const uint8_t> bytes);

// Whether path is a file its user made read-only: one without any write
// permission bit (refused to root too, who passes every access check), or
// one this process may not write. A link answers for what it points at.
bool writeProtected(const std::string& path);

// A write past the file size limit (ulimit -f) then fails as on a full disk,
// instead of ending the program. Called once at the start of each program.
void letOversizedWritesFail();

}  // namespace sonavine
