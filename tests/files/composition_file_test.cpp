/*
 * Tests loading and saving of .SON compositions through the raw bytes, the model's state, the
 * messages shown and the path kept in the configuration. SonFile builds the input piece by piece,
 * sharing only the loop and filter codecs with the program, so a layout mistake made by both save
 * and load still shows. A file is a 10-byte signature, 100 loop slots, 16 track blocks and a
 * 4-byte length. A load applies them to the model in that order, so one that stops leaves the
 * earlier parts new and the later parts old.
 */
#include "files/composition_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/configuration_file.h"
#include "engine/byte_codec.h"
#include "engine/composition_model.h"
#include "tests/support/recording_shell.h"
#include "tests/support/failing_disk.h"
#include "tests/support/file_bytes.h"
#include "tests/support/odd_files.h"

namespace sonavine {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::writeFileBytes;

using Bytes = std::vector<uint8_t>;

// The casts are written out because brace initialisation refuses to narrow an int variable to
// int8_t.
EventTime at(int h, int m, int s, int t) { return EventTime{int8_t(h), int8_t(m), int8_t(s), int8_t(t)}; }

// The six settings every track block carries.
struct Settings {
  // The defaults are those of an untouched composition. The members stand in the order of the
  // words in a track block, and the positional initialisers further down rely on that order.
  int16_t programChange = 1, start = 0, stop = 0, clock = 0, tempo = 240, timeBase = 240;
};

// Composes a .SON file piece by piece, so each fixture shows the bytes at fault.
struct SonFile {
  // Open to the tests, so that they can cut or patch a finished file.
  Bytes bytes;

  // Appends and returns the object, so calls chain in file order. Nothing checks that the pieces
  // make a whole file, which is what lets the tests build damaged ones.
  SonFile& raw(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  // The length is explicit because the pieces contain zero bytes. With n = 3 a two-character
  // literal brings its terminator along: text("@1", 3) appends '@', '1' and 0.
  SonFile& text(const char* s, size_t n) { return raw(Bytes(s, s + n)); }
  // Low byte first: 240 becomes F0 00 and -1 becomes FF FF.
  SonFile& word(int16_t v) { return raw({uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)}); }
  // Nine letters and the literal's terminating zero, which belongs to the signature.
  SonFile& signature() { return text("SonavineA", 10); }
  // An empty slot is its three-byte tag of zeros with no data behind it.
  SonFile& emptySlots(int n) {
    for (int i = 0; i < n; ++i) raw({0, 0, 0});
    return *this;
  }
  // Appends the 2209 bytes of the record without a tag, so the caller must put the tag in front.
  SonFile& loop(const LoopRecord& loop) {
    const LoopBytes b = encodeLoop(loop);
    return raw(Bytes(b.begin(), b.end()));
  }
  // Appends 128 bytes, which belong directly behind a loop tagged "@1". Behind a loop tagged "@@"
  // they would be read as the tags of the next slots.
  SonFile& filter(const NotesFilter& filter) {
    const FilterBytes b = encodeFilter(filter);
    return raw(Bytes(b.begin(), b.end()));
  }
  // Twenty bytes: eight words and four zero bytes. lastIndex is the number of events minus one, so
  // -1 announces an empty track and 2 announces three events, which the caller appends with
  // event().
  SonFile& trackHeader(int16_t lastIndex, int16_t velocity, const Settings& s) {
    word(lastIndex).word(velocity).word(s.programChange).word(s.start).word(s.stop).word(s.clock);
    return word(s.tempo).word(s.timeBase).raw({0, 0, 0, 0});
  }
  // Written by hand instead of with encodeEvent, so that the loader is checked against an
  // independent layout.
  SonFile& event(int16_t code, EventTime time) {
    return word(code).raw({uint8_t(time.hours), uint8_t(time.minutes), uint8_t(time.seconds), uint8_t(time.tenths)});
  }
  SonFile& emptyTracks(int n, const Settings& s = {}) {
    for (int i = 0; i < n; ++i) trackHeader(-1, 127, s);
    return *this;
  }
  // ByteWriter fills a buffer that exists already, so the four bytes are made first.
  SonFile& total(int32_t tenths) {
    Bytes b(4);
    ByteWriter(b).i32(tenths);
    return raw(b);
  }
  // No loops, no events, the given settings.
  static SonFile empty(const Settings& s = {}, int32_t tenths = 1800) {
    // 10 + 100 * 3 + 16 * 20 + 4 = 634 bytes. The default length of 1800 tenths is three minutes.
    SonFile f;
    f.signature().emptySlots(100).emptyTracks(16, s).total(tenths);
    return f;
  }
  void writeTo(const std::string& path) const { writeFileBytes(path, bytes); }
};

// Makes a loop whose fields lie within the ranges the loader keeps, so that it comes back from a
// file unchanged. units doubles as the index of the marked value, so it must be a valid index of
// values. The name is copied without a length test and has to fit.
LoopRecord namedLoop(const char* name, int16_t units = 50) {
  LoopRecord loop;
  std::strcpy(loop.name, name);
  std::strcpy(loop.formulaText, "V =");
  loop.units = units;
  loop.lowValue = 20;
  loop.highValue = 80;
  loop.unitTimeStart = loop.unitTimeEnd = 5;
  // A single value other than zero shows whether the values were carried over, and is missing when
  // a record is cut short before it.
  loop.values[units] = 42;
  return loop;
}

// Allows every second note, a pattern that allAllowed() cannot produce, so a filter that was lost
// and replaced by the default shows.
NotesFilter evenNotes() {
  NotesFilter f;
  for (int n = 0; n < kNotesFilterSize; n += 2) f.allowed[n] = 1;
  return f;
}

// Gives a test an initialised composition and a configuration whose path is CPPP1.SON at first.
// Tests of failed loads and saves expect to find that path again.
class CompositionFileTest : public ::testing::Test {
 protected:
  CompositionFileTest() : model(shell), config(model, shell) {
    model.initComposition();
    config.readConfiguration();
    // Drops what the set-up may have recorded, so the tests can compare messages and log as a
    // whole.
    shell.clear();
  }

