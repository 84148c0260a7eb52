/*
 * Turns mouse positions over a keyboard picture into notes sent at once to the MIDI output. Press,
 * move and release all pass through noteOn and noteOff, which share the model's pianoNote: the
 * sounding note, or -1 for silence. The old note must be stopped before a new one starts, since
 * only one is remembered.
 */
#include "loop_editing/piano_keyboard.h"

#include <QMouseEvent>
#include <QPainter>

#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "platform/qt/scaled_picture.h"

namespace sonavine {

namespace {

constexpr int kPictureWidth = 98;
constexpr int kPictureHeight = 70;
constexpr int kBlackKeysBottom = 45;

}  // namespace

TPiano::TPiano(CompositionModel& model, MidiOutput& output, QWidget* parent)
    : QWidget(parent), model_(model), output_(output) {}

int TPiano::KeyToNote(int x, int y) {
  if (y > kBlackKeysBottom) {
    // Keys are 14 pixels apart; from the fifth one on, a semitone is taken off because E and F
    // have no black key between them. At x = 50, k = 3 and the note is 60 + 6 - 1 = 65.
    const int k = (x - 2) / 14;
    return 60 + 2 * k - (x >= 43 ? 1 : 0);
  }
  // The gap between the two groups of black keys plays nothing.
  if (x >= 35 && x <= 48) return -1;
  const int k = (x - 8) / 14;
  return 60 + 2 * k + 1 - (x >= 49 ? 1 : 0);
}

void TPiano::noteOff() {
  if (model_.pianoNote == -1) return;
  output_.noteOff(kNow, model_.workingLoops[0].channel, model_.pianoNote);
  model_.pianoNote = -1;
}

void TPiano::noteOn(int note) {
  model_.pianoNote = static_cast<int16_t>(note);
  output_.noteOn(kNow, model_.workingLoops[0].channel, note, 127);
}

void TPiano::PlayKeyAt(int x, int y) {
  const int note = KeyToNote(x, y);
  if (note == -1) return;
  noteOff();
  noteOn(note);
}

void TPiano::silence() {
  noteOff();
}

// Qt's own grab on the press stands for the capture: every move and the
// release come here even off the picture.
void TPiano::EvLButtonDown(QPoint point) {
  if (!enabled_) return;
  PlayKeyAt(point.x(), point.y());
}

void TPiano::EvMouseMove(Qt::MouseButtons buttons, QPoint point) {
  // Leaving the picture stops the note even when the keyboard is disabled.
  if (point.x() < 0 || point.y() < 0 || point.x() > kPictureWidth || point.y() > kPictureHeight) {
    noteOff();
    return;
  }
  if (!enabled_ || !(buttons & Qt::LeftButton)) return;
  const int note = KeyToNote(point.x(), point.y());
  // Staying on the same key must not strike it again; over the gap the previous note goes on
  // sounding.
  if (note == -1 || note == model_.pianoNote) return;
  noteOff();
  noteOn(note);
}

void TPiano::EvLButtonUp() {
  noteOff();
}

void TPiano::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(rect(), scaledPicture(QStringLiteral(":/PIANO"), devicePixelRatioF()));
}

void TPiano::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) EvLButtonDown(event->position().toPoint());
}

void TPiano::mouseMoveEvent(QMouseEvent* event) { EvMouseMove(event->buttons(), event->position().toPoint()); }

void TPiano::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) EvLButtonUp();
}

}  // namespace sonavine
