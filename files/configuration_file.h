#pragma once
// The configuration file "Sonavine.CFA" in the current directory: the chosen
// output, the last composition's path and the 96 controller records. Read
// whole at start-up, then read and written in place a few bytes at a time.
// Works on the model's fields by reference; owns nothing.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonavine {

class CompositionModel;
class Shell;
class ProgramFile;

inline constexpr int kConfigurationSize = 2192;
inline constexpr long kOutputChoiceOffset = 0;
inline constexpr long kPathOffset = 2;
inline constexpr long controllerNameOffset(int n) { return 80 + 22 * n; }
inline constexpr long controllerValueOffset(int n) { return 100 + 22 * n; }

class ConfigurationFile {
 public:
  ConfigurationFile(CompositionModel& model, Shell& shell, ProgramFile& file,
                    std::string path = "Sonavine.CFA");

  void readConfiguration();
  void writeDefaultConfiguration();
  bool configRead(long offset, void* buffer, size_t count);
  void configWrite(long offset, const void* data, size_t count);
  // configWrite of one little-endian word (the output choice, a controller value).
  void writeWord(long offset, int16_t value);

  const std::string& path() const { return path_; }

 private:
  CompositionModel& model_;
  Shell& shell_;
  ProgramFile& file_;
  std::string path_;
};

}  // namespace sonavine
