#pragma once
// The composition in memory: the loops memory, the sixteen track event lists,
// the working copies the players and editors use, the per-track play state
// and the composition settings. One instance, owned by the application (or
// by a test, or by the command-line tool), passed by reference.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/loop_record.h"
#include "engine/track_event.h"

namespace sonavine {

class Shell;

inline constexpr int kSlots = 100;
inline constexpr int kControllers = 96;
inline constexpr int kPathBytes = 78;  // 77 characters and the terminating zero

// The ranges of the composition's settings, kept by the MIDI-out dialog and by
// the composition file's loader. A time base of 0 means millisecond stamps.
inline constexpr uint16_t kLowestTempo = 1;
inline constexpr uint16_t kHighestTempo = 350;
inline constexpr uint16_t kDefaultTempo = 240;
inline constexpr int16_t kLowestTimeBase = 48;
inline constexpr int16_t kHighestTimeBase = 768;
inline constexpr int16_t kTimeBaseStep = 24;
inline constexpr int16_t kDefaultTimeBase = 240;
inline constexpr int32_t kDefaultTotalTenths = 1800;

// One slot of the loops memory. Both blocks exist only after the first store.
struct LoopSlot {
  std::unique_ptr<LoopRecord> loop;
  std::unique_ptr<NotesFilter> filter;
};

struct TrackEventList {
  std::unique_ptr<std::array<TrackEvent, kEventsPerTrack>> block;
  int16_t lastEventIndex = -1;
};

inline constexpr int16_t kDefaultVelocity = 127;

struct TrackPlayState {
  int16_t active = 0;
  int16_t unitDue = 0;
  uint16_t msCounter = 0;
  uint16_t unitDuration = 0;
  int16_t sweptDuration = 0;
  int16_t sweepStep = 0;
  int16_t position = 0;
  int16_t direction = 0;
  int16_t lastValue = 0;
  int16_t soundingNote = -1;
  int16_t velocity = kDefaultVelocity;
  int16_t nextEventIndex = -1;
  EventTime nextEventTime;
};

class CompositionModel {
 public:
  explicit CompositionModel(Shell& shell);

  // --- loops memory and working copies
  std::array<LoopSlot, kSlots> slots;
  std::array<LoopRecord, kTracks> workingLoops;
  std::array<NotesFilter, kTracks> workingFilters;
  NotesFilter filterEditCopy;

  // --- tracks
  std::array<TrackEventList, kTracks> tracks;
  std::array<TrackPlayState, kTracks> playStates;
  TrackEvent currentEvent;

  // --- composition settings and shared values
  uint16_t tempo = kDefaultTempo;
  int16_t timeBase = kDefaultTimeBase;
  int16_t sendProgramChange = 1;
  int16_t sendStart = 0;
  int16_t sendStop = 0;
  int16_t sendClock = 0;
  int32_t totalTenths = kDefaultTotalTenths;
  EventTime totalTime = tenthsToTime(kDefaultTotalTenths);
  EventTime playPosition;
  EventTime promptTime;
  int16_t cursorX = 0;
  int16_t playingComposition = 0;
  int16_t recordMidiFile = 0;
  int16_t outputChoice = 0;
  std::array<int16_t, kControllers> controllerDefaults;
  uint16_t volumePercent = 100;
  int16_t testController = 1;
  int16_t testNote = 64;
  int16_t testChannel = 0;
  int16_t testProgram = 7;
  int16_t lastResetChannel = 15;
  int16_t currentSlot = -1;
  int16_t pianoNote = -1;
  char compositionPath[kPathBytes] = {};

  // --- operations
  bool loadLoop(int slot, int track);
  void storeLoop(int track, int slot);
  bool readEvent(int track, int index);
  int16_t findEventAt(int track, const EventTime& time);
  void insertEvent(int track, int16_t code, const EventTime& time);
  void deleteEvent(int track, int index);
  void insertSyncTop(int track, int otherTrack);
  void initComposition();
  void clearComposition();
  // Closes the MIDI output through the hook below, then frees every block.
  void releaseComposition();

  // Fills working copy 0 with a new loop, as the toolbar's new-loop command does.
  void newLoop();
  // The first slot (0 to 99) holding no loop, or -1 when all are taken.
  int16_t firstFreeSlot() const;

  // Creates a zero-filled block; false when the allocation fails. The caller
  // reports the memory problem (a loader once its file is closed).
  bool createLoopBlock(int slot);
  bool createFilterBlock(int slot);
  bool createEventBlock(int track);

  // Called by releaseComposition to close the MIDI output, when one is attached.
  std::function<void()> closeOutput;
  // Lets a test make block creation fail.
  std::function<bool()> allocationFails;
  // Told by the windows after each change they make to the composition,
  // with what it was ("move of Bass"); the undo history listens.
  std::function<void(const std::string& what)> changed;
  void noteChange(const std::string& what) {
    if (changed) changed(what);
  }

  Shell& shell;

 private:
  bool allocationRefused() const { return allocationFails && allocationFails(); }
};

}  // namespace sonavine
