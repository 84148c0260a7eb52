#pragma once
// The one check every file the program reads goes through: a regular file,
// looked at without waiting. A FIFO would block the open or the first read
// for ever; a directory or a device reads as nonsense.

#include <string>

namespace sonavine {

// Opens path with flags (O_RDONLY or O_RDWR; O_CLOEXEC always) only when it
// is a regular file; the descriptor is the caller's, blocking as usual. -1
// otherwise, with errno saying why: EISDIR (a directory), EINVAL (a FIFO, a
// device or a socket), or the open's own (ENOENT: no such file).
int openRegularFile(const std::string& path, int flags);

// Whether path is a regular file this process can read.
bool readableRegularFile(const std::string& path);

// Whether path is there but is no regular file (a directory, a FIFO, a
// device, a socket), for a library that opens the path itself.
bool namesNoRegularFile(const std::string& path);

}  // namespace sonavine