  // An "old" composition: loops in slots 0..9, three events on every track.
  void fillWithOldComposition() {
    for (int s = 0; s < 10; ++s) {
      model.workingLoops[0] = namedLoop("old");
      model.workingFilters[0] = NotesFilter::allAllowed();
      model.storeLoop(0, s);
    }
    for (int t = 0; t < kTracks; ++t) {
      // Codes 0, 1 and 2 at 0, 1 and 2 seconds, so lastEventIndex becomes 2. That index and the
      // velocity of 33 tell an old track from one loaded from an empty block, which has -1 and
      // 127.
      for (int i = 0; i < 3; ++i) model.insertEvent(t, static_cast<int16_t>(i), tenthsToTime(10 * i));
      model.playStates[t].velocity = 33;
    }
  }
  // Asks the configuration and not the model, because the two paths differ after a load that
  // stopped. The zeroed buffer is returned as a C string.
  std::string configuredPath() {
    char path[kPathBytes] = {};
    config.configRead(kPathOffset, path, kPathBytes);
    return path;
  }
  // A wrong count does not end the test, so the first message is still compared when several were
  // shown. The reference points into shell.messages and must not be used after shell.clear().
  const Message& onlyMessage() {
    EXPECT_EQ(shell.messages.size(), 1u);
    return shell.messages.at(0);
  }

  // The shell is declared first because the model and the configuration are constructed with it,
  // and members are built in the order of their declaration.
  testing::RecordingShell shell;
  CompositionModel model;
  ConfigurationFile config;
};

// Compares a save with the hand-built file, then loads it over a filled composition. Loading an
// empty file has to release loops, filters and event blocks and reset the velocities, not merely
// add nothing.
TEST_F(CompositionFileTest, EmptyCompositionIs634BytesAndReloadsUnchanged) {
  saveComposition(model, "EMPTY.SON");
  const Bytes saved = readFileBytes("EMPTY.SON");
  EXPECT_EQ(saved, SonFile::empty().bytes);
  EXPECT_EQ(saved.size(), 634u);

  fillWithOldComposition();
  loadComposition(model, "EMPTY.SON", &config);

  for (const LoopSlot& slot : model.slots) EXPECT_FALSE(slot.loop || slot.filter);
  for (int t = 0; t < kTracks; ++t) {
    EXPECT_EQ(model.tracks[t].lastEventIndex, -1);
    EXPECT_FALSE(model.tracks[t].block);
    EXPECT_EQ(model.playStates[t].velocity, 127);
  }
  // Old data that the load failed to clear would change the bytes of this second save.
  saveComposition(model, "AGAIN.SON");
  EXPECT_EQ(readFileBytes("AGAIN.SON"), saved);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
}

TEST_F(CompositionFileTest, LoopsFiltersEventsAndSettingsSurviveARoundTrip) {
  // 999 is the highest number of units a loop keeps. 100.25 is exact in binary, so the records can
  // be compared for equality.
  model.workingLoops[0] = namedLoop("withflt", 999);
  model.workingLoops[0].yTo = 100.25;
  model.workingFilters[0] = evenNotes();
  model.storeLoop(0, 3);
  // Set directly, because storeLoop() would give the slot a filter as well.
  model.slots[7].loop = std::make_unique<LoopRecord>(namedLoop("noflt", 1));  // "@@": no filter block
  model.insertEvent(2, 3, at(0, 0, 1, 5));
  model.insertEvent(2, kSilenceCode, at(0, 0, 9, 0));
  model.insertEvent(15, 7, at(1, 2, 3, 4));
  model.playStates[2].velocity = 90;
  // These settings differ from their defaults, so a field that the load skipped would show in the
  // fresh model.
  model.tempo = 120;
  model.timeBase = 480;
  model.sendClock = 1;
  model.sendProgramChange = 0;
  model.totalTenths = 623;
  saveComposition(model, "FULL.SON");
  const Bytes saved = readFileBytes("FULL.SON");
  // A loop with its filter adds 2209 + 128 = 2337 bytes, a loop alone 2209 and an event 6, which
  // makes 5198 in all.
  EXPECT_EQ(saved.size(), 634u + 2337 + 2209 + 3 * 6);
  // Slot 3's tag, and slot 7's behind slots 0..6.
  EXPECT_EQ(Bytes(saved.begin() + 10 + 9, saved.begin() + 10 + 12), (Bytes{'@', '1', 0}));
  // Behind slot 3's tag come its 2337 bytes and then the nine bytes of the empty slots 4 to 6.
  EXPECT_EQ(Bytes(saved.begin() + 10 + 9 + 3 + 2337 + 9, saved.begin() + 10 + 9 + 3 + 2337 + 12),
            (Bytes{'@', '@', 0}));

  // A second model, so that nothing can pass just because it was there before the load.
  CompositionModel loaded(shell);
  loaded.initComposition();
  loadComposition(loaded, "FULL.SON", &config);

  ASSERT_TRUE(loaded.slots[3].loop && loaded.slots[3].filter);
  EXPECT_EQ(*loaded.slots[3].loop, *model.slots[3].loop);
  EXPECT_EQ(*loaded.slots[3].filter, evenNotes());
  ASSERT_TRUE(loaded.slots[7].loop);
  EXPECT_FALSE(loaded.slots[7].filter);
  EXPECT_EQ(*loaded.slots[7].loop, *model.slots[7].loop);
  EXPECT_EQ(loaded.tracks[2].lastEventIndex, 1);
  EXPECT_EQ((*loaded.tracks[2].block)[1], (TrackEvent{kSilenceCode, at(0, 0, 9, 0)}));
  EXPECT_EQ((*loaded.tracks[15].block)[0], (TrackEvent{7, at(1, 2, 3, 4)}));
  EXPECT_EQ(loaded.playStates[2].velocity, 90);
  EXPECT_EQ(loaded.tempo, 120);
  EXPECT_EQ(loaded.timeBase, 480);
  EXPECT_EQ(loaded.sendClock, 1);
  EXPECT_EQ(loaded.sendProgramChange, 0);
  EXPECT_EQ(loaded.totalTenths, 623);
  // The test set only the tenths. The split time is worked out on loading: 623 tenths are 1
  // minute, 2 seconds and 3 tenths.
  EXPECT_EQ(loaded.totalTime, at(0, 1, 2, 3));
  EXPECT_STREQ(loaded.compositionPath, "FULL.SON");
  EXPECT_EQ(configuredPath(), "FULL.SON");

  saveComposition(loaded, "FULL2.SON");
  EXPECT_EQ(readFileBytes("FULL2.SON"), saved);
  EXPECT_TRUE(shell.messages.empty());
  // Two saves and one load leave a single pair, so it is loading that switches the pointer and not
  // saving.
  EXPECT_EQ(shell.log, (std::vector<std::string>{"wait", "arrow"}));
}

// The signature has to be checked before anything is released, so that loops, events and path
// survive a foreign file. A file too short to hold the signature gets the same message and not the
// disk error.
TEST_F(CompositionFileTest, WrongSignatureChangesNothing) {
  fillWithOldComposition();
  std::strcpy(model.compositionPath, "OLD.SON");
  std::vector<Bytes> files;
  files.push_back(Bytes{'S', 'o', 'n', 'a', 'v', 'i', 'n', 'e', 'A'});  // 9 bytes
  for (int i = 0; i < 10; ++i) {
    Bytes b = SonFile::empty().bytes;
    // Flipping this bit turns 'S' into 's', so the comparison must be exact in case too. At
    // position 9 it turns the closing zero into a space.
    b[i] ^= 0x20;  // one byte of the signature differs
    files.push_back(b);
  }
  for (const Bytes& bytes : files) {
    // The trace shows at most ten bytes, and min() keeps it inside the 9-byte file.
    SCOPED_TRACE(::testing::PrintToString(Bytes(bytes.begin(), bytes.begin() + std::min<size_t>(10, bytes.size()))));
    shell.clear();
    writeFileBytes("ODD.SON", bytes);

    loadComposition(model, "ODD.SON", &config);

    const Message& m = onlyMessage();
    EXPECT_EQ(m.text, "! This is not a Sonavine file !");
    EXPECT_EQ(m.caption, "ODD.SON");
    EXPECT_EQ(m.icon, MessageIcon::Error);
    EXPECT_EQ(m.owner, MessageOwner::None);
    EXPECT_STREQ(model.compositionPath, "OLD.SON");
    EXPECT_TRUE(model.slots[9].loop);
    EXPECT_EQ(model.tracks[0].lastEventIndex, 2);
    // This box comes before the file is closed (the disk errors come after).
    EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{"ODD.SON at ! This is not a Sonavine file !"});
  }
  // None of the eleven files may have reached the configuration.
  EXPECT_EQ(configuredPath(), "CPPP1.SON");
}

