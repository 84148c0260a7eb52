#include "engine/recorder.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <new>
#include <vector>

#include "engine/composition_model.h"
#include "engine/reports.h"
#include "engine/safe_write.h"
#include "engine/shell.h"

namespace sonavine {

namespace {

constexpr uint32_t kGrowStep = 1024;
// A file's variable-length quantity holds at most four bytes.
constexpr uint32_t kLongestDelta = 0x0FFFFFFF;
// An empty text event: it carries a delta longer than one quantity holds.
constexpr uint8_t kDeltaCarrier[] = {0xFF, 0x01, 0x00};
// The file adds its header, the tempo track and per channel a name, an end
// of track and a chunk header; one chunk's length is a 32-bit word.
static_assert(uint64_t{kMaxRecordingBytes} + kGrowStep * kMidiChannels + 4096 < UINT32_MAX);
constexpr uint32_t kMaxTempoMicros = 0xFFFFFF;  // what three bytes hold

// The output layer hands over channels 0..15 only; anything else is a fault
// of ours, caught in the checked builds and never written past the arrays.
bool isChannel(int channel) {
  assert(channel >= 0 && channel < kMidiChannels);
  return channel >= 0 && channel < kMidiChannels;
}

// Most significant group first, bit 7 set on all but the last byte.
int encodeVarLen(uint32_t value, uint8_t out[5]) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  int k = 0;
  while (n > 1) out[k++] = groups[--n] | 0x80;
  out[k++] = groups[0];
  return k;
}

void appendVarLen(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[5];
  const int n = encodeVarLen(value, bytes);
  out.insert(out.end(), bytes, bytes + n);
}

void appendBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void appendText(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), {0x00, 0xFF, 0x01});
  appendVarLen(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

void appendEndOfTrack(std::vector<uint8_t>& out) { out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00}); }

void appendChunkStart(std::vector<uint8_t>& out, uint32_t length) {
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  appendBig(out, length, 4);
}

std::string channelName(int channel) {
  char name[24];
  std::snprintf(name, sizeof name, "Sonavine.%02d", channel);
  return name;
}

}  // namespace

Recorder::Recorder(CompositionModel& model, Shell& shell) : model_(model), shell_(shell) {}

void Recorder::beginRecording(int32_t& hundredths) {
  for (int j = 0; j < kMidiChannels; ++j) {
    recordBuffers[j].clear();
    bufferExists[j] = true;
    recordLengths[j] = 0;
    granted_[j] = 0;
    lastRecordTime[j] = 0;
    recordDelta[j] = 0;
    sounding_[j].fill(false);
  }
  limitReached_ = false;
  cutShort_ = false;
  recordNow = 0;
  hundredths = 0;
  recording = 1;
}

void Recorder::releaseRecording() {
  for (int j = 0; j < kMidiChannels; ++j) {
    RecordBuffer().swap(recordBuffers[j]);
    bufferExists[j] = false;
    recordLengths[j] = 0;
    granted_[j] = 0;
  }
  recording = 0;
}

void Recorder::updateDeltas(int32_t hundredths) {
  recordNow = hundredths;
  for (int j = 0; j < kMidiChannels; ++j) recordDelta[j] = recordNow - lastRecordTime[j];
}

uint32_t Recorder::deltaTicks(int channel) const {
  if (!isChannel(channel)) return 0;
  const int64_t delta = recordDelta[channel];
  return delta == 0 ? 0 : ticksOf(delta);
}

// False after reporting: the memory would not grow, or the recording
// reached its size limit (the note offs that close it may pass it).
bool Recorder::grow(int channel) {
  uint64_t held = 0;
  for (uint32_t g : granted_) held += g;
  if (!closing_ && held + kGrowStep > maxRecordingBytes) {
    limitReached_ = true;
    reportRecordingError();
    return false;
  }
  bool grown = !(allocationFails && allocationFails());
  if (grown) {
    try {
      const uint32_t wanted = recordLengths[channel] + kGrowStep;
      recordBuffers[channel].reserve(wanted);
      granted_[channel] = wanted;
    } catch (const std::bad_alloc&) {
      grown = false;
    }
  }
  if (!grown) reportRecordingError();
  return grown;
}

