#pragma once
// The carrying of items to the tracks, shared by the track views, the
// dustbin, the toolbar, the composition window and the main window: the
// placing state, its operations, and the mouse routing that stands in for
// the old platform's capture. While something is carried, an application
// event filter maps the pointer onto the 16 track views and the dustbin and
// calls their handlers with local points; "capture" names the one that
// receives every mouse event meanwhile. One instance, owned by the
// application beside the composition window, which it draws through.

#include <cstdint>
#include <functional>

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include "engine/track_event.h"

class QWidget;

namespace sonavine {

class CompositionModel;
class Shell;
class TCompo;
class TPoubelle;
class TStatSon;

// Where a carrying stands, numbered as the design numbers it: nothing
// carried; a new item (from the manager or the dustbin) off a track or over
// one; an event picked up from a track, off a track or over one.
enum class PlacingMode : int16_t {
  Idle = 0,
  NewItem = 1,
  NewItemOverTrack = 2,
  Event = 3,
  EventOverTrack = 4,
};

constexpr bool carriesEvent(PlacingMode m) { return m == PlacingMode::Event || m == PlacingMode::EventOverTrack; }
constexpr bool isOverTrack(PlacingMode m) {
  return m == PlacingMode::NewItemOverTrack || m == PlacingMode::EventOverTrack;
}
// What is carried, onto a track view and off it again.
constexpr PlacingMode overTrack(PlacingMode m) {
  if (m == PlacingMode::NewItem) return PlacingMode::NewItemOverTrack;
  if (m == PlacingMode::Event) return PlacingMode::EventOverTrack;
  return m;
}
constexpr PlacingMode offTrack(PlacingMode m) {
  if (m == PlacingMode::NewItemOverTrack) return PlacingMode::NewItem;
  if (m == PlacingMode::EventOverTrack) return PlacingMode::Event;
  return m;
}

class Placing : public QObject {
 public:
  Placing(CompositionModel& model, Shell& shell, TCompo& compo);
  ~Placing() override;

  void setDustbin(TPoubelle* dustbin) { dustbin_ = dustbin; }
  void setCursors(const QCursor& place, const QCursor& move);
  // Opens the loop editor on working copy 0 with the given parent; left
  // empty, a double click on a loop event opens nothing.
  std::function<void(QWidget* parent)> openLoopEditor;

  // --- the shared state
  PlacingMode placingMode = PlacingMode::Idle;
  bool carrying() const { return placingMode != PlacingMode::Idle; }
  int16_t movingEventTrack = -1;
  int16_t movingEventIndex = -1;
  int16_t eventMoved = 0;
  int16_t dustbinCode = -1;
  int16_t dustbinHighlighted = 0;
  // Where the carried event was picked up, for the drag distance.
  QPoint pressPoint;

  // The time pixel x of the time axis stands for.
  EventTime timeOf(int x) const;

  void startPlacing(int16_t code);
  void cancelPlacing();
  void placeAt(int track, int x);
  // The end of a move onto another, full track: the event stays where it was.
  void refuseFullTrack();
  void dustbinClick();
  // A deleted loop, or a new or loaded composition, leaves no loop code in
  // the dustbin (silence and synchronisation tops stay).
  void forgetLoop(int16_t code);
  void forgetLoops();
  // The dustbin as an undo puts it back.
  void setDustbinCode(int16_t code);

  // --- capture and cursors
  void capture(QWidget* widget) { capture_ = widget; }
  void releaseCapture() { capture_ = nullptr; }
  QWidget* captured() const { return capture_; }
  void showPlaceCursor();
  void showMoveCursor();
  void showArrow();

  CompositionModel& model;
  Shell& shell;
  TCompo& compo;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void endCarrying();
  void showDustbinFull();
  QWidget* hit(QPoint globalPoint) const;
  bool isTrackView(QObject* object) const;

  TPoubelle* dustbin_ = nullptr;
  QPointer<QWidget> capture_;
  QCursor placeCursor_;
  QCursor moveCursor_;
};

inline bool carriesCode(int16_t code) { return code >= 0 && code <= 116; }

}  // namespace sonavine
