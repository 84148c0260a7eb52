// Writes the common scales as scale files (.SCA) into the folder given, with
// the program's own scale codec, so they load in the notes filter like any
// scale the user saved. Run by the build; the files are not committed.
//   make_scales FOLDER

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <iostream>

#include "cli/stderr_shell.h"
#include "engine/loop_record.h"
#include "files/scale_file.h"

namespace sonavine {
namespace {

struct Scale {
  const char* name;
  std::initializer_list<int> steps;  // semitones above C
};

// Every scale on C; the notes filter shifts nothing, so a user transposes by
// ticking the notes. Names fit the scale prompt's eight characters.
const Scale kScales[] = {
    {"major", {0, 2, 4, 5, 7, 9, 11}},
    {"minor", {0, 2, 3, 5, 7, 8, 10}},
    {"harmonic", {0, 2, 3, 5, 7, 8, 11}},
    {"melodic", {0, 2, 3, 5, 7, 9, 11}},
    {"pentamaj", {0, 2, 4, 7, 9}},
    {"pentamin", {0, 3, 5, 7, 10}},
    {"blues", {0, 3, 5, 6, 7, 10}},
    {"wholeton", {0, 2, 4, 6, 8, 10}},
    {"chromat", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {"dorian", {0, 2, 3, 5, 7, 9, 10}},
    {"phrygian", {0, 1, 3, 5, 7, 8, 10}},
    {"lydian", {0, 2, 4, 6, 7, 9, 11}},
    {"mixolyd", {0, 2, 4, 5, 7, 9, 10}},
    {"locrian", {0, 1, 3, 5, 6, 8, 10}},
    {"dimin", {0, 2, 3, 5, 6, 8, 9, 11}},
};

}  // namespace
}  // namespace sonavine

int main(int argc, char** argv) {
  using namespace sonavine;
  if (argc != 2) {
    std::cerr << "usage: make_scales FOLDER\n";
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  // The codec writes in the current directory, as the program does.
  if (error || ::chdir(argv[1]) != 0) {
    std::cerr << "make_scales: cannot work in \"" << argv[1] << "\"\n";
    return 1;
  }
  // The folder holds exactly the scales below: a renamed one leaves no stale file.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().extension() == ".SCA") std::filesystem::remove(entry.path(), error);
  StderrShell shell(std::cerr);
  bool saved = true;
  for (const Scale& scale : kScales)
    saved = saveScale(pitchClassFilter(scale.steps), scale.name, shell) == FileResult::Done && saved;
  return saved ? 0 : 1;
}
