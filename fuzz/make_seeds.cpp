// Writes the small seed corpora of the fuzzers with the program's own
// writers: make_seeds DIR writes DIR/composition/* and DIR/configuration/*.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/composition_file.h"
#include "files/configuration_file.h"
#include "engine/composition_model.h"
#include "engine/program_file.h"
#include "tests/support/recording_shell.h"

namespace fs = std::filesystem;
using namespace sonavine;

namespace {

std::vector<char> contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeTo(const fs::path& path, std::vector<char> bytes, size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  fs::create_directories(out / "composition");
  fs::create_directories(out / "configuration");
  const fs::path work = fs::temp_directory_path() / "sonavine-seeds";
  fs::create_directories(work);
  fs::current_path(work);

  testing::RecordingShell shell;
  ProgramFile file;
  CompositionModel model(shell, file);
  model.initComposition();
  saveComposition(model, "EMPTY.SON");

  // Two loops (one with its filter, one without) and a few events.
  model.newLoop();
  for (int i = 0; i <= 50; ++i) model.workingLoops[0].values[i] = static_cast<int16_t>(20 + i);
  model.storeLoop(0, 0);
  model.slots[1].loop = std::make_unique<LoopRecord>(model.workingLoops[0]);
  model.insertEvent(0, 0, tenthsToTime(0));
  model.insertEvent(0, kSilenceCode, tenthsToTime(50));
  model.insertEvent(1, 1, tenthsToTime(10));
  model.insertEvent(1, kFirstSyncCode, tenthsToTime(20));
  model.timeBase = 96;
  model.totalTenths = 600;
  saveComposition(model, "LOOPS.SON");

  const std::vector<char> empty = contents("EMPTY.SON");
  const std::vector<char> loops = contents("LOOPS.SON");
  writeTo(out / "composition" / "empty.son", empty, empty.size());
  writeTo(out / "composition" / "loops.son", loops, loops.size());
  writeTo(out / "composition" / "cut-in-loop.son", loops, 1000);
  writeTo(out / "composition" / "cut-in-tracks.son", loops, loops.size() - 40);

  ConfigurationFile config(model, shell, file);
  config.writeDefaultConfiguration();
  const std::vector<char> defaults = contents("Sonavine.CFA");
  writeTo(out / "configuration" / "default.cfa", defaults, defaults.size());
  writeTo(out / "configuration" / "cut.cfa", defaults, 1000);

  fs::current_path(out);
  fs::remove_all(work);
  return shell.messages.empty() ? 0 : 1;
}
