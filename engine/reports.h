#pragma once
// The shared failure reports. Each closes the program's open file first.

#include <string>

namespace sonavine {

class Shell;
class ProgramFile;

// "Disk or file error " / "!!!!!!!!": a read or write moved fewer bytes than asked.
void reportDiskError(Shell& shell, ProgramFile& file);
// "File error " with the given caption: a file could not be created or opened.
void reportFileError(Shell& shell, ProgramFile& file, const std::string& caption);
// "Memory problem. Restart Windows ?": a block could not be created. Yes quits.
void reportMemoryProblem(Shell& shell, ProgramFile& file);

}  // namespace sonavine
