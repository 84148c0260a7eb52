#pragma once
// The configuration file "Sonavine.CFA" in the current directory: the chosen
// output, the last composition's path and the 96 controller records. Read
// whole at start-up, then read and written a few bytes at a time. Works on
// the model's fields by reference; owns nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/composition_model.h"

namespace sonavine {

class Shell;

inline constexpr int kConfigurationSize = 2192;
inline constexpr long kOutputChoiceOffset = 0;
inline constexpr long kPathOffset = 2;
inline constexpr long controllerNameOffset(int n) { return 80 + 22 * n; }
inline constexpr long controllerValueOffset(int n) { return 100 + 22 * n; }

// The file's content, decoded: the one reading of it for the program and the
// command-line tool.
struct StoredConfiguration {
  int16_t outputChoice = 0;
  std::string compositionPath;  // at most 77 characters
  std::array<int16_t, kControllers> controllerDefaults{};
};
using ConfigurationBytes = std::array<uint8_t, kConfigurationSize>;

StoredConfiguration decodeConfiguration(const ConfigurationBytes& bytes);
// The content writeDefaultConfiguration gives a new file.
StoredConfiguration defaultConfiguration();

// The first kConfigurationSize bytes of the file at path.
// Missing: no such file. Short: fewer bytes (length says how many arrived).
// Failed: any other reason it cannot be read (no regular file, permissions,
// too many open files).
struct ConfigurationContent {
  enum class Status { Whole, Missing, Short, Failed } status = Status::Failed;
  ConfigurationBytes bytes{};
  size_t length = 0;
};
ConfigurationContent readConfigurationFile(const std::string& path);

// The controller defaults a fresh configuration holds.
void freshControllerDefaults(CompositionModel& model);
// The defaults stored in the configuration file at path, read only; the
// fresh ones when there is no complete file.
void readControllerDefaults(CompositionModel& model, const std::string& path);

// The program's policy: the defaults replace a missing or short file at
// start-up; a file gone (or cut) while the program runs is completed from the
// values in memory, controllers unnamed; any other failure to read it is a
// disk error that leaves the file and memory alone. Every write replaces the
// whole file through the safe save.
class ConfigurationFile {
 public:
  ConfigurationFile(CompositionModel& model, Shell& shell, std::string path = "Sonavine.CFA");

  void readConfiguration();
  void writeDefaultConfiguration();
  bool configRead(long offset, void* buffer, size_t count);
  // True once the bytes are in the file; a failure has been reported.
  bool configWrite(long offset, const void* data, size_t count);
  // configWrite of one little-endian word (the output choice, a controller value).
  void writeWord(long offset, int16_t value);

  const std::string& path() const { return path_; }

 private:
  // The file's bytes for a transfer of count bytes at offset, completed from
  // memory when missing or short (whole then false); false after reporting a
  // disk error, a range outside the file included.
  bool currentBytes(long offset, size_t count, ConfigurationBytes& bytes, bool& whole);
  bool save(const ConfigurationBytes& bytes);

  CompositionModel& model_;
  Shell& shell_;
  std::string path_;
};

}  // namespace sonavine
