// Starts up on any bytes as the configuration file, then reads and writes
// fields in place: whatever the file held, the program must end up with a
// complete file, a terminated path, and reads and writes that succeed.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files/configuration_file.h"
#include "engine/composition_model.h"
#include "fuzz/scratch.h"
#include "tests/support/recording_shell.h"

using namespace sonavine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzing::scratchPath("Sonavine.CFA");
  fuzzing::writeInput(path, data, size);
  testing::RecordingShell shell;
  CompositionModel model(shell);
  ConfigurationFile config(model, shell, path);
  config.readConfiguration();
  if (memchr(model.compositionPath, 0, kPathBytes) == nullptr) std::abort();
  if (std::filesystem::file_size(path) < static_cast<uintmax_t>(kConfigurationSize)) std::abort();

  char record[22];
  if (!config.configRead(controllerNameOffset(kControllers - 1), record, sizeof record)) std::abort();
  config.configWrite(kPathOffset, model.compositionPath, kPathBytes);
  if (!shell.messages.empty()) std::abort();
  return 0;
}
