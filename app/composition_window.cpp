/*
 * Builds the composition window from its template, sends the controls' clicks to EvCommand and
 * shows the model's tracks, times and cursor. The time line and readout belong to a transparent
 * overlay above the controls, which paints from the model, so the other methods only change state
 * and mark areas for repainting. A performance goes through perform, which hands this window to
 * the playback engine as its view, and afterwards returns the cursor to 0. The cursor's pixel and
 * time live in the model and are shared with the code that places the time line.
 */
#include "app/composition_window.h"

#include <cstring>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>

#include "app/background_clicks.h"
#include "app/placing.h"
#include "app/play_cursor_marker.h"
#include "app/track_view.h"
#include "engine/code_page_1252.h"
#include "engine/composition_model.h"
#include "engine/file_names.h"
#include "engine/midi_output.h"
#include "engine/play_clock.h"
#include "engine/playback_engine.h"
#include "engine/recorder.h"
#include "engine/shell.h"
#include "engine/time_line.h"
#include "platform/qt/click_relay.h"
#include "platform/qt/dialog_builder.h"
#include "platform/qt/playback_input_filter.h"
#include "platform/qt/template_dialog.h"
#include "prompts/name_prompt.h"
#include "prompts/number_prompt.h"
#include "prompts/time_prompt.h"
#include "resources/templates/fen_compo.h"

namespace sonavine {

namespace {

const QColor kBackground(128, 128, 128);
const QColor kControlFace(192, 192, 192);

constexpr int kTimeLineTop = 1;
constexpr int kTimeLineBottom = 350;
constexpr int kReadoutTop = 374;
constexpr int kReadoutX[4] = {261, 289, 316, 342};  // hours, minutes, seconds, tenths

// Pads with a zero on the left: 7 gives "07", while a value of three digits is kept whole.
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

// The time line and the running readout, drawn over every control as the
// original drew them through a drawing context of the whole client area.
// Lets the mouse through.
class TCompo::TimeLineOverlay : public QWidget {
 public:
  TimeLineOverlay(TCompo& compo, CompositionModel& model) : QWidget(&compo), compo_(compo), model_(model) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(dialogSystemFont());
  }

