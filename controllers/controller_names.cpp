/*
 * Reads, lists and edits the controller names kept in fixed records of the configuration file,
 * each a name followed by a 16-bit value. readNamedControllers walks the file's content for
 * display, while AddRemoveControl changes one record through ConfigurationFile, starting from the
 * text proposedControllerName gives. Names stay in code page 1252 in the file and the prompt and
 * become UTF-8 only for the list.
 */
#include "controllers/controller_names.h"

#include <cstring>

#include "engine/byte_codec.h"
#include "engine/code_page_1252.h"
#include "engine/composition_model.h"
#include "engine/shell.h"
#include "files/configuration_file.h"
#include "platform/qt/dialog_host.h"
#include "prompts/name_prompt.h"
#include "prompts/number_prompt.h"

namespace sonavine {

namespace {

constexpr int kRecordBytes = kControllerNameBytes + 2;
// One of the 20 bytes is left for the terminator.
constexpr int kLongestName = kControllerNameBytes - 1;

void cancelled(DialogHost& host) {
  host.shell.message({"Opération cancelled", "New control", MessageIcon::Information, MessageButtons::Ok,
                      MessageOwner::ActiveWindow});
}

}  // namespace

std::string storedNameText(const StoredControllerName& stored) {
  return std::string(stored.data(), strnlen(stored.data(), stored.size()));
}

std::vector<NamedController> readNamedControllers(const std::string& path) {
  const ConfigurationContent content = readConfigurationFile(path);
  std::vector<NamedController> named;
  if (content.status != ConfigurationContent::Status::Whole && content.status != ConfigurationContent::Status::Short)
    return named;
  for (int n = 0; n < kControllers; ++n) {
    const size_t at = size_t(controllerNameOffset(n));
    // A record needs all its 22 bytes, so a short file still yields the whole records before the
    // cut.
    if (at + kRecordBytes > content.length) break;
    StoredControllerName stored;
    std::memcpy(stored.data(), content.bytes.data() + at, stored.size());
    const std::string text = storedNameText(stored);
    // Only the marker means unnamed; an empty stored name is still listed.
    if (text == kUnnamedController) continue;
    const int16_t value =
        ByteReader(std::span<const uint8_t>(content.bytes).subspan(size_t(controllerValueOffset(n)), 2)).i16();
    named.push_back({n, cp1252ToUtf8(text), value});
  }
  return named;
}

std::string controllerEntry(int number, const std::string& name) {
  std::string digits = std::to_string(number);
  // 7 has one digit and gets two zeros, 007. The test window reads the number back from these
  // three characters.
  return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits + "=" + name;
}

std::string proposedControllerName(ConfigurationFile& config, int n) {
  StoredControllerName stored{};
  if (config.configRead(controllerNameOffset(n), stored.data(), stored.size())) {
    const std::string text = storedNameText(stored);
    // A name filling all 20 bytes would leave no terminator in the prompt's buffer, so it gives
    // way to the fallback.
    if (!text.empty() && text != kUnnamedController && text.size() <= size_t(kLongestName)) return text;
  }
  return "Contro-" + std::to_string(n);
}

void AddRemoveControl(DialogHost& host, CompositionModel& model, ConfigurationFile& config) {
  // A copy: testController changes only once the record is written.
  int16_t n = model.testController;
  if (!QuesNum(host, n, "Numéro (0-95) :", 0, kControllers - 1) || n < 0) return cancelled(host);

  // The prompt edits code page 1252 bytes, as the file holds them.
  char name[kControllerNameBytes] = {};
  const std::string proposal = proposedControllerName(config, n);
  std::memcpy(name, proposal.data(), proposal.size());
  if (!QuesNom(host, name, "Name ? (no name = delete)", kLongestName)) return cancelled(host);

  StoredControllerName stored{};
  if (name[0] == '\0') {
    // Only the name bytes are replaced; the value stays in the file and in the model.
    std::memcpy(stored.data(), kUnnamedController, std::strlen(kUnnamedController));
    config.configWrite(controllerNameOffset(n), stored.data(), stored.size());
    return;
  }

  const int16_t current = model.controllerDefaults[n];
  // -1 means no default, and the prompt then starts at 0.
  int16_t value = current == -1 ? 0 : current;
  if (!QuesNum(host, value, "Original value", 0, 32767) || value < 0) return cancelled(host);

  // Name and value are neighbours: one write keeps them together, and memory
  // follows only what reached the file.
  std::array<uint8_t, kRecordBytes> record{};
  std::memcpy(record.data(), name, strnlen(name, kLongestName));
  ByteWriter(std::span<uint8_t>(record).subspan(kControllerNameBytes, 2)).i16(value);
  static_assert(controllerValueOffset(0) == controllerNameOffset(0) + kControllerNameBytes);
  if (!config.configWrite(controllerNameOffset(n), record.data(), record.size())) return;
  model.controllerDefaults[n] = value;
  model.testController = n;
}

}  // namespace sonavine
