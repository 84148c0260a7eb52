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

#include "files/composition_file.h"
#include "files/configuration_file.h"
#include "engine/composition_model.h"
#include "fuzz/scratch.h"
#include "tests/support/recording_shell.h"

namespace {

using namespace sonavine;

std::vector<char> contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = fuzzing::scratchPath("IN.SON");
  const std::string out = fuzzing::scratchPath("OUT.SON");
  const std::string out2 = fuzzing::scratchPath("OUT2.SON");
  fuzzing::writeInput(in, data, size);
  testing::RecordingShell shell;
  CompositionModel model(shell);
  model.initComposition();
  ConfigurationFile config(model, shell, fuzzing::scratchPath("Sonavine.CFA"));
  loadComposition(model, in, &config);
  saveComposition(model, out);

  testing::RecordingShell againShell;
  CompositionModel again(againShell);
  again.initComposition();
  loadComposition(again, out, nullptr);
  saveComposition(again, out2);
  if (!againShell.messages.empty()) std::abort();
  if (shell.messages.empty() && contents(out) != contents(out2)) std::abort();
  return 0;
}