bool Recorder::recordByte(int channel, uint8_t byte) {
  if (!isChannel(channel) || !bufferExists[channel]) return true;
  uint32_t& length = recordLengths[channel];
  if (granted_[channel] <= length + 1 && !grow(channel)) return false;
  recordBuffers[channel].push(byte);
  ++length;
  return true;
}

void Recorder::recordVarLen(uint32_t value, int channel) {
  uint8_t bytes[5];
  const int n = encodeVarLen(value, bytes);
  for (int i = 0; i < n; ++i)
    if (!recordByte(channel, bytes[i])) return;
}

// Room for the longest event, so no byte of it needs the buffer to grow and
// it is encoded in place. False, with nothing written, when there is not.
bool Recorder::writeInPlace(uint32_t delta, uint8_t statusBase, int channel, const uint8_t* data, int length) {
  const uint32_t at = recordLengths[channel];
  if (granted_[channel] <= at + kMaxEventBytes) return false;
  RecordBuffer& buffer = recordBuffers[channel];
  uint8_t* out = buffer.contiguous(kMaxEventBytes);
  if (!out) return false;
  int n = delta < 0x80 ? (out[0] = static_cast<uint8_t>(delta), 1) : encodeVarLen(delta, out);
  out[n++] = static_cast<uint8_t>(statusBase + channel);
  if (length > 0) out[n++] = data[0];
  if (length > 1) out[n++] = data[1];
  buffer.commit(n);
  recordLengths[channel] = at + n;
  return true;
}

void Recorder::recordChannelMessageOutOfLine(uint8_t statusBase, int channel, const uint8_t* data, int length) {
  const uint32_t delta = deltaTicks(channel);
  if (!bufferExists[channel] || delta > kLongestDelta || !writeInPlace(delta, statusBase, channel, data, length))
    recordEvent(delta, statusBase, channel, data, length);
  markRecorded(channel);
  if (recording) noteSounding(statusBase, channel, data, length);
}

// The two messages one by one, as the output hands them over; the note on
// only while the note off left the recording going.
void Recorder::recordNoteChangeApart(int channel, uint8_t offNote, uint8_t onNote, uint8_t velocity) {
  const uint8_t off[2] = {offNote, 0};
  recordChannelMessage(0x80, channel, off, 2);
  if (!recording) return;
  const uint8_t on[2] = {onNote, velocity};
  recordChannelMessage(0x90, channel, on, 2);
}

void Recorder::closeSoundingNotes() {
  closing_ = true;
  for (int k = 0; k < kMidiChannels; ++k) {
    for (int note = 0; note < 128; ++note) {
      if (!sounding_[k][note]) continue;
      const uint8_t data[2] = {static_cast<uint8_t>(note), 0};
      recordEvent(deltaTicks(k), 0x80, k, data, 2);
      markRecorded(k);
    }
    sounding_[k].fill(false);
  }
  closing_ = false;
}

