#include "files/configuration_file.h"

#include <array>
#include <cstring>

#include "engine/byte_codec.h"
#include "engine/composition_model.h"
#include "engine/program_file.h"
#include "engine/reports.h"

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

ControllerDefault defaultController(int n) {
  for (const ControllerDefault& c : kNamedControllers)
    if (c.number == n) return c;
  return {n, kNoName, -1};
}

std::array<uint8_t, 2> wordBytes(int16_t v) {
  std::array<uint8_t, 2> out{};
  ByteWriter(out).i16(v);
  return out;
}

int16_t wordFrom(const std::array<uint8_t, 2>& bytes) { return ByteReader(bytes).i16(); }

}  // namespace

ConfigurationFile::ConfigurationFile(CompositionModel& model, Shell& shell, ProgramFile& file, std::string path)
    : model_(model), shell_(shell), file_(file), path_(std::move(path)) {}

void ConfigurationFile::readConfiguration() {
  bool ok = file_.open(path_, ProgramFile::Mode::ReadWrite);
  if (ok) {
    std::array<uint8_t, 2> word{};
    const bool choiceRead = file_.read(word.data(), word.size()) == word.size();
    if (choiceRead) model_.outputChoice = wordFrom(word);
    const bool pathRead = choiceRead && file_.read(model_.compositionPath, kPathBytes) == kPathBytes;
    // The stored text may lack its terminator; the path must stay a string.
    model_.compositionPath[kPathBytes - 1] = '\0';
    model_.controllerDefaults.fill(-1);
    ok = choiceRead && pathRead;
    for (int n = 0; ok && n < kControllers; ++n) {
      char name[kNameBytes];
      ok = file_.read(name, sizeof name) == sizeof name && file_.read(word.data(), word.size()) == word.size();
      if (ok) model_.controllerDefaults[n] = wordFrom(word);
    }
    file_.close();
  }
  if (!ok) writeDefaultConfiguration();
}

void ConfigurationFile::writeDefaultConfiguration() {
  std::memset(model_.compositionPath, 0, kPathBytes);
  std::strcpy(model_.compositionPath, kDefaultPath);
  if (!file_.open(path_, ProgramFile::Mode::Create)) {
    reportFileError(shell_, file_, path_);
    return;
  }
  const auto put = [this](const void* data, size_t count) { return file_.write(data, count) == count; };

  model_.outputChoice = 0;
  bool ok = put(wordBytes(model_.outputChoice).data(), 2) && put(model_.compositionPath, kPathBytes);
  for (int n = 0; ok && n < kControllers; ++n) {
    const ControllerDefault c = defaultController(n);
    model_.controllerDefaults[n] = c.value;
    char name[kNameBytes] = {};
    std::strcpy(name, c.name);
    ok = put(name, sizeof name) && put(wordBytes(c.value).data(), 2);
  }
  // Buffered bytes that never reach the disk are a failed write too.
  if (ok) ok = file_.flush();
  if (!ok) reportDiskError(shell_, file_);
  file_.close();
}

void ConfigurationFile::writeWord(long offset, int16_t value) {
  configWrite(offset, wordBytes(value).data(), 2);
}

void ConfigurationFile::configWrite(long offset, const void* data, size_t count) {
  if (!file_.open(path_, ProgramFile::Mode::ReadWrite)) {
    writeDefaultConfiguration();
    file_.open(path_, ProgramFile::Mode::ReadWrite);
  }
  bool ok = file_.isOpen() && file_.seek(offset) == offset && file_.write(data, count) == count && file_.flush();
  file_.close();
  if (!ok) reportDiskError(shell_, file_);
}

bool ConfigurationFile::configRead(long offset, void* buffer, size_t count) {
  if (!file_.open(path_, ProgramFile::Mode::Read)) {
    writeDefaultConfiguration();
    file_.open(path_, ProgramFile::Mode::Read);
  }
  bool ok = file_.isOpen() && file_.seek(offset) == offset && file_.read(buffer, count) == count;
  file_.close();
  if (!ok) reportDiskError(shell_, file_);
  return ok;
}

}  // namespace sonavine
