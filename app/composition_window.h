#pragma once
// The composition window "FEN_COMPO": the 16 track views on one time axis,
// the play cursor (time line, marker and running readout), the track lights,
// play, the total duration, the volume bar and the "Record MIDI file" option.
// A child of the main window, living as long as it; it owns its controls and
// track views and holds the model and the performance parts by reference.
// Painting comes from state: drawTimeLine, showPlayTime and drawTrack change
// what is shown and ask for a repaint.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "engine/playback_view.h"
#include "platform/qt/dialog_host.h"

class QLabel;
class QRadioButton;
class QScrollBar;

namespace sonavine {

class CompositionModel;
class MidiOutput;
class PlayClock;
class PlaybackEngine;
class PlaybackInputFilter;
class Placing;
class Recorder;
class TCurseur;
class TStatSon;

// What a performance needs besides the model; owned by the application.
struct PerformanceParts {
  PlaybackEngine& engine;
  Recorder& recorder;
  MidiOutput* output = nullptr;  // none in a build without devices
  // The clock of one performance: the live clock, or a virtual one in tests.
  std::function<std::unique_ptr<PlayClock>()> makeClock;
};

inline constexpr int kTrackViewLeft = 56;
inline constexpr int kMarkerOffset = 49;
inline constexpr int kMarkerTop = 350;

enum CompoControl {
  kIdPlay = 9,
  kIdFirstLight = 101,
  kIdTotalText = 135,
  kIdTotalDuration = 137,
  kIdVolume = 143,
  kIdMarker = 144,
  kIdRecordMidiFile = 145,
};

class TCompo : public QWidget, public PlaybackView {
  Q_OBJECT

 public:
  TCompo(DialogHost& host, CompositionModel& model, PerformanceParts& parts, QWidget* parent);
  ~TCompo() override;

  void SetupWindow();
  // The command path of every control; public so owners and tests can send one.
  void EvCommand(int id, int notifyCode);

  // The caption, the 16 tracks and the total duration.
  void refreshComposition();
  // The main window's caption: "Sonavine : ", compositionPath, and a star
  // for unsaved changes.
  void showCaption();
  // Whether the composition has unsaved changes, for the caption; none
  // asked while it is empty.
  std::function<bool()> unsavedChanges;
  // Redraws one track; beeps once for each event it cannot show.
  void drawTrack(int track);
  // Repaints the 16 tracks without a word (after a dialog that may have
  // changed loops).
  void refreshTracks();
  // Action 1 shows the line at x, 2 moves it there, 3 hides it (x = cursorX).
  // cursorX and playPosition follow x in every case.
  void drawTimeLine(int x, int action);
  void showPlayTime();
  // The marker under pixel x of the time axis.
  void moveMarker(int x);
  int markerX() const { return markerX_; }
  bool timeLineShown() const { return timeLineShown_; }

  // The carrying of items shares the window's time line; set once by the owner.
  void setPlacing(Placing* placing) { placing_ = placing; }
  // The volume bar shows the output's volume without sending one.
  void showVolume(int position);

  TStatSon* trackView(int track) const { return views_[track]; }
  QWidget* control(int id) const;

  // --- PlaybackView
  void drawTimeLine(int x) override { drawTimeLine(x, 2); }
  void setTrackLight(int track, bool lit) override;
  void setGraphCursor(int, bool) override {}
  void resetPlayTimeDisplay() override;
  PlaybackInput pollInput(int& x, int& y) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class TimeLineOverlay;

  void play();
  void askTotalDuration();
  void askDynamic(int track);
  void nameAndWriteMidiFile();
  void volumeReleased();
  void cancelPlacingIfAny();

  DialogHost& host_;
  CompositionModel& model_;
  PerformanceParts& parts_;
  Placing* placing_ = nullptr;
  std::array<TStatSon*, 16> views_{};
  std::array<QWidget*, 200> controls_{};
  TimeLineOverlay* overlay_ = nullptr;
  TCurseur* marker_ = nullptr;
  QScrollBar* volume_ = nullptr;
  PlaybackInputFilter* input_ = nullptr;  // only while playing
  bool timeLineShown_ = false;
  int markerX_ = 0;
  std::string lastMidiFileName_;
};

}  // namespace sonavine