  // One pixel wide, on rows 1 to 349. Pixel 10 of the time axis is column 66 of the window, as the
  // axis starts at 56.
  QRect lineStrip(int x) const { return QRect(x + kTrackViewLeft, kTimeLineTop, 1, kTimeLineBottom - kTimeLineTop); }
  QRect readoutRect() const {
    const QFontMetrics metrics(font());
    return QRect(kReadoutX[0], kReadoutTop, kReadoutX[3] + metrics.horizontalAdvance(QStringLiteral("00")) -
                 kReadoutX[0], metrics.height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (compo_.timeLineShown_) {
      // Exclusive-or with red, as the line always was: it stays visible on
      // white, on the marks and on the grey.
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      // On white the exclusive-or gives (0, 255, 255), on the mid grey (127, 128, 128).
      p.fillRect(lineStrip(model_.compositionWindow.cursorX), QColor(255, 0, 0));
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Every field from playPosition, so the readout always tells the
    // cursor's time.
    const EventTime& t = model_.playPosition;
    const QString fields[4] = {twoDigits(t.hours), twoDigits(t.minutes), twoDigits(t.seconds),
                               QString::number(t.tenths)};
    // Opaque text lays white behind the digits, which covers whatever control lies under the
    // overlay.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    p.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to place the top of the text at
    // kReadoutTop.
    for (int i = 0; i < 4; ++i) p.drawText(kReadoutX[i], kReadoutTop + p.fontMetrics().ascent(), fields[i]);
  }

 private:
  TCompo& compo_;
  CompositionModel& model_;
};

TCompo::TCompo(DialogHost& host, CompositionModel& model, PerformanceParts& parts, QWidget* parent)
    : QWidget(parent), host_(host), model_(model), parts_(parts) {
  const DialogTemplate& t = templates::kFenCompo;
  setGeometry(toPixels(t.font, t.x, t.y, t.width, t.height));
  setFont(dialogSystemFont());
  // The marker's control is made by this window's own maker, which also sets marker_ while
  // buildControls runs; marker_ is null before that.
  const std::map<int, ControlMaker> makers{
      {kIdMarker, [this](QWidget* p) { return marker_ = new TCurseur(*this, model_, p); }}};
  new BackgroundClicks(this, [this] { cancelPlacingIfAny(); });
  auto* clicks = new ClickRelay(this, [this](int id) { EvCommand(id, 0); });
  for (const BuiltControl& c : buildControls(t, this, host.createButton, makers)) {
    // An id outside 0 to 199 is not stored, and control answers null for it.
    if (c.id >= 0 && c.id < int(controls_.size())) controls_[c.id] = c.widget;
    // The controls take the light grey the window gives them.
    if (qobject_cast<QLabel*>(c.widget) || qobject_cast<QRadioButton*>(c.widget) ||
        qobject_cast<QScrollBar*>(c.widget)) {
      QPalette palette = c.widget->palette();
      palette.setColor(QPalette::Window, kControlFace);
      palette.setColor(QPalette::Button, kControlFace);
      c.widget->setPalette(palette);
      c.widget->setAutoFillBackground(true);
    }
    if (c.id != -1 && c.id != kIdMarker) clicks->relay(c.widget, c.id);
  }
  volume_ = qobject_cast<QScrollBar*>(control(kIdVolume));
  if (volume_) {
    connect(volume_, &QScrollBar::sliderReleased, this, [this] { volumeReleased(); });
    // While the slider is dragged the value changes many times, but the volume is sent only on
    // release. Changes without a drag, such as arrow keys or the wheel, are sent at once.
    connect(volume_, &QScrollBar::valueChanged, this, [this] {
      if (!volume_->isSliderDown()) volumeReleased();
    });
  }
  for (int k = 0; k < kTracks; ++k) {
    views_[k] = new TStatSon(k, model_, this);
    // Views stand 22 pixels apart: track 3 has its top at 2 + 66 - 1 = 67.
    views_[k]->move(kTrackViewLeft - 1, 2 + 22 * k - 1);
  }
  overlay_ = new TimeLineOverlay(*this, model_);
  overlay_->setGeometry(rect());
  // Must stay above the other children, or they would hide the line and the readout.
  overlay_->raise();
  moveMarker(0);
}

// The placing state outlives the window; its mouse routing must not.
TCompo::~TCompo() {
  // The application outlives this window, so a filter left installed would go on routing the mouse
  // for a window that is gone.
  if (placing_) qApp->removeEventFilter(placing_);
}

QWidget* TCompo::control(int id) const {
  return id >= 0 && id < int(controls_.size()) ? controls_[id] : nullptr;
}

void TCompo::SetupWindow() {
  resetPlayTimeDisplay();
  model_.playPosition = {};
  if (volume_) {
    // Setting the range may change the value, which would otherwise reach volumeReleased and send
    // a volume.
    const QSignalBlocker quiet(volume_);
    volume_->setRange(0, 100);
  }
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kBackground);
  setPalette(palette);
}

void TCompo::paintEvent(QPaintEvent*) {
  // The thin border of a child dialog.
  QPainter p(this);
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- showing the composition

// Unsaved changes put a star after the name (or where it would stand).
void TCompo::showCaption() {
  const QString path =
      QString::fromStdString(pathToUtf8({model_.compositionPath, strnlen(model_.compositionPath, kPathBytes)}));
  QString caption = QStringLiteral("Sonavine : ");
  // Counted in whole characters, not UTF-16 units. A path of 25 or more is left out entirely
  // rather than cut.
  if (path.toUcs4().size() < 25) caption += path;
  if (unsavedChanges && unsavedChanges()) caption += QLatin1Char('*');
  if (host_.mainWindow) host_.mainWindow->window()->setWindowTitle(caption);
}

void TCompo::refreshComposition() {
  showCaption();
  moveTimeLine(model_, model_.compositionWindow.cursorX);
  showPlayTime();
  for (int k = 0; k < kTracks; ++k) {
    views_[k]->setBlank(false);
    drawTrack(k);
  }
  // totalTenths is the value that counts and totalTime is derived from it: 2054 tenths show as
  // 00/03/25/4.
  model_.totalTime = tenthsToTime(model_.totalTenths);
  const EventTime& t = model_.totalTime;
  if (auto* text = qobject_cast<QLabel*>(control(kIdTotalText)))
    text->setText(twoDigits(t.hours) + '/' + twoDigits(t.minutes) + '/' + twoDigits(t.seconds) + '/' +
                  QString::number(t.tenths));
}

void TCompo::drawTrack(int track) {
  const TrackEventList& list = model_.tracks[track];
  // lastEventIndex is the index of the last event, not a count, hence the inclusive bound; a track
  // without a block has nothing to check.
  for (int i = 0; list.block && i <= list.lastEventIndex; ++i)
    if (eventLabel(model_, (*list.block)[i].code).isEmpty()) host_.shell.beep();
  views_[track]->update();
}

void TCompo::refreshTracks() {
  for (TStatSon* view : views_) view->update();
}

void TCompo::drawTimeLine(int x, int action) {
  // The old strip must be marked before moveTimeLine changes cursorX, or the line would stay
  // painted at its former place. A move from 40 to 41 repaints columns 96 and 97.
  if (action == 2 || action == 3) {
    overlay_->update(overlay_->lineStrip(model_.compositionWindow.cursorX));
    timeLineShown_ = false;
  }
  if (action == 1 || action == 2) {
    overlay_->update(overlay_->lineStrip(x));
    timeLineShown_ = true;
  }
  moveTimeLine(model_, x);
  showPlayTime();
}

void TCompo::showPlayTime() { overlay_->update(overlay_->readoutRect()); }

void TCompo::resetPlayTimeDisplay() { showPlayTime(); }

void TCompo::moveMarker(int x) {
  markerX_ = x;
  if (marker_) marker_->move(x + kMarkerOffset, kMarkerTop);
}

void TCompo::showVolume(int position) {
  if (!volume_) return;
  // Without the blocker, setValue would come back through volumeReleased and send the volume to
  // the output.
  const QSignalBlocker quiet(volume_);
  volume_->setValue(position);
}

// --- commands

void TCompo::cancelPlacingIfAny() {
  if (placing_ && placing_->carrying()) placing_->cancelPlacing();
}

void TCompo::EvCommand(int id, int notifyCode) {
  // Comes before the test of notifyCode, so even a notification that runs no command abandons a
  // carrying.
  cancelPlacingIfAny();
  if (notifyCode != 0) return;
  if (id >= kIdFirstLight && id < kIdFirstLight + kTracks) {
    // The lights' ids follow the track order: 104 asks for the dynamic of track 3.
    askDynamic(id - kIdFirstLight);
    return;
  }
  switch (id) {
    case kIdPlay: play(); break;
    case kIdTotalDuration: askTotalDuration(); break;
    case kIdRecordMidiFile:
      model_.recordMidiFile = model_.recordMidiFile ? 0 : 1;
      // The button is set from the model after the toggle, so it shows the option whatever the
      // click itself did to it.
      if (auto* radio = qobject_cast<QRadioButton*>(control(kIdRecordMidiFile)))
        radio->setChecked(model_.recordMidiFile != 0);
      break;
    default: break;
  }
}

void TCompo::askDynamic(int track) {
  int16_t value = model_.playStates[track].velocity;
  const std::string caption = "Dynamic " + std::to_string(track);
  // The prompt works on a local copy; a refusal or -1 leaves the track's velocity as it was and
  // records no change.
  if (!QuesNum(host_, value, caption.c_str(), 0, 127) || value == -1) return;
  model_.playStates[track].velocity = value;
  model_.noteChange("dynamic of track " + std::to_string(track));
}

void TCompo::askTotalDuration() {
  model_.timePrompt.promptTime = model_.totalTime;
  if (!QuesTime(host_, model_.timePrompt.promptTime, "Total time") || model_.timePrompt.promptTime.tenths == -1) return;
  model_.totalTime = model_.timePrompt.promptTime;
  // Must be set before refreshComposition, which computes totalTime again from totalTenths and
  // would bring the old duration back.
  model_.totalTenths = timeToTenths(model_.totalTime);
  refreshComposition();
  model_.noteChange("total duration");
}

void TCompo::volumeReleased() {
  // The bar counts from the top, so the volume is its complement: position 30 means 70 percent.
  model_.volumePercent = static_cast<uint16_t>(100 - volume_->value());
  if (parts_.output) parts_.output->setVolume();
}

// --- playing

void TCompo::setTrackLight(int track, bool lit) {
  if (QWidget* light = control(kIdFirstLight + track)) light->setProperty("lit", lit);
}

PlaybackInput TCompo::pollInput(int& x, int& y) {
  const PlaybackInput input = input_ ? input_->poll(x, y) : PlaybackInput::None;
  // A stop is remembered until the next performance begins, since later polls may answer something
  // else.
  stoppedByUser_ = stoppedByUser_ || input == PlaybackInput::Stop;
  return input;
}

void TCompo::play() {
  // When this answers true, the call ends with no clock made and no performance run from here.
  if (parts_.startThroughTransport && parts_.startThroughTransport()) return;
  const std::unique_ptr<PlayClock> clock = parts_.makeClock();
  perform(*clock, -1);
}

void TCompo::playFollowing(PlayClock& clock, int32_t tenths) {
  // EvCommand does this for the play button; a start that comes this way does not pass through it.
  cancelPlacingIfAny();
  perform(clock, tenths);
}

// fromTenths < 0: from the cursor.
void TCompo::perform(PlayClock& clock, int32_t fromTenths) {
  QWidget* button = control(kIdPlay);
  if (button) button->setProperty("lit", true);
  if (fromTenths >= 0) {
    // Needed ahead of the drawing to give cursorX its pixel. The exact time is set once more
    // below, because drawing the line replaces it with the time of that pixel.
    placeTimeLineAt(model_, fromTenths);
    moveMarker(model_.compositionWindow.cursorX);
  }
  drawTimeLine(model_.compositionWindow.cursorX, 1);
  if (fromTenths >= 0) placeTimeLineAt(model_, fromTenths);  // the line set the pixel's time
  // While this is set, the recovery copy is not written by its timer.
  model_.playingComposition = 1;
  if (model_.recordMidiFile) parts_.recorder.beginRecording(parts_.engine.hundredths);
  stoppedByUser_ = false;
  {
    // The filter lives only as long as this block. input_ is cleared before it is destroyed, and
    // pollInput answers None from then on.
    PlaybackInputFilter input;
    input_ = &input;
    parts_.engine.runPlayback(*this, clock);
    input_ = nullptr;
  }
  if (stoppedByUser_ && parts_.userStopped) parts_.userStopped();
  model_.playingComposition = 0;
  // Must come before the cursor goes back to 0, since hiding repaints the strip at the current
  // cursorX.
  if (timeLineShown_) drawTimeLine(model_.compositionWindow.cursorX, 3);
  moveTimeLine(model_, 0);
  showPlayTime();
  moveMarker(0);
  if (button) button->setProperty("lit", false);
  for (int k = 0; k < kTracks; ++k) setTrackLight(k, false);
  if (model_.recordMidiFile) nameAndWriteMidiFile();
}

void TCompo::nameAndWriteMidiFile() {
  char name[9] = {};
  size_t kept = 0;
  // Offers the last name again without its extension: "SONG1.MID" gives "SONG1". At most 8
  // characters are taken, so the ninth byte stays zero.
  while (kept < 8 && kept < lastMidiFileName_.size()) {
    const char c = lastMidiFileName_[kept];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) break;
    name[kept++] = c;
  }
  if (QuesNom(host_, name, "Name of the MIDI file", 8) && name[0] != '\0') {
    lastMidiFileName_ = normaliseFileName(name) + ".MID";
    WaitCursor busy(host_.shell);
    parts_.recorder.writeMidiFile(lastMidiFileName_);
  }
  // Reached after a refusal or an empty name as well, so the recording is released whether or not
  // it was written.
  parts_.recorder.releaseRecording();
}

}  // namespace sonavine
