/*
 * Draws a loop's curve and runs the dialog around it, with a keyboard and a play button. Painting
 * reads the working loop and the cursor fields afresh, so a cursor move only stores its position
 * and asks for a repaint. During a play the engine calls back through the PlaybackView methods,
 * which pass the cursor to the drawing area and key presses to the piano.
 */
#include "loop_editing/visual_sounds_graph.h"

#include <QLabel>
#include <QPainter>
#include <QTimerEvent>

#include "engine/composition_model.h"
#include "loop_editing/fit_captions.h"
#include "loop_editing/graph_geometry.h"
#include "loop_editing/loop_editing.h"
#include "loop_editing/single_loop_play.h"
#include "loop_editing/piano_keyboard.h"
#include "platform/qt/playback_input_filter.h"
#include "platform/qt/pump_messages.h"
#include "resources/templates/fen_graph.h"

namespace sonavine {

namespace {

enum : int { kPlay = 9, kLowText = 101, kHighText = 102, kUnitsText = 103, kArea = 104, kPiano = 106 };

const QColor kLightRed(255, 0, 0);
const QColor kLightGreen(0, 255, 0);

}  // namespace

// --- the drawing area

GraphArea::GraphArea(LoopEditing& editing, QWidget* parent) : QWidget(parent), editing_(editing) {
  // paintEvent fills the whole rectangle itself, so Qt need not erase it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphArea::setCursorLine(int x, bool shown) {
  if (shown == cursorShown_ && x == cursorX_) return;
  // -1 means no old line to wipe. Moving from 40 to 43 repaints columns 39 to 41 and 42 to 44.
  const int old = cursorShown_ ? cursorX_ : -1;
  cursorX_ = x;
  cursorShown_ = shown;
  // Only the two strips concerned are painted again.
  if (old >= 0) update(old - 1, 0, 3, height());
  if (shown) update(x - 1, 0, 3, height());
}

void GraphArea::paintEvent(QPaintEvent*) {
  if (painted) painted();
  const LoopRecord& loop = editing_.model.workingLoops[0];
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  p.setClipRect(0, 0, kGraphWidth, kGraphHeight);
  const auto pass = [&p, &loop](int d, const QColor& colour) {
    const std::vector<QPoint> points = curvePoints(loop, d);
    // Each step joins a point to the one before it, so a table with a single point draws nothing.
    for (size_t i = 1; i < points.size(); ++i) {
      // The mark of each point, drawn over at once by the line leaving it.
      p.setPen(kLightRed);
      p.drawPoint(points[i - 1]);
      p.setPen(colour);
      p.drawLine(points[i - 1], points[i]);
    }
  };
  pass(0, Qt::white);
  // A zero offset would only draw the band over the white curve, so it is skipped.
  if (const int d = bandOffset(loop); d != 0) {
    pass(d, kLightGreen);
    pass(-d, kLightGreen);
  }
  // Drawn last so that the curves do not cover it.
  if (cursorShown_) {
    p.setPen(kLightRed);
    p.drawLine(cursorX_, 0, cursorX_, kGraphHeight);
  }
}

// --- the dialog

TGraph::TGraph(DialogHost& host, LoopEditing& editing)
    : TemplateDialog(host, templates::kFenGraph,
                     {{kArea, [&editing](QWidget* parent) { return new GraphArea(editing, parent); }},
                      {kPiano, [&editing](QWidget* parent) { return new TPiano(editing.model, editing.output, parent); }}}),
      editing_(editing),
      area_(static_cast<GraphArea*>(control(kArea))),
      piano_(static_cast<TPiano*>(control(kPiano))) {
  // The keyboard plays once the graph has been drawn.
  area_->painted = [this] { piano_->setPianoEnabled(true); };
}

// Defined here, where PlaybackInputFilter is complete, as the unique_ptr needs to delete it.
TGraph::~TGraph() = default;

void TGraph::SetupWindow() {
  fitCaptions(*this);
  const LoopRecord& loop = editing_.model.workingLoops[0];
  static_cast<QLabel*>(control(kLowText))->setText(QString::number(loop.lowValue));
  static_cast<QLabel*>(control(kHighText))->setText(QString::number(loop.highValue));
  static_cast<QLabel*>(control(kUnitsText))->setText(QString::number(unitsShown(loop)));
  timerId_ = startTimer(400);
}

// Once, 400 ms after opening: the graph is drawn again.
void TGraph::timerEvent(QTimerEvent* event) {
  // Other timers of the dialog are not ours to stop.
  if (event->timerId() != timerId_) return;
  killTimer(timerId_);
  timerId_ = 0;
  area_->update();
}

void TGraph::done(int result) {
  // The note must stop while the piano still exists; disabling it then keeps a late click from
  // starting another.
  piano_->silence();
  piano_->setPianoEnabled(false);
  TemplateDialog::done(result);
}

void TGraph::EvCommand(int id, int notifyCode) {
  TemplateDialog::EvCommand(id, notifyCode);
  if (notifyCode == 0 && id == kPlay) play();
}

void TGraph::play() {
  // The cursor advances by the curve's own horizontal scale, so it stays in step with the drawn
  // points.
  const double columnStep = graphScale(editing_.model.workingLoops[0]).hscale;
  piano_->silence();
  // The filter exists only for the length of the play; outside it pollInput answers None.
  input_ = std::make_unique<PlaybackInputFilter>(piano_);
  playSingleLoop(editing_, control(kPlay), *this, true, columnStep);
  input_.reset();
  // A key pressed during the play may still be sounding.
  piano_->silence();
}

void TGraph::setGraphCursor(int x, bool shown) { area_->setCursorLine(x, shown); }

PlaybackInput TGraph::pollInput(int& x, int& y) { return input_ ? input_->poll(x, y) : PlaybackInput::None; }

void TGraph::pianoPress(int x, int y) { piano_->PlayKeyAt(x, y); }

void ShowVisualSounds(LoopEditing& editing, QWidget* editor) {
  DialogHost overEditor{editor, editing.host.createButton, editing.host.shell};
  {
    // The block destroys the graph before pumpMessages runs, so the windows it covered can
    // repaint.
    TGraph graph(overEditor, editing);
    graph.Execute();
  }
  pumpMessages();
}

}  // namespace sonavine
