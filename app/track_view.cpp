/*
 * Draws one track's events along the composition's time scale and turns the mouse actions handed
 * to it into edits of the composition. Press, move and release share the state in Placing: a press
 * drops a new item or picks up an event, moves switch the mode between its over-track and
 * off-track forms, and a release carries out the move. Time line, marker and redraws go through
 * the composition window. The mouse methods dereference placing_, so setPlacing must come before
 * them.
 */
#include "app/track_view.h"

#include <cstring>

#include <QApplication>
#include <QPainter>

#include "app/placing.h"
#include "app/composition_window.h"
#include "engine/code_page_1252.h"
#include "engine/composition_model.h"
#include "engine/time_line.h"
#include "platform/qt/pump_messages.h"
#include "platform/qt/template_dialog.h"

namespace sonavine {

QString eventLabel(const CompositionModel& model, int16_t code) {
  if (code >= 0 && code < kSlots) {
    const LoopRecord* loop = model.slots[code].loop.get();
    if (!loop) return {};
    // The length is bounded by the field, so a name that fills it without a terminating zero is
    // still read within bounds.
    return QString::fromStdString(cp1252ToUtf8({loop->name, strnlen(loop->name, sizeof loop->name)}));
  }
  if (code == kSilenceCode) return QStringLiteral("Silence");
  if (code >= kFirstSyncCode && code <= kLastSyncCode) return QStringLiteral("S%1").arg(code - kFirstSyncCode);
  return {};
}

TStatSon::TStatSon(int track, CompositionModel& model, QWidget* parent)
    : QWidget(parent), track_(track), model_(model) {
  // The border lies outside the 526 x 18 drawing area.
  setFixedSize(kTrackViewWidth + 2, kTrackViewHeight + 2);
  // Without tracking, Qt reports moves only while a button is down, and a new item is carried
  // before the press that drops it.
  setMouseTracking(true);
  setFont(dialogSystemFont());
}

void TStatSon::setBlank(bool blank) {
  blank_ = blank;
  update();
}

void TStatSon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(0, 0, width() - 1, height() - 1);
  if (blank_) return;
  p.translate(1, 1);
  const TrackEventList& list = model_.tracks[track_];
  if (!list.block) return;
  // At least 1, so an empty composition does not divide by zero.
  const int32_t total = model_.totalTenths > 0 ? model_.totalTenths : 1;
  for (int i = 0; i <= list.lastEventIndex; ++i) {
    const TrackEvent& e = (*list.block)[i];
    const QString label = eventLabel(model_, e.code);
    if (label.isEmpty()) continue;
    // The product is taken in 64 bits so that late times cannot overflow. With a total of 600
    // tenths, an event at 150 lands at 150 * 526 / 600 = 131.
    const int64_t x = int64_t{timeToTenths(e.time)} * kTrackViewWidth / total;
    if (x >= kTrackViewWidth) continue;
    p.setPen(QColor(255, 0, 0));
    p.drawLine(int(x), 0, int(x), kTrackViewHeight - 2);
    p.setPen(Qt::black);
    p.drawText(int(x) + 1, 1 + p.fontMetrics().ascent(), label);
  }
}

// --- the mouse

void TStatSon::buttonDown(QPoint p, QPoint globalPoint) {
  Placing& s = *placing_;
  if (!insideTrack(p)) {
    if (s.carrying()) s.cancelPlacing();
    return;
  }
  if (s.placingMode == PlacingMode::NewItemOverTrack) {
    const std::string what = "placing of " + eventLabel(model_, model_.currentSlot).toStdString();
    s.placeAt(track_, p.x());
    model_.noteChange(what);
    return;
  }
  if (s.carrying() || model_.tracks[track_].lastEventIndex == -1) return;
  model_.timePrompt.promptTime = s.timeOf(p.x());
  const int16_t i = model_.findEventAt(track_, model_.timePrompt.promptTime);
  if (i == -1) return;
  const int16_t code = (*model_.tracks[track_].block)[i].code;
  // An event without a label is not drawn, so it cannot be picked up either.
  if (eventLabel(model_, code).isEmpty()) return;
  model_.currentSlot = code;
  s.movingEventTrack = static_cast<int16_t>(track_);
  s.movingEventIndex = i;
  s.eventMoved = 0;
  s.pressPoint = globalPoint;
  s.placingMode = PlacingMode::EventOverTrack;
  s.compo.drawTimeLine(p.x(), 1);
  s.showMoveCursor();
  s.capture(this);
}

