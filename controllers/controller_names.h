#pragma once
// The names of the 96 controllers, as the configuration file stores them
// (20 bytes of code page 1252 each, "#777#" for none), and the command that
// adds, renames or removes one. The names live only in the file; the
// default values in the model.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sonavine {

class CompositionModel;
class ConfigurationFile;
struct DialogHost;

inline constexpr int kControllerNameBytes = 20;
inline constexpr const char* kUnnamedController = "#777#";

using StoredControllerName = std::array<char, kControllerNameBytes>;

// The stored text: at most 20 bytes, whether a terminator comes or not.
std::string storedNameText(const StoredControllerName& stored);

// A listed controller: its number, its name in UTF-8, its value as stored.
struct NamedController {
  int number = 0;
  std::string name;
  int16_t storedValue = -1;
};

// The controllers the file names, in order, up to its first short record.
// Nothing when the file cannot be read; nothing is reported.
std::vector<NamedController> readNamedControllers(const std::string& path);

// The list entry: "007=Volume".
std::string controllerEntry(int number, const std::string& name);

// The name proposed for controller n: its stored name, or "Contro-" and n when
// it has none usable.
std::string proposedControllerName(ConfigurationFile& config, int n);

// The command: asks for the number, the name and the initial value, then
// writes the record. Any cancel ends with "Opération cancelled".
void AddRemoveControl(DialogHost& host, CompositionModel& model, ConfigurationFile& config);

}  // namespace sonavine
