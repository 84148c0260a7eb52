// Loads any bytes as a composition, saves what was loaded and loads that
// again. Beyond crashes and leaks it checks that our own output always loads
// cleanly, and that after a complete load a second save is byte-identical to
// the first. (A load that stops half-way keeps its time base unnormalised, so
// only then may the first save differ.)

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/composition_file.h"
#include "app/configuration_file.h"
#include "engine/composition_model.h"
#include "engine/program_file.h"
#include "fuzz/scratch.h"
#include "tests/support/recording_shell.h"

namespace {

using namespace sonavine;

std::vector<char> contents(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::writeInput("IN.SON", data, size);
  testing::RecordingShell shell;
  ProgramFile file;
  CompositionModel model(shell, file);
  model.initComposition();
  ConfigurationFile config(model, shell, file);
  loadComposition(model, "IN.SON", &config);
  saveComposition(model, "OUT.SON");

  testing::RecordingShell againShell;
  CompositionModel again(againShell, file);
  again.initComposition();
  loadComposition(again, "OUT.SON", nullptr);
  saveComposition(again, "OUT2.SON");
  if (!againShell.messages.empty()) std::abort();
  if (shell.messages.empty() && contents("OUT.SON") != contents("OUT2.SON")) std::abort();
  return 0;
}
