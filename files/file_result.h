#pragma once
// What a load or a save of one of the program's files came to. Every
// failure has been told to the user already; the result is for what the
// caller does next.

namespace sonavine {

enum class FileResult {
  Done,
  // Nothing changed: a name the rule refuses, a file that cannot be opened or
  // is not of its kind, or a save that could not write (the previous file
  // stays as it was).
  Failed,
  // A load that stopped half-way (a short read, a memory problem): what
  // arrived stays in memory.
  Stopped,
};

}  // namespace sonavine