void TStatSon::mouseMove(QPoint p, QPoint globalPoint) {
  Placing& s = *placing_;
  if (!s.carrying()) return;
  // A tremor of the hand is no move: the pointer must go past the drag
  // distance, or onto another track.
  if (carriesEvent(s.placingMode) &&
      ((globalPoint - s.pressPoint).manhattanLength() >= QApplication::startDragDistance() ||
       track_ != s.movingEventTrack))
    s.eventMoved = 1;
  const bool inside = insideTrack(p);
  if (isOverTrack(s.placingMode) && !inside) {
    s.releaseCapture();
    s.showArrow();
    s.placingMode = offTrack(s.placingMode);
    if (s.compo.timeLineShown()) s.compo.drawTimeLine(model_.compositionWindow.cursorX, 3);
    return;
  }
  if (!inside) return;
  if (!isOverTrack(s.placingMode)) {
    s.compo.drawTimeLine(p.x(), 1);
    s.placingMode = overTrack(s.placingMode);
    s.capture(this);
    // Tests the mode just set by overTrack, not the one the move arrived with.
    if (s.placingMode == PlacingMode::NewItemOverTrack)
      s.showPlaceCursor();
    else
      s.showMoveCursor();
  } else if (p.x() != model_.compositionWindow.cursorX) {
    s.compo.drawTimeLine(p.x(), 2);
  }
}

void TStatSon::buttonUp(QPoint p) {
  Placing& s = *placing_;
  if (!insideTrack(p)) {
    if (s.carrying()) s.cancelPlacing();
    return;
  }
  // A new item was already placed by buttonDown; only a carried event is dropped here.
  if (carriesEvent(s.placingMode)) {
    if (s.eventMoved) {
      const int from = s.movingEventTrack;
      // Checked before the deletion, so a refused event stays where it was. Within its own track a
      // move needs no free place, as the deletion makes one.
      if (track_ != from && model_.tracks[track_].lastEventIndex == kEventsPerTrack - 1) {
        s.refuseFullTrack();
      } else {
        // The index dates from the press, so it must be used before placeAt changes the list.
        model_.deleteEvent(from, s.movingEventIndex);
        s.placeAt(track_, p.x());
        if (track_ != from) s.compo.drawTrack(from);
        model_.noteChange("move of " + eventLabel(model_, model_.currentSlot).toStdString());
      }
    } else if (s.placingMode == PlacingMode::EventOverTrack) {
      s.releaseCapture();
      s.showArrow();
      if (s.compo.timeLineShown()) s.compo.drawTimeLine(model_.compositionWindow.cursorX, 3);
    }
    s.placingMode = PlacingMode::Idle;
  }
  s.compo.showPlayTime();
  s.compo.moveMarker(model_.compositionWindow.cursorX);
}

void TStatSon::doubleClick(QPoint p) {
  Placing& s = *placing_;
  if (s.carrying() || model_.tracks[track_].lastEventIndex == -1) return;
  model_.timePrompt.promptTime = s.timeOf(p.x());
  const int16_t i = model_.findEventAt(track_, model_.timePrompt.promptTime);
  if (i == -1) return;
  const int16_t code = (*model_.tracks[track_].block)[i].code;
  // Silence and sync codes have no loop to edit.
  if (code < 0 || code >= kSlots || !model_.slots[code].loop) return;
  model_.currentSlot = code;
  if (!model_.loadLoop(code, 0) || !s.openLoopEditor) return;
  s.openLoopEditor(this);
  pumpMessages();
  // The editor may have changed the loop's name, which the labels show.
  s.compo.refreshTracks();
}

}  // namespace sonavine
