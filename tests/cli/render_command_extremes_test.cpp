// quivelda-cli render of compositions whose stored fields hold extreme
// values, one field at a time: every render ends cleanly, and the MIDI file
// it writes is well formed, has no data byte above 0x7F and leaves no note on.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "files/composition_file.h"
#include "tests/cli/cli_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/playback_rig.h"
#include "tests/support/smf_checker.h"

namespace sonavine {
namespace {

using testing::PlaybackRig;

using Apply = void (*)(CompositionModel&, int16_t);

// The name also becomes part of a test name, so it must be unique and made of letters, digits or
// underscores.
struct Field {
  const char* name;
  Apply apply;
};
// GoogleTest finds this by argument-dependent lookup; without it, a failing parameter would be
// printed as the raw bytes of its two pointers.
void PrintTo(const Field& f, std::ostream* os) { *os << f.name; }

// Both loops get the value, so it is played as Notes and as Control.
template <int16_t LoopRecord::*member>
void bothLoops(CompositionModel& m, int16_t v) {
  // The loop pointers are not checked, so slots 0 and 1 must already hold loops.
  for (int s : {0, 1}) (*m.slots[s].loop).*member = v;
}

const Field kFields[] = {
    {"channel", bothLoops<&LoopRecord::channel>},
    {"valueKind", bothLoops<&LoopRecord::valueKind>},
    {"program", bothLoops<&LoopRecord::program>},
    {"controller", bothLoops<&LoopRecord::controller>},
    {"units", bothLoops<&LoopRecord::units>},
    {"lowValue", bothLoops<&LoopRecord::lowValue>},
    {"highValue", bothLoops<&LoopRecord::highValue>},
    {"randomSpace", bothLoops<&LoopRecord::randomSpace>},
    {"symmetrical", bothLoops<&LoopRecord::symmetrical>},
    {"unitTimeStart", bothLoops<&LoopRecord::unitTimeStart>},
    {"unitTimeEnd", bothLoops<&LoopRecord::unitTimeEnd>},
    {"randomTime", bothLoops<&LoopRecord::randomTime>},
    {"values",
     [](CompositionModel& m, int16_t v) {
       // Overwrites the values in place, so each loop keeps its number of values.
       for (int s : {0, 1})
         for (int16_t& value : m.slots[s].loop->values) value = v;
     }},
    {"velocity",
     [](CompositionModel& m, int16_t v) {
       for (TrackPlayState& ps : m.playStates) ps.velocity = v;
     }},
    {"eventCode", [](CompositionModel& m, int16_t v) { (*m.tracks[2].block)[0].code = v; }},
    {"eventTime",
     [](CompositionModel& m, int16_t v) {
       // Entry 1 is the sync top; the loop start before it, entry 0, keeps its time.
       EventTime& t = (*m.tracks[2].block)[1].time;
       // The cast keeps only the low byte: 128 becomes -128, 1000 becomes -24 and -32768 becomes
       // 0.
       t.hours = t.minutes = t.seconds = t.tenths = static_cast<int8_t>(v);
     }},
    {"tempo", [](CompositionModel& m, int16_t v) { m.tempo = static_cast<uint16_t>(v); }},
    {"timeBase", [](CompositionModel& m, int16_t v) { m.timeBase = v; }},
    {"sendProgramChange", [](CompositionModel& m, int16_t v) { m.sendProgramChange = v; }},
    {"sendClock", [](CompositionModel& m, int16_t v) { m.sendClock = v; }},
    {"totalTenths", [](CompositionModel& m, int16_t v) { m.totalTenths = v; }},
};

// Covers both ends of int16_t and both sides of MIDI limits, such as 15 and 16 for channels and
// 127 and 128 for data bytes. The unsigned tempo takes -1 as 65535.
const int16_t kValues[] = {-32768, -129, -1, 0, 1, 15, 16, 95, 96, 100, 127, 128, 999, 1000, 3277, 32767};

// Two loops on four tracks, with a sync top and a silence, three seconds long.
void writeComposition(const Field& field, int16_t value, const std::string& path) {
  PlaybackRig rig;
  NotesFilter evenNotes;
  // Loop 0 holds 63 and 67, which are odd, so the filter does not allow all of its notes.
  for (int n = 0; n < kNotesFilterSize; n += 2) evenNotes.allowed[n] = 1;
  rig.storeLoop(0, {.channel = 1, .values = {60, 63, 67, 72}, .unitTime = 3, .unitTimeEnd = 8, .symmetrical = 1,
                    .program = 5, .randomSpace = 3, .randomTime = 2, .lowValue = 50, .highValue = 80},
                evenNotes);
  rig.storeLoop(1, {.channel = 2, .values = {0, 16000, 32767}, .unitTime = 4, .valueKind = kControl,
                    .randomSpace = 100, .highValue = 32767});
  rig.event(0, 0, 0);
  rig.event(1, 1, 0);
  rig.event(2, 0, 5);
  rig.event(2, kFirstSyncCode, 10);
  rig.event(0, kSilenceCode, 25);
  rig.model.totalTenths = 30;
  // Comes last: the setters need the loops and event blocks to exist, and the totalTenths case
  // would be undone by the assignment above.
  field.apply(rig.model, value);
  saveComposition(rig.model, path);
  ASSERT_TRUE(rig.shell.messages.empty());
}

class RenderExtremeValue : public ::testing::TestWithParam<Field> {};

// One test runs for each field and tries every value in turn; a failed ASSERT skips that field's
// remaining values, a failed EXPECT does not.
TEST_P(RenderExtremeValue, EndsCleanlyWithAWellFormedFile) {
  const Field& field = GetParam();
  for (int16_t value : kValues) {
    SCOPED_TRACE(::testing::Message() << field.name << " = " << value);
    writeComposition(field, value, "X.SON");
    const auto r = testing::runProgram("quivelda-cli", "render X.SON OUT.MID");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string error;
    const auto smf = testing::checkSmf(testing::readFileBytes("OUT.MID"), error);
    ASSERT_TRUE(smf) << error;
    EXPECT_TRUE(testing::notesLeftOn(*smf).empty());
    // Otherwise a later render that wrote nothing could pass on this file's bytes.
    std::remove("OUT.MID");
  }
}

// The generator ends each test name with the field, as in EndsCleanlyWithAWellFormedFile/tempo, so
// one field can be run by filter.
INSTANTIATE_TEST_SUITE_P(EveryField, RenderExtremeValue, ::testing::ValuesIn(kFields),
                         [](const ::testing::TestParamInfo<Field>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonavine
