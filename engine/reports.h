#pragma once
// The shared failure reports. A caller that holds a file open closes it
// first: the box appears with no file of the program open.

#include <string>

namespace sonavine {

class Shell;

// "Disk or file error " / "!!!!!!!!": a read or write moved fewer bytes than asked.
void reportDiskError(Shell& shell);
// "File error " with the given caption: a file could not be created or opened.
void reportFileError(Shell& shell, const std::string& caption);
// "Memory problem. Restart Windows ?": a block could not be created. Yes quits.
void reportMemoryProblem(Shell& shell);

}  // namespace sonavine