TEST_F(CompositionFileTest, MissingFileIsABadFile) {
  loadComposition(model, "NOWHERE.SON", &config);
  const Message& m = onlyMessage();
  EXPECT_EQ(m.text, "Bad file");
  EXPECT_EQ(m.caption, "NOWHERE.SON");
  EXPECT_EQ(m.icon, MessageIcon::Warning);
  EXPECT_EQ(m.owner, MessageOwner::None);
  // The pointer has to be an arrow again when the load ends early, or the user would be left with
  // the wait pointer.
  EXPECT_EQ(shell.log.back(), "arrow");
}

// Opening a FIFO for reading normally blocks until a writer comes, so a load that simply opened
// the path would hang here instead of failing.
TEST_F(CompositionFileTest, AFifoOrADirectoryIsABadFileAtOnce) {
  fillWithOldComposition();
  for (testing::OddFile kind : testing::kOddFiles) {
    SCOPED_TRACE(testing::describe(kind));
    shell.clear();
    // The name is used again for each kind. On the first pass there is nothing to remove, and
    // remove() then just returns false.
    std::filesystem::remove("ODD.SON");
    ASSERT_TRUE(testing::makeOddFile(kind, "ODD.SON"));

    loadComposition(model, "ODD.SON", &config);

    const Message& m = onlyMessage();
    EXPECT_EQ(m.text, "Bad file");
    EXPECT_EQ(m.caption, "ODD.SON");
    EXPECT_TRUE(model.slots[9].loop);
    EXPECT_EQ(model.tracks[0].lastEventIndex, 2);
    EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
  }
}

