#pragma once
// The words quivelda is started with. The window system's own options
// (-platform, -style ...) are Qt's: QApplication takes them out of argv, so
// the words are read once before it (help and version need no display) and
// once after (whatever is left must be the program's).

#include <span>
#include <string>

namespace sonavine {

// The option the desktop entry starts the program with: work in ~/Sonavine.
inline constexpr const char* kDesktopOption = "--desktop";

struct ProgramOption {
  const char* word;
  const char* about;  // one line, for the help text
};

// Every option, in the help's order.
std::span<const ProgramOption> programOptions();

enum class ProgramRequest { Run, Help, Version, Unknown };

struct ProgramOptions {
  ProgramRequest request = ProgramRequest::Run;
  bool desktop = false;
  std::string unknown;  // with Unknown: the first word not understood
};

// Help or version, wherever they stand, win over everything else; then the
// first word that is not an option of the program makes the start Unknown.
ProgramOptions readProgramOptions(int argc, const char* const* argv);

std::string programHelp();     // for --help, on standard output
std::string programVersion();  // for --version: "quivelda 1.41"
std::string programUsage();    // the usage line, for a wrong start
}  // namespace sonavine
