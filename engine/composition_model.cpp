/*
 * Holds the composition and the edits on it. Loops and their filters move by copy between numbered
 * slots and per-track working copies, and insertEvent keeps a track's events in time order in a
 * block allocated on first use. Reading an event leaves it in the shared currentEvent, so a search
 * also changes what later code finds there. The create methods only return false on failure;
 * storeLoop and insertEvent report it through the shell.
 */
#include "engine/composition_model.h"

#include <cstring>
#include <new>

#include "engine/reports.h"
#include "engine/shell.h"

namespace sonavine {

CompositionModel::CompositionModel(Shell& s) : shell(s) {
  controllerDefaults.fill(-1);
  workingFilters.fill(NotesFilter::allAllowed());
}

bool CompositionModel::createLoopBlock(int slot) {
  if (allocationRefused()) return false;
  // A failed allocation yields null, and reset then still drops the block that was there before.
  slots[slot].loop.reset(new (std::nothrow) LoopRecord{});
  return slots[slot].loop != nullptr;
}

bool CompositionModel::createFilterBlock(int slot) {
  if (allocationRefused()) return false;
  slots[slot].filter.reset(new (std::nothrow) NotesFilter{});
  return slots[slot].filter != nullptr;
}

bool CompositionModel::createEventBlock(int track) {
  if (allocationRefused()) return false;
  tracks[track].block.reset(new (std::nothrow) std::array<TrackEvent, kEventsPerTrack>{});
  return tracks[track].block != nullptr;
}

bool CompositionModel::loadLoop(int slot, int track) {
  if (slot < 0 || slot >= kSlots || !slots[slot].loop) return false;
  workingLoops[track] = *slots[slot].loop;
  // A slot without a filter allows every note, instead of leaving the track's previous filter in
  // place.
  workingFilters[track] = slots[slot].filter ? *slots[slot].filter : NotesFilter::allAllowed();
  return true;
}

void CompositionModel::storeLoop(int track, int slot) {
  // Only missing blocks are created, and both must exist before either copy is made.
  if ((!slots[slot].loop && !createLoopBlock(slot)) || (!slots[slot].filter && !createFilterBlock(slot))) {
    reportMemoryProblem(shell);
    return;
  }
  *slots[slot].loop = workingLoops[track];
  *slots[slot].filter = workingFilters[track];
}

bool CompositionModel::readEvent(int track, int index) {
  const TrackEventList& list = tracks[track];
  if (!list.block || index < 0 || index > list.lastEventIndex || index >= kEventsPerTrack) return false;
  currentEvent = (*list.block)[index];
  return true;
}

// Looks for the first event later than the time and steps back one. With events at 0, 10 and 20,
// time 15 stops at index 2 and answers 1; time 25 finds none later and answers 2. A time before
// the first event also answers 0, so callers must compare currentEvent.time themselves. Without a
// block the answer is -1.
int16_t CompositionModel::findEventAt(int track, const EventTime& time) {
  const TrackEventList& list = tracks[track];
  if (!list.block) return -1;
  int16_t result = list.lastEventIndex;
  for (int i = 0; i <= list.lastEventIndex; ++i) {
    if (!readEvent(track, i)) break;
    if (currentEvent.time > time) {
      result = static_cast<int16_t>(i == 0 ? 0 : i - 1);
      break;
    }
  }
  // An emptied track answers 0; the failed read leaves currentEvent as it was.
  if (result < 0) result = 0;
  // The scan may have read one event too far, so the chosen one is loaded again.
  readEvent(track, result);
  return result;
}

void CompositionModel::insertEvent(int track, int16_t code, const EventTime& time) {
  // Codes outside 0 to 99 name no slot and skip this check.
  if (code >= 0 && code < kSlots && !slots[code].loop) {
    shell.beep();
    return;
  }
  TrackEventList& list = tracks[track];
  if (!list.block) {
    if (!createEventBlock(track)) {
      reportMemoryProblem(shell);
      return;
    }
    list.lastEventIndex = -1;
  }
  auto& events = *list.block;
  const TrackEvent event{code, time};
  if (list.lastEventIndex < 0) {
    events[0] = event;
    list.lastEventIndex = 0;
    return;
  }
  if (list.lastEventIndex >= kEventsPerTrack - 1) {
    shell.message({"Sorry ... The maximum of events is 100 per track.", kAppTitle, MessageIcon::Information});
    return;
  }
  // The strict comparison puts a new event ahead of those with the same time: 10 inserted into 0,
  // 10, 20 lands at index 1.
  int i = 0;
  while (i <= list.lastEventIndex && events[i].time < time) ++i;
  // Runs from the end downwards, so each event is moved before its place is overwritten.
  for (int k = list.lastEventIndex; k >= i; --k) events[k + 1] = events[k];
  events[i] = event;
  ++list.lastEventIndex;
}

void CompositionModel::deleteEvent(int track, int index) {
  TrackEventList& list = tracks[track];
  if (!list.block || index < 0 || index > list.lastEventIndex) return;
  auto& events = *list.block;
  for (int k = index; k < list.lastEventIndex; ++k) events[k] = events[k + 1];
  // Removing the only event leaves -1 with the block still allocated, which insertEvent then
  // reuses.
  --list.lastEventIndex;
}

void CompositionModel::insertSyncTop(int a, int b) {
  const auto hasEarlierEvent = [this](int track) {
    // The search must come first, because it loads the currentEvent compared here; an event
    // starting exactly at promptTime does not count as earlier.
    return findEventAt(track, promptTime) != -1 && promptTime > currentEvent.time;
  };
  if (hasEarlierEvent(a) && hasEarlierEvent(b)) {
    // Only track a gets an event; the other track's number travels inside the code.
    insertEvent(a, static_cast<int16_t>(kFirstSyncCode + b), promptTime);
    return;
  }
  shell.message({"There must me an active loop on both tracks before the top of synchronisation", kAppTitle,
                 MessageIcon::Information});
}

void CompositionModel::initComposition() {
  for (LoopSlot& slot : slots) slot = {};
  for (int t = 0; t < kTracks; ++t) {
    workingFilters[t] = NotesFilter::allAllowed();
    tracks[t] = {};
    playStates[t].nextEventIndex = -1;
    playStates[t].velocity = kDefaultVelocity;
  }
  playPosition = {};
}

// Unlike initComposition, this keeps nextEventIndex and playPosition as they are.
void CompositionModel::clearComposition() {
  for (LoopSlot& slot : slots) slot = {};
  for (int t = 0; t < kTracks; ++t) {
    workingFilters[t] = NotesFilter::allAllowed();
    tracks[t] = {};
    playStates[t].velocity = kDefaultVelocity;
  }
}

void CompositionModel::releaseComposition() {
  // The output is closed while the loops and events still exist.
  if (closeOutput) closeOutput();
  for (LoopSlot& slot : slots) slot = {};
  for (TrackEventList& list : tracks) list = {};
}

int16_t CompositionModel::firstFreeSlot() const {
  for (int slot = 0; slot < kSlots; ++slot)
    if (!slots[slot].loop) return static_cast<int16_t>(slot);
  return -1;
}

void CompositionModel::newLoop() {
  LoopRecord loop;
  std::strcpy(loop.name, "Loop");
  std::strcpy(loop.formulaText, "V =");
  loop.channel = testChannel;
  loop.valueKind = kNotes;
  loop.program = testProgram;
  loop.controller = testController;
  loop.lastToken = -1;
  loop.yFrom = 0.0;
  loop.yTo = 100.0;
  loop.zFrom = 0.0;
  loop.zTo = 6.28;
  loop.units = 50;
  loop.lowValue = 20;
  loop.highValue = 80;
  loop.randomSpace = 0;
  loop.unitTimeStart = 5;
  loop.unitTimeEnd = 5;
  loop.symmetrical = 1;
  loop.randomTime = 0;
  // Only working copy 0 changes; no slot is taken until storeLoop.
  workingLoops[0] = loop;
  workingFilters[0] = NotesFilter::allAllowed();
}

}  // namespace sonavine