// A tag is "@@" or "@1" with a closing zero, and the other values tried here mean a slot without
// data. Misreading a tag shifts everything behind it, so the later slots check the reader's
// position too.
TEST_F(CompositionFileTest, OnlyTheTwoExactTagsHoldALoop) {
  SonFile f;
  f.signature()
      .text("@1\x01", 3)  // slot 0: third byte not zero, so empty; slot 1's tag follows at once
      .text("@@", 3)
      .loop(namedLoop("bare"))  // slot 1: loop without filter
      .text("1@", 3)            // slot 2: empty
      .text("@1", 3)
      .loop(namedLoop("full"))
      .filter(evenNotes())  // slot 3
      .emptySlots(96)
      .emptyTracks(16)
      .total(1800);
  f.writeTo("TAGS.SON");

  loadComposition(model, "TAGS.SON", &config);

  EXPECT_TRUE(shell.messages.empty());
  EXPECT_FALSE(model.slots[0].loop);
  ASSERT_TRUE(model.slots[1].loop);
  EXPECT_STREQ(model.slots[1].loop->name, "bare");
  EXPECT_FALSE(model.slots[1].filter);
  EXPECT_FALSE(model.slots[2].loop);
  ASSERT_TRUE(model.slots[3].filter);
  EXPECT_EQ(*model.slots[3].filter, evenNotes());
  // Loading the slot gives the working copy a filter that allows every note, but the slot itself
  // stays without one. The tag "@@" in the next save shows that.
  EXPECT_TRUE(model.loadLoop(1, 4));
  EXPECT_EQ(model.workingFilters[4], NotesFilter::allAllowed());

  saveComposition(model, "TAGS2.SON");
  const Bytes saved = readFileBytes("TAGS2.SON");
  // Slot 0 is saved as three zeros at bytes 10 to 12, so slot 1's tag starts at 13.
  EXPECT_EQ(Bytes(saved.begin() + 13, saved.begin() + 16), (Bytes{'@', '@', 0}));
}

