#pragma once
// Program entry: refuses a second instance, loads the control library, runs
// the application object and unloads the library at the end.

#include <string>

namespace sonavine {

class Shell;

inline constexpr int kRefusedToStart = 255;

struct ProgramPaths {
  std::string lockFile;        // held while the program runs
  std::string controlLibrary;  // libavinedll.so
};

// The lock in the user's runtime directory and the library beside the executable.
ProgramPaths defaultProgramPaths();

// Needs a QApplication. Returns 255 at once, without a message, when another
// instance holds the lock; 255 after "Impossible to find AvineDll.dll" when
// the library cannot be loaded; otherwise the event loop's result.
int programEntry(Shell& shell, const ProgramPaths& paths);

}  // namespace sonavine
