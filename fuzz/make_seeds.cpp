// Writes the small seed corpora of the fuzzers with the program's own
// writers: make_seeds DIR writes DIR/composition/*, DIR/configuration/* and
// DIR/play/* (the demo, and compositions shaped like the tests' fixtures:
// formulas of every kind, both loop kinds with random deviation, sync tops,
// a long composition that fast-forwards, damaged fields).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "files/composition_file.h"
#include "files/configuration_file.h"
#include "engine/composition_model.h"
#include "loops/formula.h"
#include "tests/support/recording_shell.h"

namespace fs = std::filesystem;
using namespace sonavine;

namespace {

// The whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<char> contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the bytes by value because it cuts its own copy, so one source can be written whole and
// truncated. A keep beyond the size writes everything.
void writeTo(const fs::path& path, std::vector<char> bytes, size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A loop in working copy 0 with the given formula, range and timing, stored
// in slot.
void storeFormulaLoop(CompositionModel& model, Shell& shell, int slot, std::initializer_list<int16_t> tokens,
                      int16_t kind, int16_t low, int16_t high, int16_t unitTime, int16_t randomSpace) {
  model.newLoop();
  LoopRecord& loop = model.workingLoops[0];
  for (int16_t code : tokens) appendToken(loop, code, shell);
  loop.valueKind = kind;
  // Channel, random time and symmetry follow from the slot so that the loops differ: slot 4 gets
  // channel 4, random time 1 and no symmetry, slot 1 is symmetrical.
  loop.channel = static_cast<int16_t>(slot % 16);
  loop.lowValue = low;
  loop.highValue = high;
  loop.unitTimeStart = unitTime;
  loop.unitTimeEnd = static_cast<int16_t>(unitTime * 3);
  loop.randomSpace = randomSpace;
  loop.randomTime = static_cast<int16_t>(slot % 3);
  loop.symmetrical = static_cast<int16_t>(slot % 2);
  // The table comes after the formula and the fields above, and before storeLoop, so that the slot
  // receives the finished loop. CheckFormula is not called first, as the loop editor does before a
  // play, so odd formulas get stored too.
  ComputeValueTable(loop, shell);
  model.storeLoop(0, slot);
}

void writePlaySeeds(const fs::path& dir, Shell& shell) {
  fs::create_directories(dir);
  // Without overwrite_existing a second run into the same folder would throw here.
  fs::copy_file(fs::path(SONAVINE_SOURCE_DIR) / "demo" / "CPPP1.SON", dir / "demo.son",
                fs::copy_options::overwrite_existing);

  CompositionModel model(shell);
  model.initComposition();
  // The value-table cases of the formula tests, and brackets without an operand.
  storeFormulaLoop(model, shell, 0, {kTokenY}, kNotes, 20, 80, 5, 0);
  storeFormulaLoop(model, shell, 1, {kTokenSinZ, kTokenTimes, kTokenY}, kNotes, 20, 80, 3, 4);
  // (Y + Z) x Y - Z, over the widest control range.
  storeFormulaLoop(model, shell, 2, {kOpenBracket, kTokenY, kTokenPlus, kTokenZ, kCloseBracket, kTokenTimes, kTokenY,
                                     kTokenMinus, kTokenZ},
                   kControl, 0, 32767, 7, 900);
  storeFormulaLoop(model, shell, 3, {kTokenY, kTokenDivide, kTokenZ}, kControl, 100, 20000, 2, 0);
  storeFormulaLoop(model, shell, 4, {kOpenBracket, kCloseBracket, kTokenPlus}, kNotes, 0, 127, 1, 127);
  NotesFilter cMajor{};
  // Bit n of 0xAB5 stands for pitch class n: bits 0, 2, 4, 5, 7, 9 and 11 are set, the scale of C
  // major.
  for (int n = 0; n < kNotesFilterSize; ++n) cMajor.allowed[n] = (0xAB5 >> (n % 12)) & 1;
  *model.slots[1].filter = cMajor;
  // Track t starts loop t at 2 x t tenths, so track 3 enters with loop 3 at 0.6 seconds and the
  // loops overlap.
  for (int t = 0; t < 5; ++t) model.insertEvent(t, static_cast<int16_t>(t), tenthsToTime(2 * t));
  model.insertEvent(5, 1, tenthsToTime(0));
  model.insertEvent(5, static_cast<int16_t>(kFirstSyncCode + 2), tenthsToTime(15));
  model.insertEvent(0, kSilenceCode, tenthsToTime(20));
  model.insertEvent(0, 3, tenthsToTime(25));
  model.playStates[2].velocity = 90;
  model.sendClock = 1;
  model.sendStart = 1;
  model.sendStop = 1;
  model.tempo = 350;
  model.timeBase = 768;
  // Four seconds, past the last event at 25 tenths.
  model.totalTenths = 40;
  saveComposition(model, (dir / "formulas.son").string());

  // Long enough that a play from near its end fast-forwards through events.
  model.totalTenths = 36000;
  // The same model goes on: this seed holds the events above as well, now within a total of 36000
  // tenths, an hour.
  model.timeBase = 0;
  // The loops enter again in reverse: track 0 takes loop 4 at 31 tenths, track 4 takes loop 0 at
  // 35.
  for (int t = 0; t < 5; ++t) model.insertEvent(t, static_cast<int16_t>(4 - t), tenthsToTime(31 + t));
  saveComposition(model, (dir / "long.son").string());

  // Fields no editor writes, as a damaged file holds them.
  for (int s = 0; s < 5; ++s) {
    // Written straight into the stored loops, past the working copy, so the value tables computed
    // above stay beside fields that no longer match them.
    LoopRecord& loop = *model.slots[s].loop;
    loop.channel = static_cast<int16_t>(100 + 16 * s);
    loop.program = 128;
    loop.controller = -1;
    // Runs from -2 to 2 over the five slots, so kinds on both sides of zero occur.
    loop.valueKind = static_cast<int16_t>(s - 2);
    loop.unitTimeStart = 0;
    loop.unitTimeEnd = -5;
    loop.randomTime = -1;
    loop.randomSpace = 32767;
    loop.lowValue = 300;
    loop.highValue = -300;
    loop.units = 1200;
    loop.lastToken = 40;
  }
  for (TrackPlayState& ps : model.playStates) ps.velocity = -1;
  model.tempo = 0;
  model.timeBase = -48;
  model.totalTenths = -1;
  // Saved last because the damage stays in the model and would spoil any seed written after it.
  saveComposition(model, (dir / "damaged.son").string());
}

}  // namespace

// Exits with 2 on wrong usage, with 1 when the shell received any message while the seeds were
// made, otherwise with 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  // Made absolute before the current directory changes; a relative DIR would otherwise point
  // inside the work folder.
  const fs::path out = fs::absolute(argv[1]);
  fs::create_directories(out / "composition");
  fs::create_directories(out / "configuration");
  const fs::path work = fs::temp_directory_path() / "sonavine-seeds";
  fs::create_directories(work);
  // The bare names used below, such as EMPTY.SON and Sonavine.CFA, land in this folder.
  fs::current_path(work);

