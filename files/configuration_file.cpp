/*
 * Turns the configuration into a fixed-size byte image and back, and moves values between that
 * image, the file and the model. Reading yields a status as well as bytes, and the callers choose
 * by it between decoding, falling back to defaults and reporting an error. A transfer at an offset
 * first builds the full image in currentBytes, then copies bytes out of it or patches them in; a
 * patched image goes back as a whole through save.
 */
#include "files/configuration_file.h"


#include <cerrno>
#include <cstring>

#include "engine/byte_codec.h"
#include "engine/program_file.h"
#include "engine/reports.h"
#include "engine/safe_write.h"

namespace sonavine {
namespace {

constexpr int kNameBytes = 20;
constexpr const char* kDefaultPath = "CPPP1.SON";
constexpr const char* kNoName = "#777#";

struct ControllerDefault {
  int number;
  const char* name;
  int16_t value;
};
constexpr ControllerDefault kNamedControllers[] = {
    {1, "Modulation", 0},
    {7, "Volume", 32767},
    {64, "Sustain", 0},
};

// A number outside the table gets the placeholder name and -1: controller 7 starts at 32767,
// controller 8 at -1.
ControllerDefault defaultController(int n) {
  for (const ControllerDefault& c : kNamedControllers)
    if (c.number == n) return c;
  return {n, kNoName, -1};
}

// The file's bytes for the given content; nameOf(n) names controller n.
template <typename NameOf>
ConfigurationBytes encode(int16_t outputChoice, const char* path, const std::array<int16_t, kControllers>& values,
                          NameOf nameOf) {
  ConfigurationBytes bytes{};
  // Zero-padded texts, their last byte always the terminator.
  const auto putText = [&bytes](long offset, const char* text, size_t field) {
    // A longer text is cut: a 20-byte name field keeps at most 19 characters. The padding is only
    // the array's initial zeros, so a second, shorter text put in the same field would leave the
    // first one's tail.
    std::memcpy(bytes.data() + offset, text, strnlen(text, field - 1));
  };
  ByteWriter(std::span<uint8_t>(bytes).subspan(kOutputChoiceOffset, 2)).i16(outputChoice);
  putText(kPathOffset, path, kPathBytes);
  // Each record is 22 bytes, the name and then its value. The last one, n = 95, has its name at
  // 2170 and its value at 2190, which ends exactly at the file size of 2192.
  for (int n = 0; n < kControllers; ++n) {
    putText(controllerNameOffset(n), nameOf(n), kNameBytes);
    ByteWriter(std::span<uint8_t>(bytes).subspan(controllerValueOffset(n), 2)).i16(values[n]);
  }
  return bytes;
}

// The order of the tests matters: a negative offset is refused before its cast to unsigned, and
// count is bounded before the subtraction, which would otherwise wrap. Two bytes at 2190 pass; two
// at 2191 do not.
bool inFile(long offset, size_t count) {
  return offset >= 0 && count <= size_t(kConfigurationSize) && size_t(offset) <= kConfigurationSize - count;
}

}  // namespace

StoredConfiguration decodeConfiguration(const ConfigurationBytes& bytes) {
  StoredConfiguration c;
  c.outputChoice = ByteReader(std::span<const uint8_t>(bytes).subspan(kOutputChoiceOffset, 2)).i16();
  // The stored text may lack its terminator; the path must stay a string.
  const char* path = reinterpret_cast<const char*>(bytes.data() + kPathOffset);
  c.compositionPath.assign(path, strnlen(path, kPathBytes - 1));
  for (int n = 0; n < kControllers; ++n)
    c.controllerDefaults[n] = ByteReader(std::span<const uint8_t>(bytes).subspan(controllerValueOffset(n), 2)).i16();
  return c;
}

StoredConfiguration defaultConfiguration() {
  StoredConfiguration c;
  c.compositionPath = kDefaultPath;
  for (int n = 0; n < kControllers; ++n) c.controllerDefaults[n] = defaultController(n).value;
  return c;
}

ConfigurationContent readConfigurationFile(const std::string& path) {
  using Status = ConfigurationContent::Status;
  ConfigurationContent content;
  ProgramFile file;
  if (!file.open(path, ProgramFile::Mode::Read)) {
    // errno must be read straight after the failed open, before another call can change it. The
    // distinction decides whether the file may be recreated: Missing leads to new defaults, Failed
    // to an error report.
    content.status = errno == ENOENT ? Status::Missing : Status::Failed;
    return content;
  }
  content.length = file.read(content.bytes.data(), content.bytes.size());
  file.close();
  // A file longer than the image is Whole too; the bytes past the image are not read.
  content.status = content.length == content.bytes.size() ? Status::Whole : Status::Short;
  return content;
}

void freshControllerDefaults(CompositionModel& model) {
  model.controllerDefaults = defaultConfiguration().controllerDefaults;
}

void readControllerDefaults(CompositionModel& model, const std::string& path) {
  const ConfigurationContent content = readConfigurationFile(path);
  // All or nothing: values that did arrive in a short file are not mixed with fresh ones.
  if (content.status == ConfigurationContent::Status::Whole)
    model.controllerDefaults = decodeConfiguration(content.bytes).controllerDefaults;
  else
    freshControllerDefaults(model);
}

ConfigurationFile::ConfigurationFile(CompositionModel& model, Shell& shell, std::string path)
    : model_(model), shell_(shell), path_(std::move(path)) {}

void ConfigurationFile::readConfiguration() {
  const ConfigurationContent content = readConfigurationFile(path_);
  switch (content.status) {
    case ConfigurationContent::Status::Whole: {
      const StoredConfiguration c = decodeConfiguration(content.bytes);
      model_.outputChoice = c.outputChoice;
      // string::copy adds no terminator, so the cleared buffer and the limit of one byte less
      // supply it.
      std::memset(model_.compositionPath, 0, kPathBytes);
      c.compositionPath.copy(model_.compositionPath, kPathBytes - 1);
      model_.controllerDefaults = c.controllerDefaults;
      return;
    }
    case ConfigurationContent::Status::Missing:
    // Bytes that arrived from a short file are dropped here, whereas currentBytes keeps them.
    case ConfigurationContent::Status::Short: writeDefaultConfiguration(); return;
    case ConfigurationContent::Status::Failed: reportDiskError(shell_); return;
  }
}

void ConfigurationFile::writeDefaultConfiguration() {
  const StoredConfiguration d = defaultConfiguration();
  std::memset(model_.compositionPath, 0, kPathBytes);
  d.compositionPath.copy(model_.compositionPath, kPathBytes - 1);
  const ConfigurationBytes bytes =
      encode(d.outputChoice, model_.compositionPath, d.controllerDefaults, [](int n) { return defaultController(n).name; });
  const SaveResult saved = saveFileSafely(path_, bytes);
  // Without a created file the model keeps its output choice and controller values. After any
  // other outcome it takes the defaults, even if the save then failed.
  if (saved == SaveResult::NotCreated) {
    reportFileError(shell_, path_);
    return;
  }
  model_.outputChoice = d.outputChoice;
  model_.controllerDefaults = d.controllerDefaults;
  if (saved != SaveResult::Saved) reportDiskError(shell_);
}

bool ConfigurationFile::currentBytes(long offset, size_t count, ConfigurationBytes& bytes, bool& whole) {
  // Checked before the file is touched; the copies at offset in configRead and configWrite rely on
  // this test for their bounds.
  if (!inFile(offset, count)) {
    reportDiskError(shell_);
    return false;
  }
  const ConfigurationContent content = readConfigurationFile(path_);
  if (content.status == ConfigurationContent::Status::Failed) {
    reportDiskError(shell_);
    return false;
  }
  // What memory holds stands in for what is missing; names are not kept there.
  bytes = encode(model_.outputChoice, model_.compositionPath, model_.controllerDefaults, [](int) { return kNoName; });
  // Bytes from the file win over memory. A file cut to 100 bytes supplies the output choice, the
  // path and the first controller's name; that controller's value and everything after it come
  // from the model. A missing file has length 0 and changes nothing.
  std::memcpy(bytes.data(), content.bytes.data(), content.length);
  whole = content.status == ConfigurationContent::Status::Whole;
  return true;
}

bool ConfigurationFile::save(const ConfigurationBytes& bytes) {
  if (saveFileSafely(path_, bytes) == SaveResult::Saved) return true;
  reportDiskError(shell_);
  return false;
}

void ConfigurationFile::writeWord(long offset, int16_t value) {
  std::array<uint8_t, 2> word{};
  ByteWriter(word).i16(value);
  // The result can be dropped because configWrite has already reported a failure.
  configWrite(offset, word.data(), word.size());
}

bool ConfigurationFile::configWrite(long offset, const void* data, size_t count) {
  ConfigurationBytes bytes;
  bool whole = false;
  if (!currentBytes(offset, count, bytes, whole)) return false;
  std::memcpy(bytes.data() + offset, data, count);
  return save(bytes);
}

bool ConfigurationFile::configRead(long offset, void* buffer, size_t count) {
  ConfigurationBytes bytes;
  bool whole = false;
  if (!currentBytes(offset, count, bytes, whole)) return false;
  // A failed save is reported but does not fail the read: the caller still gets the completed
  // bytes.
  if (!whole) save(bytes);  // recreated as configWrite would
  std::memcpy(buffer, bytes.data() + offset, count);
  return true;
}

}  // namespace sonavine