TEST_F(CompositionFileTest, TimeBaseIsNormalisedAfterLoading) {
  // The cases fit rounding down to a multiple of 24 and replacing what falls outside 48 to 768 by
  // 240. So 100 gives 96 and 790 gives 768, while 47 comes down to 24 and 800 to 792, and both end
  // as 240. Zero is kept as a value of its own, and a negative value becomes 240.
  const std::pair<int16_t, int16_t> cases[] = {{240, 240}, {250, 240}, {100, 96}, {47, 240}, {768, 768},
                                               {790, 768}, {800, 240}, {0, 0},    {-30, 240}};
  for (const auto& [stored, expected] : cases) {
    SCOPED_TRACE(stored);
    Settings s;
    s.timeBase = stored;
    SonFile::empty(s).writeTo("TB.SON");
    loadComposition(model, "TB.SON", &config);
    EXPECT_EQ(model.timeBase, expected);
  }
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(CompositionFileTest, SettingsComeFromTheLastTrackBlock) {
  // In order: program change, start, stop, clock, tempo, time base. The file repeats them in each
  // track block and a later block overwrites an earlier one, so the two sets must differ to show
  // which one won.
  Settings early{0, 0, 0, 0, 100, 96};
  Settings last{0, 1, 1, 1, 300, 48};
  SonFile f;
  f.signature().emptySlots(100);
  // The velocity is the track's own value and is not overwritten. Here it equals the track number,
  // so a mix-up between tracks would show.
  for (int t = 0; t < 15; ++t) f.trackHeader(-1, static_cast<int16_t>(t), early);
  f.trackHeader(-1, 99, last).total(1800);
  f.writeTo("SET.SON");

  loadComposition(model, "SET.SON", &config);

  EXPECT_EQ(model.sendProgramChange, 0);
  EXPECT_EQ(model.sendStart, 1);
  EXPECT_EQ(model.sendStop, 1);
  EXPECT_EQ(model.sendClock, 1);
  EXPECT_EQ(model.tempo, 300);
  EXPECT_EQ(model.timeBase, 48);
  EXPECT_EQ(model.playStates[5].velocity, 5);
  EXPECT_EQ(model.playStates[15].velocity, 99);
}

TEST_F(CompositionFileTest, FileNameRule) {
  // Letters, digits, colon, both slashes, underscore, dot and @ pass. Hyphen, space, tab and bytes
  // beyond ASCII do not, nor does an empty name. The longest name accepted has 77 characters.
  const std::pair<std::string, bool> cases[] = {
      {"c:\\songs/piece_1.son", true},
      {"@SONG.SON", true},
      {std::string(73, 'a') + ".SON", true},  // 77 characters
      {std::string(74, 'a') + ".SON", false},  // 78
      {"", false},
      {"my-song.son", false},
      {"my song.son", false},
      {"chanson\xC3\xA9.son", false},
      {"tab\t.son", false},
  };
  for (const auto& [name, accepted] : cases) {
    SCOPED_TRACE(name);
    shell.clear();
    EXPECT_EQ(checkFileName(model, name), accepted);
    if (accepted) {
      EXPECT_TRUE(shell.messages.empty());
    } else {
      const Message& m = onlyMessage();
      EXPECT_EQ(m.text, "Bad file name");
      EXPECT_EQ(m.caption, name);
      EXPECT_EQ(m.icon, MessageIcon::Warning);
      EXPECT_EQ(m.owner, MessageOwner::None);
    }
  }
}

TEST_F(CompositionFileTest, LowerCasePathIsSavedOpenedAndRememberedAsTyped) {
  // The directories have to exist beforehand, since a save does not create them.
  fs::create_directories("songs/old");
  model.workingLoops[0] = namedLoop("x");
  model.storeLoop(0, 0);
  saveComposition(model, "songs/old/piece.son");
  ASSERT_TRUE(fs::exists("songs/old/piece.son"));
  // On a case-sensitive file system this shows that the name was not folded to upper case.
  EXPECT_FALSE(fs::exists("SONGS/OLD/PIECE.SON"));

  // Cleared first, so that the loop found in slot 0 afterwards must come from the file.
  model.clearComposition();
  loadComposition(model, "songs/old/piece.son", &config);

  EXPECT_TRUE(shell.messages.empty());
  EXPECT_TRUE(model.slots[0].loop);
  EXPECT_STREQ(model.compositionPath, "songs/old/piece.son");
  EXPECT_EQ(configuredPath(), "songs/old/piece.son");
}

// The name is checked before a file is opened and before the wait pointer is set, so neither a
// save nor a load leaves a trace beyond its message.
TEST_F(CompositionFileTest, RejectedNamesTouchNoFile) {
  saveComposition(model, "bad name.son");
  loadComposition(model, "bad name.son", &config);
  EXPECT_EQ(shell.texts(), (std::vector<std::string>{"Bad file name", "Bad file name"}));
  EXPECT_FALSE(fs::exists("bad name.son"));
  EXPECT_TRUE(std::find(shell.log.begin(), shell.log.end(), "wait") == shell.log.end());
}

// Every outcome a caller can meet, and what each leaves of the composition's
// path: only what succeeds becomes the composition's, in memory and in the
// configuration; a load that stopped names the new file in memory only.
TEST_F(CompositionFileTest, LoadAndSaveSayWhatHappened) {
  // The prepared paths fail in different ways: a directory cannot be replaced by a file, ODD.SON
  // has a wrong signature, and CUT.SON ends right behind a tag that promises a loop and a filter.
  fs::create_directory("DIR.SON");
  writeFileBytes("ODD.SON", Bytes(10, 'x'));
  SonFile cut;
  cut.signature().text("@1", 3);
  cut.writeTo("CUT.SON");
  model.workingLoops[0] = namedLoop("x");
  model.storeLoop(0, 0);
  saveComposition(model, "WHOLE.SON", nullptr);
  const struct {
    bool save;
    const char* path;
    FileResult result;
    const char* inMemory;
    const char* configured;
  } cases[] = {
      {true, "bad name.son", FileResult::Failed, "OLD.SON", "CPPP1.SON"},
      {true, "NODIR/NEW.SON", FileResult::Failed, "OLD.SON", "CPPP1.SON"},
      {true, "DIR.SON", FileResult::Failed, "OLD.SON", "CPPP1.SON"},
      {true, "new.son", FileResult::Done, "new.son", "new.son"},
      {false, "bad name.son", FileResult::Failed, "OLD.SON", "CPPP1.SON"},
      {false, "NOWHERE.SON", FileResult::Failed, "OLD.SON", "CPPP1.SON"},
      {false, "ODD.SON", FileResult::Failed, "OLD.SON", "CPPP1.SON"},
      {false, "CUT.SON", FileResult::Stopped, "CUT.SON", "CPPP1.SON"},
      {false, "WHOLE.SON", FileResult::Done, "WHOLE.SON", "WHOLE.SON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.save ? "save " : "load ") + c.path);
    // Both paths are put back for every row, because a success changes them and the next row
    // expects the old ones.
    std::strcpy(model.compositionPath, "OLD.SON");
    // The count of 10 covers the nine characters and the terminator.
    config.configWrite(kPathOffset, "CPPP1.SON", 10);
    const FileResult result = c.save ? saveComposition(model, c.path, &config) : loadComposition(model, c.path, &config);
    EXPECT_EQ(result, c.result);
    // Done is the one result without a message. Failed and Stopped have both told the user
    // already, so a caller need not show another.
    EXPECT_EQ(shell.messages.empty(), c.result == FileResult::Done);
    EXPECT_STREQ(model.compositionPath, c.inMemory);
    EXPECT_EQ(configuredPath(), c.configured);
    shell.clear();
  }
}

// A load that stops is not rolled back. Slots read before the break hold the new data, the slot at
// the break holds what arrived, and the slots and tracks behind it keep the old composition.
TEST_F(CompositionFileTest, ShortReadKeepsWhatArrived) {
  fillWithOldComposition();
  std::strcpy(model.compositionPath, "OLD.SON");
  SonFile f;
  f.signature().text("@1", 3).loop(namedLoop("new")).filter(evenNotes());  // slot 0: complete
  f.text("@1", 3).loop(namedLoop("cut"));
  // Leaves 209 of the record's 2209 bytes, which include the name but not the marked value at
  // index 50.
  f.bytes.resize(f.bytes.size() - 2000);  // slot 1: ends inside the loop record
  f.writeTo("CUT.SON");

  loadComposition(model, "CUT.SON", &config);

  const Message& m = onlyMessage();
  EXPECT_EQ(m.text, "Disk or file error ");
  EXPECT_EQ(m.caption, "!!!!!!!!");
  EXPECT_EQ(m.owner, MessageOwner::None);
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
  EXPECT_STREQ(model.slots[0].loop->name, "new");
  EXPECT_EQ(*model.slots[0].filter, evenNotes());
  ASSERT_TRUE(model.slots[1].loop);
  EXPECT_STREQ(model.slots[1].loop->name, "cut");  // the bytes that arrived
  EXPECT_EQ(model.slots[1].loop->values[50], 0);   // the rest zero
  // The tag promised a filter, but reading stopped before it, and the old filter of this slot was
  // released.
  EXPECT_FALSE(model.slots[1].filter);
  for (int s = 2; s < 10; ++s) EXPECT_STREQ(model.slots[s].loop->name, "old");
  EXPECT_EQ(model.tracks[0].lastEventIndex, 2);
  EXPECT_STREQ(model.compositionPath, "CUT.SON");
  EXPECT_EQ(configuredPath(), "CPPP1.SON");
  EXPECT_EQ(shell.log.back(), "arrow");
}

TEST_F(CompositionFileTest, ShortReadInTheTrackSection) {
  fillWithOldComposition();
  Settings s;
  // A complete load would turn 250 into 240, so finding 250 afterwards shows that the final step
  // was skipped.
  s.timeBase = 250;
  SonFile f;
  f.signature().emptySlots(100);
  f.trackHeader(0, 64, s).event(kSilenceCode, at(0, 0, 2, 0));  // track 0: complete
  // Only two of the eight words arrive. The velocity of 80 is taken over all the same, while the
  // two announced events get no block.
  f.word(1).word(80);                                              // track 1: ends in its header
  f.writeTo("CUT.SON");

  loadComposition(model, "CUT.SON", &config);

  EXPECT_EQ(shell.texts(), std::vector<std::string>{"Disk or file error "});
  for (int s2 = 0; s2 < 10; ++s2) EXPECT_FALSE(model.slots[s2].loop);
  EXPECT_EQ(model.tracks[0].lastEventIndex, 0);
  EXPECT_EQ((*model.tracks[0].block)[0].code, kSilenceCode);
  EXPECT_EQ(model.tracks[1].lastEventIndex, -1);  // released; no events without their block
  EXPECT_FALSE(model.tracks[1].block);
  EXPECT_EQ(model.playStates[1].velocity, 80);
  EXPECT_EQ(model.tracks[2].lastEventIndex, 2);  // not reached
  EXPECT_EQ(model.timeBase, 250);                 // not normalised
  EXPECT_EQ(configuredPath(), "CPPP1.SON");
}

TEST_F(CompositionFileTest, EventsAndLengthAreReadWithoutALengthTest) {
  // This length has to survive, because the file ends before its own.
  model.totalTenths = 5000;
  SonFile f;
  f.signature().emptySlots(100).emptyTracks(15);
  // The missing events are left as default ones and the load still counts as complete, so the path
  // is remembered. A short read inside a loop record or a track header, by contrast, stops the
  // load.
  f.trackHeader(2, 127, {}).event(kSilenceCode, at(0, 0, 4, 0));  // 3 events announced, 1 present
  f.writeTo("SHORT.SON");

  loadComposition(model, "SHORT.SON", &config);

  EXPECT_TRUE(shell.messages.empty());
  ASSERT_EQ(model.tracks[15].lastEventIndex, 2);
  EXPECT_EQ((*model.tracks[15].block)[0], (TrackEvent{kSilenceCode, at(0, 0, 4, 0)}));
  EXPECT_EQ((*model.tracks[15].block)[1], TrackEvent{});
  EXPECT_EQ((*model.tracks[15].block)[2], TrackEvent{});
  EXPECT_EQ(model.totalTenths, 5000);
  EXPECT_EQ(configuredPath(), "SHORT.SON");
}

TEST_F(CompositionFileTest, EventCountBeyondATrackIsADiskError) {
  // -1 is the lowest index allowed and means an empty track. 100 is the first index too high,
  // since a track's events end at index 99.
  for (int16_t index : {100, 1000, -2, -32768}) {
    SCOPED_TRACE(index);
    shell.clear();
    SonFile f;
    f.signature().emptySlots(100).trackHeader(index, 127, {});
    // Index 100 announces 101 events and 120 are present, so for that case the error must come
    // from testing the index and not from running out of bytes.
    for (int i = 0; i < 120; ++i) f.event(kSilenceCode, at(0, 0, 0, 0));
    f.emptyTracks(15).total(1800);
    f.writeTo("HUGE.SON");

    loadComposition(model, "HUGE.SON", &config);

    EXPECT_EQ(shell.texts(), std::vector<std::string>{"Disk or file error "});
    EXPECT_EQ(model.tracks[0].lastEventIndex, -1);
    EXPECT_FALSE(model.tracks[0].block);
  }
}

TEST_F(CompositionFileTest, DamagedValuesAreBroughtIntoRange) {
  struct Case {
    int16_t tempo;
    int32_t totalTenths;
    int16_t units;
    uint16_t tempoAfter;
    int32_t totalAfter;
    int16_t unitsAfter;
  };
  // The tempo is read as unsigned, so -1 counts as 65535 and comes down to 350, while 0 goes up to
  // 1. Units are kept within 0 to 999. A length of zero or less ends as 1800, but 1 is kept.
  const Case cases[] = {
      {0, 0, 1000, 1, 1800, 999},      {-1, -5, 32767, 350, 1800, 999}, {351, 1, 0, 350, 1, 0},
      {350, 36000, -4, 350, 36000, 0}, {1, 1800, 999, 1, 1800, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tempo);
    Settings s;
    s.tempo = c.tempo;
    SonFile f;
    // units is patched into the finished bytes and not passed to namedLoop(), which would use it
    // as an index: 1000 and -4 lie outside the values.
    f.signature().text("@@", 3).loop(namedLoop("u", 1)).emptySlots(99).emptyTracks(16, s).total(c.totalTenths);
    // units sits at offset 193 of the record, behind the signature and the tag.
    ByteWriter(std::span(f.bytes).subspan(10 + 3 + 193, 2)).i16(c.units);
    f.writeTo("DAMAGED.SON");

    loadComposition(model, "DAMAGED.SON", &config);

    EXPECT_EQ(model.tempo, c.tempoAfter);
    EXPECT_EQ(model.totalTenths, c.totalAfter);
    EXPECT_EQ(model.totalTime, tenthsToTime(c.totalAfter));
    EXPECT_EQ(model.slots[0].loop->units, c.unitsAfter);
  }
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(CompositionFileTest, LoopAndTrackFieldsComeInTheEditorsRanges) {
  using Edit = std::function<void(LoopRecord&)>;
  const auto range = [](int16_t low, int16_t high) -> Edit {
    // Captures by value, because low and high are gone by the time the edit runs.
    return [=](LoopRecord& l) {
      l.lowValue = low;
      l.highValue = high;
    };
  };
  // Wraps an edit so that it works on a Control loop. The kind matters because it decides the
  // upper limit of the range and of the random space: 127 for notes, 32767 for Control.
  const auto control = [](Edit more) -> Edit {
    return [=](LoopRecord& l) {
      l.valueKind = kControl;
      more(l);
    };
  };
  // Serves where the corrected value is the one namedLoop() leaves anyway, as with channel -1.
  const Edit unchanged = [](LoopRecord&) {};
  struct Case {
    const char* what;
    Edit damage;
    Edit expected;  // applied to the undamaged loop
  };
  // For a range, both ends are first brought within the limits, then put in order, then moved
  // apart if they are equal. 200 to 300 becomes 127 to 127 and ends as 126 to 127, because the
  // upper end has no room left. -9 to -3 becomes 0 to 0 and ends as 0 to 1. 60 to 50 is only
  // swapped.
  const Case cases[] = {
      {"channel 100", [](LoopRecord& l) { l.channel = 100; }, [](LoopRecord& l) { l.channel = 15; }},
      {"channel 16", [](LoopRecord& l) { l.channel = 16; }, [](LoopRecord& l) { l.channel = 15; }},
      {"channel -1", [](LoopRecord& l) { l.channel = -1; }, unchanged},
      {"program 128", [](LoopRecord& l) { l.program = 128; }, [](LoopRecord& l) { l.program = 127; }},
      {"program -5", [](LoopRecord& l) { l.program = -5; }, unchanged},
      {"controller 96", [](LoopRecord& l) { l.controller = 96; }, [](LoopRecord& l) { l.controller = 95; }},
      {"controller -32768", [](LoopRecord& l) { l.controller = -32768; }, unchanged},
      {"kind 7 is Control", [](LoopRecord& l) { l.valueKind = 7; }, control(unchanged)},
      {"kind -1 is Control", [](LoopRecord& l) { l.valueKind = -1; }, control(unchanged)},
      {"notes range above 127", range(200, 300), range(126, 127)},
      {"range reversed", range(60, 50), range(50, 60)},
      {"range empty", range(-9, -3), range(0, 1)},
      {"range of one value", range(127, 127), range(126, 127)},
      {"control range kept to 32767", control(range(1000, 32767)), control(range(1000, 32767))},
      {"control range below 0", control(range(-1, -32768)), control(range(0, 1))},
      {"notes random space 500", [](LoopRecord& l) { l.randomSpace = 500; },
       [](LoopRecord& l) { l.randomSpace = 127; }},
      {"control random space kept", control([](LoopRecord& l) { l.randomSpace = 32767; }),
       control([](LoopRecord& l) { l.randomSpace = 32767; })},
      {"random space -1", [](LoopRecord& l) { l.randomSpace = -1; }, unchanged},
      {"random time -10", [](LoopRecord& l) { l.randomTime = -10; }, unchanged},
      {"unit times 0 and -7",
       [](LoopRecord& l) {
         l.unitTimeStart = 0;
         l.unitTimeEnd = -7;
       },
       [](LoopRecord& l) { l.unitTimeStart = l.unitTimeEnd = 1; }},
      {"long unit times are kept",
       [](LoopRecord& l) {
         l.unitTimeStart = 32767;
         l.randomTime = 32767;
       },
       [](LoopRecord& l) {
         l.unitTimeStart = 32767;
         l.randomTime = 32767;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both loops start out alike and are compared as whole records, so a correction that spills
    // over into another field fails too.
    LoopRecord damaged = namedLoop("d");
    c.damage(damaged);
    LoopRecord expected = namedLoop("d");
    c.expected(expected);
    SonFile f;
    f.signature().text("@@", 3).loop(damaged).emptySlots(99).emptyTracks(16).total(1800);
    f.writeTo("DAMAGED.SON");

    loadComposition(model, "DAMAGED.SON", &config);

    ASSERT_TRUE(model.slots[0].loop);
    EXPECT_EQ(*model.slots[0].loop, expected);
  }
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(CompositionFileTest, TrackDynamicLengthAndTimeBaseComeInRange) {
  struct Case {
    int16_t velocity;
    int32_t totalTenths;
    bool cutAfterTrack0;
    int16_t timeBase;
    int16_t velocityAfter;
    int32_t totalAfter;
    int16_t timeBaseAfter;
  };
  // 100 * 36000 + 40 * 600 + 39 * 10 + 9 = 3624399 tenths, the longest length kept.
  const int32_t longest = timeToTenths(at(100, 40, 39, 9));
  const Case cases[] = {
      {-1, 1800, false, 240, 0, 1800, 240},
      {128, 1800, false, 240, 127, 1800, 240},
      {127, longest, false, 240, 127, longest, 240},
      {64, longest + 1, false, 240, 64, longest, 240},
      {64, 0x7FFFFFFF, false, 240, 64, longest, 240},
      // A load cut short keeps its time base as read, unless it is negative.
      {-300, 0, true, 250, 0, 1800, 250},
      {-300, 0, true, -48, 0, 1800, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.velocity << " " << c.totalTenths << " " << c.timeBase);
    shell.clear();
    // Cases cut short have no length in the file, so they must find this one again. It is reset
    // because earlier cases leave the longest length behind.
    model.totalTenths = 1800;
    Settings s;
    s.timeBase = c.timeBase;
    SonFile f;
    f.signature().emptySlots(100).trackHeader(-1, c.velocity, s);
    // Without the other blocks the file ends where track 1 should begin, which is the one disk
    // error expected below.
    if (!c.cutAfterTrack0) f.emptyTracks(15, s).total(c.totalTenths);
    f.writeTo("TRACKS.SON");

    loadComposition(model, "TRACKS.SON", &config);

    EXPECT_EQ(shell.messages.size(), c.cutAfterTrack0 ? 1u : 0u);
    EXPECT_EQ(model.playStates[0].velocity, c.velocityAfter);
    EXPECT_EQ(model.totalTenths, c.totalAfter);
    EXPECT_EQ(model.totalTime, tenthsToTime(c.totalAfter));
    EXPECT_EQ(model.timeBase, c.timeBaseAfter);
  }
}

TEST_F(CompositionFileTest, TempoIsKeptPlayableAfterAPartialLoad) {
  Settings s;
  // The tempo is corrected even though the load stops at track 1, unlike a positive time base,
  // which then stays as read.
  s.tempo = 0;
  SonFile f;
  f.signature().emptySlots(100).trackHeader(-1, 127, s);  // ends after track 0
  f.writeTo("PART.SON");

  loadComposition(model, "PART.SON", &config);

  EXPECT_EQ(shell.texts(), std::vector<std::string>{"Disk or file error "});
  EXPECT_EQ(model.tempo, 1);
}

// The old loop is released before room is asked for the new one, so the slot being read ends up
// empty. Slot 1 is not reached and keeps its old loop.
TEST_F(CompositionFileTest, MemoryProblemStopsTheLoad) {
  fillWithOldComposition();
  SonFile f;
  f.signature().text("@@", 3).loop(namedLoop("new")).emptySlots(99).emptyTracks(16).total(1800);
  f.writeTo("MEM.SON");
  // Set last, so that filling the old composition does not meet the failure and only the load
  // does.
  model.allocationFails = [] { return true; };

  loadComposition(model, "MEM.SON", &config);

  EXPECT_EQ(shell.texts(), std::vector<std::string>{"Memory problem. Restart Windows ?"});
  EXPECT_FALSE(model.slots[0].loop);
  EXPECT_TRUE(model.slots[1].loop);
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
  EXPECT_EQ(configuredPath(), "CPPP1.SON");
}

// Puts a complete OLD.SON on disk and a different composition in memory, so a save that failed can
// be told from one that went through.
class FailedSaveTest : public CompositionFileTest {
 protected:
  void SetUp() override {
    SonFile::empty().writeTo("OLD.SON");
    old = readFileBytes("OLD.SON");
    // The stored loop makes the next save 2337 bytes longer than the old file.
    model.workingLoops[0] = namedLoop("new");
    model.storeLoop(0, 0);
  }
  // Compares the bytes and not just the size, so a target that was opened for writing and partly
  // overwritten is noticed. The message must also come after the files are closed.
  void expectOldFileKept() {
    EXPECT_EQ(shell.texts(), std::vector<std::string>{"Disk or file error "});
    EXPECT_EQ(shell.messages[0].caption, "!!!!!!!!");
    EXPECT_EQ(readFileBytes("OLD.SON"), old);
    EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
  }
  Bytes old;
};

TEST_F(FailedSaveTest, DiskFullLeavesThePreviousFile) {
  {
    // The inner scope ends the full disk before the old file is read back and compared.
    testing::DiskFullAt full(100);
    saveComposition(model, "OLD.SON");
  }
  expectOldFileKept();
}

TEST_F(FailedSaveTest, TargetThatIsADirectoryIsLeftAlone) {
  fs::create_directory("DIR.SON");
  // The failure may neither remove the directory nor put a file in its place.
  saveComposition(model, "DIR.SON");
  EXPECT_EQ(shell.texts(), std::vector<std::string>{"Disk or file error "});
  EXPECT_TRUE(fs::is_directory("DIR.SON"));
}

TEST_F(FailedSaveTest, AUsersFilesBesideTheTargetAreLeftAlone) {
  // Names a save of OLD.SON might have taken for its temporary.
  writeFileBytes("OLD.SON.tmp", {7});
  // On Linux a write to /dev/full fails for lack of space, so a save that followed this link would
  // show a disk error.
  fs::create_symlink("/dev/full", ".OLD.SON.tmp");
  saveComposition(model, "OLD.SON");
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(readFileBytes("OLD.SON.tmp"), Bytes{7});
  EXPECT_TRUE(fs::is_symlink(".OLD.SON.tmp"));
  // Shows that the save really took place and did not just leave everything alone.
  EXPECT_NE(readFileBytes("OLD.SON"), old);
}

TEST_F(FailedSaveTest, MissingDirectoryIsADiskError) {
  saveComposition(model, "NODIR/NEW.SON");
  EXPECT_EQ(shell.texts(), std::vector<std::string>{"Disk or file error "});
  EXPECT_FALSE(fs::exists("NODIR"));
}

TEST_F(FailedSaveTest, SuccessfulSaveReplacesTheFileAndLeavesNoTemporary) {
  saveComposition(model, "OLD.SON");
  EXPECT_TRUE(shell.messages.empty());
  // The new size, 2971 bytes, proves that the target itself was replaced.
  EXPECT_EQ(readFileBytes("OLD.SON").size(), 634u + 2337);
  EXPECT_FALSE(fs::exists("OLD.SON.tmp"));
}

}  // namespace
}  // namespace sonavine
