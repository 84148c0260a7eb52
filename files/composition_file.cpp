#include "files/composition_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/configuration_file.h"
#include "engine/safe_write.h"
#include "engine/byte_codec.h"
#include "engine/composition_model.h"
#include "engine/midi_device.h"
#include "engine/program_file.h"
#include "engine/reports.h"
#include "engine/shell.h"

namespace sonavine {
namespace {

constexpr char kSignature[10] = "SonavineA";
constexpr char kTagWithFilter[3] = "@1";
constexpr char kTagWithoutFilter[3] = "@@";
constexpr char kTagEmpty[3] = {0, 0, 0};
constexpr int kMaxNameLength = 77;
constexpr int kTrackHeaderBytes = 20;
// 0 is what the value table leaves of a flat one-unit loop.
constexpr int16_t kLowestUnits = 0;
constexpr int16_t kHighestUnits = kMaxValues - 1;
// The time prompt's largest answer, 99:99:99:9 carried over: 100:40:39:9.
constexpr int32_t kLongestTotalTenths = 100 * 36000 + 40 * 600 + 39 * 10 + 9;
constexpr int16_t kLastChannel = kMidiChannels - 1;
constexpr int16_t kLastProgram = 127;
constexpr int16_t kLastController = kControllers - 1;
constexpr int16_t kLowestVelocity = 0;
constexpr int16_t kHighestVelocity = 127;

bool allowedInFileName(unsigned char c) {
  return c == '.' || c == '/' || (c >= '0' && c <= '9') || c == ':' || c == '@' || (c >= 'A' && c <= 'Z') ||
         c == '\\' || c == '_';
}

unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

// A composition kept in memory, read as the file is (the undo history's).
class MemorySource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t read(void* buffer, size_t count) {
    const size_t n = std::min(count, bytes_.size() - at_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  void close() {}

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// Reads one little-endian word; false (and nothing stored) on a short read.
template <typename Source>
bool readWord(Source& file, int16_t& out) {
  std::array<uint8_t, 2> bytes{};
  if (file.read(bytes.data(), bytes.size()) != bytes.size()) return false;
  out = ByteReader(bytes).i16();
  return true;
}

// A loop as the editor can leave it, whatever the file held: every field the
// player indexes with or puts on the wire is in the editor's range, so a file
// can never take the engine where the editor could not.
void keepLoopPlayable(LoopRecord& loop) {
  loop.channel = std::clamp<int16_t>(loop.channel, 0, kLastChannel);
  // The player takes anything but Notes for Control; so does the file now.
  if (loop.valueKind != kNotes) loop.valueKind = kControl;
  loop.program = std::clamp<int16_t>(loop.program, 0, kLastProgram);
  loop.controller = std::clamp<int16_t>(loop.controller, 0, kLastController);
  // The player indexes values by position 0..units.
  loop.units = std::clamp(loop.units, kLowestUnits, kHighestUnits);
  const int16_t maxValue = maxValueOf(loop.valueKind);
  orderValueRange(loop.lowValue, loop.highValue, maxValue);
  loop.randomSpace = std::clamp<int16_t>(loop.randomSpace, 0, maxValue);
  loop.randomTime = std::max<int16_t>(loop.randomTime, 0);
  loop.unitTimeStart = std::max<int16_t>(loop.unitTimeStart, 1);
  loop.unitTimeEnd = std::max<int16_t>(loop.unitTimeEnd, 1);
}

// The load's failures: its file closed first, then the box.
template <typename Source>
bool diskError(CompositionModel& model, Source& file) {
  file.close();
  reportDiskError(model.shell);
  return false;
}

template <typename Source>
bool memoryProblem(CompositionModel& model, Source& file) {
  file.close();
  reportMemoryProblem(model.shell);
  return false;
}

// Slots and tracks are replaced one at a time as they are read, so a short
// read leaves what came before it loaded. False after the failure was
// reported.
template <typename Source>
bool readLoopSection(CompositionModel& model, Source& file) {
  for (int s = 0; s < kSlots; ++s) {
    LoopSlot& slot = model.slots[s];
    slot = {};
    char tag[3];
    if (file.read(tag, sizeof tag) != sizeof tag) return diskError(model, file);
    const bool withFilter = std::memcmp(tag, kTagWithFilter, 3) == 0;
    if (!withFilter && std::memcmp(tag, kTagWithoutFilter, 3) != 0) continue;

    if (!model.createLoopBlock(s)) return memoryProblem(model, file);
    LoopBytes loopBytes{};
    const bool loopComplete = file.read(loopBytes.data(), loopBytes.size()) == loopBytes.size();
    *slot.loop = decodeLoop(loopBytes);
    keepLoopPlayable(*slot.loop);
    if (!loopComplete) return diskError(model, file);
    if (!withFilter) continue;

    if (!model.createFilterBlock(s)) return memoryProblem(model, file);
    FilterBytes filterBytes{};
    const bool filterComplete = file.read(filterBytes.data(), filterBytes.size()) == filterBytes.size();
    *slot.filter = decodeFilter(filterBytes);
    if (!filterComplete) return diskError(model, file);
  }
  return true;
}

template <typename Source>
bool readTrackSection(CompositionModel& model, Source& file) {
  const auto fail = [&] { return diskError(model, file); };
  for (int t = 0; t < kTracks; ++t) {
    TrackEventList& list = model.tracks[t];
    list = {};
    int16_t index = -1;
    if (!readWord(file, index)) return fail();
    // A track holds at most 100 events: a larger count is a damaged file.
    if (index < -1 || index >= kEventsPerTrack) return fail();
    int16_t tempo = 0;
    int16_t& velocity = model.playStates[t].velocity;
    const bool velocityRead = readWord(file, velocity);
    // The track's dynamic goes out as every note's velocity.
    velocity = std::clamp(velocity, kLowestVelocity, kHighestVelocity);
    if (!velocityRead || !readWord(file, model.sendProgramChange) || !readWord(file, model.sendStart) ||
        !readWord(file, model.sendStop) || !readWord(file, model.sendClock) || !readWord(file, tempo))
      return fail();
    model.tempo = static_cast<uint16_t>(tempo);
    char reserved[4];
    if (!readWord(file, model.timeBase) || file.read(reserved, sizeof reserved) != sizeof reserved) return fail();
    if (index == -1) continue;

    if (!model.createEventBlock(t)) return memoryProblem(model, file);
    list.lastEventIndex = index;
    // Read without a length test: events missing at the end stay zero.
    std::vector<uint8_t> bytes(static_cast<size_t>(index + 1) * kTrackEventSize, 0);
    file.read(bytes.data(), bytes.size());
    for (int i = 0; i <= index; ++i)
      (*list.block)[i] = decodeEvent(std::span<const uint8_t, kTrackEventSize>(bytes.data() + i * kTrackEventSize,
                                                                              kTrackEventSize));
  }
  return true;
}

int16_t normalisedTimeBase(int16_t timeBase) {
  if (timeBase == 0) return 0;
  const int truncated = timeBase / kTimeBaseStep * kTimeBaseStep;
  return truncated < kLowestTimeBase || truncated > kHighestTimeBase ? kDefaultTimeBase
                                                                     : static_cast<int16_t>(truncated);
}

// Values the player divides by or indexes with are brought back into range,
// whatever the file held, also after a load that stopped half-way.
void keepSettingsPlayable(CompositionModel& model) {
  model.tempo = std::clamp(model.tempo, kLowestTempo, kHighestTempo);
  if (model.totalTenths < 1) model.totalTenths = kDefaultTotalTenths;
  // No longer than the time prompt can ask for: past 127 hours the time's
  // hour byte would wrap.
  model.totalTenths = std::min(model.totalTenths, kLongestTotalTenths);
  model.totalTime = tenthsToTime(model.totalTenths);
  // A load that stopped half-way keeps its time base as read, but a negative
  // one would become an SMPTE division and negative deltas in the MIDI file.
  if (model.timeBase < 0) model.timeBase = normalisedTimeBase(model.timeBase);
}

// path has passed the file-name rule, so it fits.
void setCompositionPath(CompositionModel& model, const std::string& path) {
  std::memset(model.compositionPath, 0, kPathBytes);
  std::memcpy(model.compositionPath, path.data(), path.size());
}

}  // namespace

std::vector<uint8_t> encodeComposition(const CompositionModel& model) {
  size_t size = sizeof kSignature + 4;
  for (const LoopSlot& slot : model.slots)
    size += 3 + (slot.loop ? kLoopRecordSize : 0) + (slot.loop && slot.filter ? kNotesFilterSize : 0);
  for (const TrackEventList& list : model.tracks)
    size += kTrackHeaderBytes + (list.block ? (list.lastEventIndex + 1) * kTrackEventSize : 0);

  std::vector<uint8_t> out(size);
  ByteWriter w(out);
  w.bytes(kSignature, sizeof kSignature);
  for (const LoopSlot& slot : model.slots) {
    if (!slot.loop) {
      w.bytes(kTagEmpty, 3);
      continue;
    }
    w.bytes(slot.filter ? kTagWithFilter : kTagWithoutFilter, 3);
    const LoopBytes loop = encodeLoop(*slot.loop);
    w.bytes(loop.data(), loop.size());
    if (slot.filter) {
      const FilterBytes filter = encodeFilter(*slot.filter);
      w.bytes(filter.data(), filter.size());
    }
  }
  for (int t = 0; t < kTracks; ++t) {
    const TrackEventList& list = model.tracks[t];
    const int16_t last = list.block ? list.lastEventIndex : int16_t{-1};
    w.i16(last);
    w.i16(model.playStates[t].velocity);
    w.i16(model.sendProgramChange);
    w.i16(model.sendStart);
    w.i16(model.sendStop);
    w.i16(model.sendClock);
    w.u16(model.tempo);
    w.i16(model.timeBase);
    w.i32(0);  // reserved
    for (int i = 0; i <= last; ++i) {
      const EventBytes event = encodeEvent((*list.block)[i]);
      w.bytes(event.data(), event.size());
    }
  }
  w.i32(model.totalTenths);
  return out;
}

bool checkFileName(CompositionModel& model, const std::string& name) {
  const bool accepted = !name.empty() && name.size() <= kMaxNameLength &&
                        std::all_of(name.begin(), name.end(),
                                    [](char c) { return allowedInFileName(upper(static_cast<unsigned char>(c))); });
  if (!accepted)
    model.shell.message({"Bad file name", name, MessageIcon::Warning, MessageButtons::Ok, MessageOwner::None});
  return accepted;
}

FileResult loadComposition(CompositionModel& model, const std::string& path, ConfigurationFile* config) {
  if (!checkFileName(model, path)) return FileResult::Failed;
  WaitCursor cursor(model.shell);
  ProgramFile file;
  if (!file.open(path, ProgramFile::Mode::Read)) {
    model.shell.message({"Bad file", path, MessageIcon::Warning, MessageButtons::Ok, MessageOwner::None});
    return FileResult::Failed;
  }
  char signature[sizeof kSignature];
  if (file.read(signature, sizeof signature) != sizeof signature ||
      std::memcmp(signature, kSignature, sizeof kSignature) != 0) {
    model.shell.message(
        {"! This is not a Sonavine file !", path, MessageIcon::Error, MessageButtons::Ok, MessageOwner::None});
    file.close();
    return FileResult::Failed;
  }

  setCompositionPath(model, path);
  const bool complete = readLoopSection(model, file) && readTrackSection(model, file);
  if (complete) {
    std::array<uint8_t, 4> length{};
    if (file.read(length.data(), length.size()) == length.size()) model.totalTenths = ByteReader(length).i32();
    file.close();
    if (config) config->configWrite(kPathOffset, model.compositionPath, kPathBytes);
    model.timeBase = normalisedTimeBase(model.timeBase);
  }
  keepSettingsPlayable(model);
  return complete ? FileResult::Done : FileResult::Stopped;
}

FileResult saveComposition(CompositionModel& model, const std::string& path, ConfigurationFile* config) {
  if (!checkFileName(model, path)) return FileResult::Failed;
  const std::vector<uint8_t> bytes = encodeComposition(model);
  if (saveFileSafely(path, bytes) != SaveResult::Saved) {
    reportDiskError(model.shell);
    return FileResult::Failed;
  }
  setCompositionPath(model, path);
  if (config) config->configWrite(kPathOffset, model.compositionPath, kPathBytes);
  return FileResult::Done;
}

bool restoreComposition(CompositionModel& model, std::span<const uint8_t> bytes) {
  MemorySource in(bytes);
  char signature[sizeof kSignature];
  if (in.read(signature, sizeof signature) != sizeof signature ||
      std::memcmp(signature, kSignature, sizeof kSignature) != 0)
    return false;
  if (!readLoopSection(model, in) || !readTrackSection(model, in)) return false;
  std::array<uint8_t, 4> length{};
  if (in.read(length.data(), length.size()) != length.size()) return false;
  model.totalTenths = ByteReader(length).i32();
  keepSettingsPlayable(model);
  return true;
}

}  // namespace sonavine
