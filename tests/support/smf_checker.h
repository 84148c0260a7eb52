#pragma once
// A strict reader of the Standard MIDI Files the program writes, for tests:
// mido and midicsv accept a trailing byte and leave an SMPTE division
// undecoded, so the chunk structure, the lengths, the division bytes and
// the trailing 0x00 are checked here.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/file_bytes.h"

namespace sonavine::testing {

struct SmfEvent {
  uint32_t delta = 0;
  std::vector<uint8_t> bytes;  // status and data, or 0xFF, type and the meta data
  bool operator==(const SmfEvent&) const = default;
};

struct SmfTrack {
  uint32_t length = 0;
  std::vector<SmfEvent> events;
};

struct SmfFile {
  uint16_t format = 0;
  uint16_t trackCount = 0;
  uint8_t division[2] = {};
  std::vector<SmfTrack> tracks;
};

// Parses the file, requiring: one header of length 6, exactly trackCount
// chunks whose lengths end on their end-of-track event, full status bytes
// (no running status), channel data bytes below 0x80, and one trailing 0x00.
// On failure, error says why.
inline std::optional<SmfFile> checkSmf(const std::vector<uint8_t>& b, std::string& error) {
  size_t p = 0;
  auto need = [&](size_t n) { return p + n <= b.size(); };
  auto big = [&](int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[p++];
    return v;
  };
  auto varLen = [&](size_t end, uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      if (p >= end) return false;
      const uint8_t c = b[p++];
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return true;
    }
    return false;
  };
  auto fail = [&](const std::string& why) {
    error = why + " at offset " + std::to_string(p);
    return std::nullopt;
  };

  SmfFile f;
  if (!need(14) || std::string(b.begin(), b.begin() + 4) != "MThd") return fail("no MThd");
  p = 4;
  if (big(4) != 6) return fail("header length not 6");
  f.format = static_cast<uint16_t>(big(2));
  f.trackCount = static_cast<uint16_t>(big(2));
  f.division[0] = b[p++];
  f.division[1] = b[p++];
  for (int t = 0; t < f.trackCount; ++t) {
    if (!need(8) || std::string(b.begin() + p, b.begin() + p + 4) != "MTrk") return fail("no MTrk");
    p += 4;
    SmfTrack track;
    track.length = big(4);
    if (!need(track.length)) return fail("chunk runs past the end");
    const size_t end = p + track.length;
    bool ended = false;
    while (p < end) {
      if (ended) return fail("event after end of track");
      SmfEvent e;
      if (!varLen(end, e.delta)) return fail("bad delta");
      if (p >= end) return fail("no status");
      const uint8_t status = b[p];
      if (status < 0x80) return fail("running status");
      size_t size = 0;
      if (status == 0xFF) {
        if (p + 2 > end) return fail("short meta");
        size_t q = p;
        p += 2;
        uint32_t len = 0;
        if (!varLen(end, len)) return fail("bad meta length");
        size = (p - q) + len;
        p = q;
        ended = b[p + 1] == 0x2F;
      } else {
        const uint8_t kind = status & 0xF0;
        size = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
      }
      if (p + size > end) return fail("event runs past its chunk");
      if (status != 0xFF)
        for (size_t i = 1; i < size; ++i)
          if (b[p + i] > 0x7F) return fail("data byte above 0x7F");
      e.bytes.assign(b.begin() + p, b.begin() + p + size);
      p += size;
      track.events.push_back(std::move(e));
    }
    if (!ended) return fail("chunk without end of track");
    f.tracks.push_back(std::move(track));
  }
  if (p + 1 != b.size() || b[p] != 0x00) return fail("no single trailing 0x00");
  return f;
}

// The (channel, note) pairs still on at the end of the file: a note on
// with a velocity is ended by a note off or a note on with velocity 0.
inline std::set<std::pair<int, int>> notesLeftOn(const SmfFile& smf) {
  std::set<std::pair<int, int>> on;
  for (const SmfTrack& track : smf.tracks)
    for (const SmfEvent& e : track.events) {
      const uint8_t kind = e.bytes[0] & 0xF0;
      if (kind != 0x80 && kind != 0x90) continue;
      const std::pair<int, int> note{e.bytes[0] & 0x0F, e.bytes[1]};
      if (kind == 0x90 && e.bytes[2] > 0)
        on.insert(note);
      else
        on.erase(note);
    }
  return on;
}

}  // namespace sonavine::testing
