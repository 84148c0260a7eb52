// Writes the demo composition: six loops on six tracks, one minute at tempo
// 120. The committed demo/CPPP1.SON is this program's output; regenerate it
// from the demo folder with `make_demo CPPP1.SON` after changing anything here.

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iostream>

#include "files/composition_file.h"
#include "files/scale_file.h"
#include "cli/stderr_shell.h"
#include "engine/composition_model.h"
#include "loops/formula.h"

namespace sonavine {
namespace {

struct LoopShape {
  const char* name;
  ValueKind kind;
  int16_t channel;
  int16_t programOrController;
  std::initializer_list<int16_t> formula;
  double yFrom, yTo, zFrom, zTo;
  int16_t units, low, high;
  int16_t unitTimeStart, unitTimeEnd;
  int16_t symmetrical, randomTime, randomSpace;
  std::initializer_list<int> scale;  // pitch classes allowed; empty: every note
};

NotesFilter scaleFilter(std::initializer_list<int> pitchClasses) {
  return pitchClasses.size() == 0 ? NotesFilter::allAllowed() : pitchClassFilter(pitchClasses);
}

// Builds the loop in working copy 0 as the editor would, and stores it.
bool storeDemoLoop(CompositionModel& model, int slot, const LoopShape& s) {
  model.newLoop();
  LoopRecord& loop = model.workingLoops[0];
  std::snprintf(loop.name, sizeof loop.name, "%s", s.name);
  loop.valueKind = s.kind;
  loop.channel = s.channel;
  if (s.kind == kNotes)
    loop.program = s.programOrController;
  else
    loop.controller = s.programOrController;
  FormulaEntryFlags entry = FormulaEntryFlags::forLoop(loop);
  for (int16_t code : s.formula) {
    if (!entry.buttonEnabled(code) || !entry.append(loop, code, model.shell)) return false;
  }
  if (!CheckFormula(loop, model.shell)) return false;
  loop.yFrom = s.yFrom;
  loop.yTo = s.yTo;
  loop.zFrom = s.zFrom;
  loop.zTo = s.zTo;
  loop.units = s.units;
  loop.lowValue = s.low;
  loop.highValue = s.high;
  loop.unitTimeStart = s.unitTimeStart;
  loop.unitTimeEnd = s.unitTimeEnd;
  loop.symmetrical = s.symmetrical;
  loop.randomTime = s.randomTime;
  loop.randomSpace = s.randomSpace;
  ComputeValueTable(loop, model.shell);
  model.workingFilters[0] = scaleFilter(s.scale);
  model.storeLoop(0, slot);
  return model.slots[slot].loop != nullptr;
}

EventTime seconds(int s) { return tenthsToTime(10 * s); }

}  // namespace
}  // namespace sonavine

int main(int argc, char** argv) {
  using namespace sonavine;
  if (argc != 2) {
    std::cerr << "usage: make_demo OUT.SON\n";
    return 2;
  }
  StderrShell shell(std::cerr);
  CompositionModel model(shell);
  model.initComposition();

  const std::initializer_list<int> pentatonic = {0, 2, 4, 7, 9};
  const std::initializer_list<int> cMajor = {0, 2, 4, 5, 7, 9, 11};
  const LoopShape loops[] = {
      // A piano line that widens as Y grows, kept to C pentatonic.
      {"Melody", kNotes, 0, 0, {kTokenSinZ, kTokenTimes, kTokenY}, 40, 100, 0, 12.56, 48, 60, 84, 25, 25, 1, 0, 0,
       pentatonic},
      // A bass walking up with a wobble, one note per beat.
      {"Bass", kNotes, 1, 32, {kTokenZ, kTokenPlus, kTokenSinZ}, 0, 100, 0, 6.28, 16, 36, 48, 50, 50, 0, 0, 0,
       cMajor},
      // Slow pad chords, two seconds each.
      {"Pads", kNotes, 2, 89, {kTokenCosZ, kTokenTimes, kTokenY}, 100, 100, 0, 6.28, 8, 55, 67, 200, 200, 0, 0, 0,
       cMajor},
      // The pads wander between left and right (pan 20 to 108).
      {"Pan", kControl, 2, 10, {kTokenSinZ, kTokenTimes, kTokenY}, 100, 100, 0, 6.28, 40, 5120, 27648, 10, 10, 0, 0,
       0, {}},
      // Vibraphone figures that slow down and loosen up.
      {"Bells", kNotes, 3, 11,
       {kOpenBracket, kTokenY, kTokenTimes, kTokenSinZ, kCloseBracket, kTokenPlus, kTokenY}, 10, 30, 0, 18.84, 36,
       72, 96, 12, 25, 1, 3, 2, pentatonic},
      // Modulation swelling on the piano.
      {"Mod", kControl, 0, 1, {kTokenY}, 0, 100, 0, 6.28, 20, 0, 8192, 50, 50, 1, 0, 0, {}},
  };
  for (int slot = 0; slot < int(std::size(loops)); ++slot) {
    if (!storeDemoLoop(model, slot, loops[slot])) {
      std::cerr << "make_demo: loop " << loops[slot].name << " could not be built\n";
      return 1;
    }
  }

  model.insertEvent(0, 0, seconds(4));
  model.insertEvent(0, kSilenceCode, seconds(56));
  model.insertEvent(1, 1, seconds(0));
  model.insertEvent(1, kSilenceCode, seconds(58));
  model.insertEvent(2, 2, seconds(0));
  model.insertEvent(2, kSilenceCode, seconds(32));
  model.insertEvent(2, 2, seconds(40));
  model.insertEvent(3, 3, seconds(0));
  model.insertEvent(4, 4, seconds(16));
  model.insertEvent(4, kSilenceCode, seconds(48));
  model.insertEvent(5, 5, seconds(8));
  model.insertEvent(5, kSilenceCode, seconds(50));
  // The bells take over the melody's timing halfway through their part.
  model.promptTime = seconds(24);
  model.insertSyncTop(4, 0);

  const int16_t dynamics[] = {100, 110, 70, 127, 85, 127};
  for (int t = 0; t < int(std::size(dynamics)); ++t) model.playStates[t].velocity = dynamics[t];
  model.tempo = 120;
  model.timeBase = 240;
  model.sendProgramChange = 1;
  model.totalTenths = 600;
  model.totalTime = tenthsToTime(model.totalTenths);

  return saveComposition(model, argv[1]) == FileResult::Done ? 0 : 1;
}