  testing::RecordingShell shell;
  CompositionModel model(shell);
  model.initComposition();
  saveComposition(model, "EMPTY.SON");

  // Two loops (one with its filter, one without) and a few events.
  model.newLoop();
  // Fills the table by hand, without a formula: 51 values from 20 to 70.
  for (int i = 0; i <= 50; ++i) model.workingLoops[0].values[i] = static_cast<int16_t>(20 + i);
  model.storeLoop(0, 0);
  // Sets only the loop of slot 1, where storeLoop would go through the whole slot; this is the
  // loop without a filter.
  model.slots[1].loop = std::make_unique<LoopRecord>(model.workingLoops[0]);
  model.insertEvent(0, 0, tenthsToTime(0));
  model.insertEvent(0, kSilenceCode, tenthsToTime(50));
  model.insertEvent(1, 1, tenthsToTime(10));
  model.insertEvent(1, kFirstSyncCode, tenthsToTime(20));
  model.timeBase = 96;
  model.totalTenths = 600;
  saveComposition(model, "LOOPS.SON");

  const std::vector<char> empty = contents("EMPTY.SON");
  const std::vector<char> loops = contents("LOOPS.SON");
  writeTo(out / "composition" / "empty.son", empty, empty.size());
  writeTo(out / "composition" / "loops.son", loops, loops.size());
  writeTo(out / "composition" / "cut-in-loop.son", loops, 1000);
  // Drops the last 40 bytes, so the file ends early near its end rather than inside a loop.
  writeTo(out / "composition" / "cut-in-tracks.son", loops, loops.size() - 40);

  ConfigurationFile config(model, shell);
  // Writes Sonavine.CFA in the work folder, from where it is read back and copied out whole and
  // cut.
  config.writeDefaultConfiguration();
  const std::vector<char> defaults = contents("Sonavine.CFA");
  writeTo(out / "configuration" / "default.cfa", defaults, defaults.size());
  writeTo(out / "configuration" / "cut.cfa", defaults, 1000);

  writePlaySeeds(out / "play", shell);

  // Steps out of the work folder before deleting it, so that the process does not stand in a
  // removed directory.
  fs::current_path(out);
  fs::remove_all(work);
  return shell.messages.empty() ? 0 : 1;
}
