// info FILE.SON: the loops, the events of each track, the settings and the
// total time, for a person to read.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/session.h"

namespace sonavine {
namespace {

// Stored texts are bounded fields that a damaged file may leave unterminated
// or fill with control bytes; print only what is safe to show.
std::string fieldText(const char* field, size_t size) {
  // strnlen stops at the field's size when it finds no zero, so nothing past the field is read.
  std::string out(field, strnlen(field, size));
  // Works byte by byte: an accented letter stored as two UTF-8 bytes prints as two question marks.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  return out;
}

std::string loopName(const LoopRecord& loop) { return fieldText(loop.name, sizeof loop.name); }

// One hour, two minutes, five seconds and three tenths print as 1:02:05.3.
std::string timeText(const EventTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d.%d", t.hours, t.minutes, t.seconds, t.tenths);
  return buf;
}

const char* onOff(int16_t flag) { return flag ? "on" : "off"; }

// A kind that is neither notes nor control prints as its number, so an odd record still gets its
// line in the list.
std::string kindText(int16_t kind) {
  if (kind == kNotes) return "Notes";
  if (kind == kControl) return "Control";
  return "kind " + std::to_string(kind);
}

// A slot without a filter and one whose filter allows the full range read the same. A non-zero
// byte counts as allowed, so 12 of them give "12 of 128 notes".
std::string filterText(const LoopSlot& slot) {
  if (!slot.filter) return "all notes";
  const int allowed = static_cast<int>(std::count_if(std::begin(slot.filter->allowed),
                                                     std::end(slot.filter->allowed),
                                                     [](uint8_t b) { return b != 0; }));
  if (allowed == kNotesFilterSize) return "all notes";
  return std::to_string(allowed) + " of 128 notes";
}

void printSettings(const CompositionModel& m, std::ostream& out) {
  out << "Settings\n"
      << "  tempo " << m.tempo << ", time base " << m.timeBase << '\n'
      << "  program change " << onOff(m.sendProgramChange) << ", start " << onOff(m.sendStart)
      << ", stop " << onOff(m.sendStop) << ", timing clock " << onOff(m.sendClock) << '\n'
      << "  total time " << timeText(tenthsToTime(m.totalTenths)) << " (" << m.totalTenths
      << " tenths)\n";
}

void printLoops(const CompositionModel& m, std::ostream& out) {
  int count = 0;
  // Adds 1 for a slot that holds a loop. The heading shows the total, so it is needed before the
  // listing pass.
  for (const LoopSlot& s : m.slots) count += s.loop != nullptr;
  out << "\nLoops (" << count << ")\n";
  if (count == 0) return;
  out << "  slot name      kind    chan  prog/ctrl  units  range        formula\n";
  // The number printed is the slot's index, so empty slots leave gaps; eventText names loops by
  // the same number.
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!m.slots[slot].loop) continue;
    const LoopRecord& l = *m.slots[slot].loop;
    const std::string number = l.valueKind == kControl ? "ctrl " + std::to_string(l.controller)
                                                       : "prog " + std::to_string(l.program);
    const std::string range = std::to_string(l.lowValue) + ".." + std::to_string(l.highValue);
    char line[256];
    // The column widths match the heading above. The strings built inside the call live until it
    // returns, which keeps their c_str() pointers valid.
    std::snprintf(line, sizeof line, "  %4d %-9s %-7s %4d  %-9s  %5d  %-11s  %s\n", slot, loopName(l).c_str(),
                  kindText(l.valueKind).c_str(), l.channel, number.c_str(), l.units, range.c_str(),
                  fieldText(l.formulaText, sizeof l.formulaText).c_str());
    out << line;
    std::snprintf(line, sizeof line,
                  "       Y %g..%g, Z %g..%g, unit %d..%d hundredths, random time %d, random space %d, "
                  "%s, %s\n",
                  l.yFrom, l.yTo, l.zFrom, l.zTo, l.unitTimeStart, l.unitTimeEnd, l.randomTime,
                  l.randomSpace, l.symmetrical ? "back and forth" : "forward", filterText(m.slots[slot]).c_str());
    out << line;
  }
}

// The slot range is tested first, with its lower bound, so a negative code cannot index the slots.
// For synchronisation, kFirstSyncCode + 2 names track 2.
std::string eventText(const CompositionModel& m, int16_t code) {
  if (code >= 0 && code < kSlots) {
    const auto& loop = m.slots[code].loop;
    std::string text = "loop ";
    text += std::to_string(code);
    text += ' ';
    // An event can name a slot that holds no loop, so the pointer is tested before the name is
    // read.
    text += loop ? loopName(*loop) : "(empty slot)";
    return text;
  }
  if (code == kSilenceCode) return "silence";
  if (code >= kFirstSyncCode && code <= kLastSyncCode)
    return "synchronise with track " + std::to_string(code - kFirstSyncCode);
  return "unknown code " + std::to_string(code);
}

void printTracks(const CompositionModel& m, std::ostream& out) {
  out << "\nTracks\n";
  for (int t = 0; t < kTracks; ++t) {
    const TrackEventList& list = m.tracks[t];
    // lastEventIndex is an index, not a count: 4 means five events, while -1 or a missing block
    // means none. The cap keeps a larger index from a damaged file inside the block.
    const int last = list.block ? std::min<int>(list.lastEventIndex, kEventsPerTrack - 1) : -1;
    out << "  track " << t << ", dynamic " << m.playStates[t].velocity << ", ";
    if (last < 0) {
      out << "no events\n";
      continue;
    }
    out << last + 1 << (last == 0 ? " event\n" : " events\n");
    for (int i = 0; i <= last; ++i) {
      const TrackEvent& e = (*list.block)[i];
      out << "    " << timeText(e.time) << "  " << eventText(m, e.code) << '\n';
    }
  }
}

}  // namespace

// A wrong number of words returns 2 without a message, since main prints the usage line for that
// code. Nothing goes to out until the file has loaded, so a failed load leaves no partial listing
// there.
int infoCommand(CommandArgs args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return 2;
  CliSession session(err);
  if (!session.load(args[0])) return 1;
  out << "Composition " << args[0] << "\n\n";
  printSettings(session.model, out);
  printLoops(session.model, out);
  printTracks(session.model, out);
  return 0;
}

}  // namespace sonavine