void Recorder::recordEvent(uint32_t delta, uint8_t statusBase, int channel, const uint8_t* data, int length) {
  if (!isChannel(channel) || !bufferExists[channel]) return;
  // An event cut short by a memory error is taken out again, so the file
  // written afterwards stays well formed; one cut by the size limit also
  // gets the note offs of the notes the recording left on.
  const uint32_t start = recordLengths[channel];
  const auto cut = [&] {
    recordLengths[channel] = start;
    recordBuffers[channel].truncate(start);
    if (limitReached_ && !closing_) closeSoundingNotes();
  };
  // A channel silent for many hours: the delta is carried in steps.
  for (; delta > kLongestDelta; delta -= kLongestDelta) {
    uint8_t carrier[4 + sizeof kDeltaCarrier];
    const int n = encodeVarLen(kLongestDelta, carrier);
    std::copy(std::begin(kDeltaCarrier), std::end(kDeltaCarrier), carrier + n);
    for (int i = 0; i < n + int(sizeof kDeltaCarrier); ++i)
      if (!recordByte(channel, carrier[i])) return cut();
  }
  if (writeInPlace(delta, statusBase, channel, data, length)) return;
  const int dataBytes = std::clamp(length, 0, 2);
  uint8_t event[kMaxEventBytes];
  int n = encodeVarLen(delta, event);
  event[n++] = static_cast<uint8_t>(statusBase + channel);
  for (int i = 0; i < dataBytes; ++i) event[n++] = data[i];
  for (int i = 0; i < n; ++i)
    if (!recordByte(channel, event[i])) return cut();
}

void Recorder::reportRecordingError() {
  shell_.message(Message{"Memory error while recording MIDI file", "!!!---!!!", MessageIcon::Error,
                         MessageButtons::Ok, MessageOwner::None});
  recording = 0;
  cutShort_ = true;
}

bool Recorder::writeMidiFile(const std::string& path) {
  recording = 0;

  // A chunk per channel up to the last track with events, as the file has
  // always held, and further up to the last channel that recorded anything:
  // a loop may play on a channel above its track (the drums on channel 10).
  int last = 0;
  for (int t = 0; t < kTracks; ++t)
    if (model_.tracks[t].lastEventIndex >= 0) last = t;
  for (int j = last + 1; j < kMidiChannels; ++j)
    if (bufferExists[j] && recordLengths[j] > 0) last = j;
  const int trackChunks = last + 1;

  std::vector<uint8_t> head;
  head.insert(head.end(), {'M', 'T', 'h', 'd'});
  appendBig(head, 6, 4);
  appendBig(head, 1, 2);
  appendBig(head, static_cast<uint32_t>(trackChunks + 1), 2);
  if (model_.timeBase != 0) {
    appendBig(head, static_cast<uint16_t>(model_.timeBase), 2);
  } else {
    head.insert(head.end(), {0xE7, 0x28});  // -25 frames per second, 40 ticks per frame
  }

  std::vector<uint8_t> tempoTrack;
  const uint32_t tempo = std::max<uint32_t>(model_.tempo, 1);
  tempoTrack.insert(tempoTrack.end(), {0x00, 0xFF, 0x51, 0x03});
  appendBig(tempoTrack, std::min<uint32_t>(60000000u / tempo, kMaxTempoMicros), 3);
  appendText(tempoTrack, kMidiFileContact);
  appendEndOfTrack(tempoTrack);
  appendChunkStart(head, static_cast<uint32_t>(tempoTrack.size()));
  head.insert(head.end(), tempoTrack.begin(), tempoTrack.end());

  SafeFile file;
  if (!file.create(path)) {
    shell_.beep();
    return false;
  }

  bool ok = file.write(head.data(), head.size());
  for (int j = 0; j < trackChunks && ok; ++j) {
    std::vector<uint8_t> name;
    appendText(name, channelName(j));
    const uint32_t used = bufferExists[j] ? recordLengths[j] : 0;
    std::vector<uint8_t> chunk;
    appendChunkStart(chunk, static_cast<uint32_t>(name.size()) + used + 4);
    chunk.insert(chunk.end(), name.begin(), name.end());
    ok = file.write(chunk.data(), chunk.size());
    if (ok && used > 0)
      ok = recordBuffers[j].forEachPiece([&file](const uint8_t* bytes, size_t n) { return file.write(bytes, n); });
    std::vector<uint8_t> end;
    appendEndOfTrack(end);
    if (ok) ok = file.write(end.data(), end.size());
  }
  const uint8_t trailer = 0x00;
  if (ok) ok = file.write(&trailer, 1);
  if (!ok || !file.commit()) {
    reportDiskError(shell_);
    return false;
  }
  return true;
}

}  // namespace sonavine
