#pragma once
// The main window with its toolbar and composition window, wired as the
// program wires them, on a recording output and a virtual clock; and a
// mouse that delivers events the way Qt does (to the widget under the
// pointer, or to the one that got the press while the button is held).

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include "app/composition_edits.h"
#include "app/composition_windows.h"
#include "app/main_frame.h"
#include "app/placing.h"
#include "app/composition_window.h"
#include "app/main_window.h"
#include "app/main_toolbar.h"
#include "app/track_view.h"
#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "engine/play_clock.h"
#include "engine/playback_engine.h"
#include "engine/random_generator.h"
#include "engine/recorder.h"
#include "files/composition_file.h"
#include "files/configuration_file.h"
#include "loop_editing/loop_editing.h"
#include "loop_editing/loop_editor.h"
#include "tests/support/library_buttons.h"
#include "tests/support/playback_rig.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_output.h"
#include "tests/support/recording_shell.h"

namespace sonavine::testing {

class Mouse {
 public:
  void move(QWidget* over, QPoint p) { send(QEvent::MouseMove, over, p, Qt::NoButton); }
  void press(QWidget* over, QPoint p) {
    buttons_ = Qt::LeftButton;
    send(QEvent::MouseButtonPress, over, p, Qt::LeftButton);
  }
  void release(QWidget* over, QPoint p) {
    buttons_ = Qt::NoButton;
    send(QEvent::MouseButtonRelease, over, p, Qt::LeftButton);
  }
  void click(QWidget* over, QPoint p) {
    press(over, p);
    release(over, p);
  }
  // What Qt sends for a double click: press, release, double click, release.
  void doubleClick(QWidget* over, QPoint p) {
    click(over, p);
    buttons_ = Qt::LeftButton;
    send(QEvent::MouseButtonDblClick, over, p, Qt::LeftButton);
    release(over, p);
  }

 private:
  void send(QEvent::Type type, QWidget* over, QPoint local, Qt::MouseButton button) {
    const QPoint global = over->mapToGlobal(local);
    QWidget* top = over->window();
    QWidget* under = top->childAt(top->mapFromGlobal(global));
    if (!under) under = top;
    QWidget* receiver = grabber_ ? grabber_.data() : under;
    if (type == QEvent::MouseButtonPress) grabber_ = under;
    // The grab ends with the release, before the receiver acts on it: a
    // dialog the release opens gets the clicks that follow.
    if (type == QEvent::MouseButtonRelease) grabber_ = nullptr;
    QMouseEvent event(type, QPointF(receiver->mapFromGlobal(global)), QPointF(global), button, buttons_,
                      Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
  }

  QPointer<QWidget> grabber_;
  Qt::MouseButtons buttons_ = Qt::NoButton;
};

struct Arrangement;

// The main window's services on the arrangement: the composition window,
// the loop editor and the files are real (the configuration file only when
// the arrangement reads it), the output was opened by the arrangement.
class ArrangementServices : public MainServices {
 public:
  explicit ArrangementServices(Arrangement& a) : a_(a) {}
  QWidget* createWindows(TMain& main) override;
  void findOutputs() override {}
  void readConfiguration() override;
  bool outputPresent() override { return false; }
  void openRememberedOutput() override {}
  void sendControllerDefaults() override {}
  FileResult loadComposition(const std::string& path) override;
  FileResult saveComposition(const std::string& path) override;
  void selectInternalOutput() override {}
  void selectMidiPort() override {}
  void testControls() override {}
  void nameControls() override {}
  void refreshComposition() override;
  void drawTrack(int track) override;
  bool placingMode() override;
  void cancelPlacing() override;
  CompositionEdits* edits() override;

 private:
  Arrangement& a_;
};

// Whether the start-up reads the configuration file of the current
// directory (and a load records its path there), as the program does.
enum class Configuration { Ignored, Read };

struct Arrangement {
  RecordingShell shell;
  CompositionModel model{shell};
  DialogHost host{nullptr, libraryButtons(), shell};
  RecordingOutputList outputs{{RecordingOutputList::synth()}};
  Recorder recorder{model, shell};
  MidiOutput output{model, shell, outputs, &recorder};
  RandomGenerator random;
  PlaybackEngine engine{model, shell, output, recorder, random};
  PerformanceParts parts{engine, recorder, &output, [] { return std::make_unique<OfflineClock>(8); }};
  ConfigurationFile config{model, shell};
  Configuration configuration;
  LoopEditing loopEditing{host, model, output, engine, [] { return std::make_unique<OfflineClock>(8); }};
  ArrangementServices services{*this};
  std::unique_ptr<CompositionWindows> windows;
  MainFrame frame{host, model, services};
  Mouse mouse;
  // The boxes the start-up showed; the shell's log starts empty after it.
  std::vector<Message> startMessages;

  explicit Arrangement(Configuration c = Configuration::Ignored) : configuration(c) {
    host.mainWindow = &frame.client();
    output.setVolumeScroll = [this](int position) { compo().showVolume(position); };
    frame.client().SetupWindow();
    output.findOutputs();
    model.outputChoice = 0;
    output.openRememberedOutput();
    frame.show();
    compo().refreshComposition();
    startMessages = shell.messages;
    shell.clear();
  }
  ~Arrangement() { placing().showArrow(); }

  TCompo& compo() { return windows->compo(); }
  TPrinc& toolbar() { return windows->toolbar(); }
  Placing& placing() { return windows->placing(); }
  TStatSon* view(int track) { return compo().trackView(track); }
  // A point of track view k's drawing area, as a point of the view widget.
  static QPoint at(int x, int y = 8) { return QPoint(x + 1, y + 1); }

  void storeLoop(int slot, const char* name, const LoopShape& shape = {}) {
    model.workingLoops[15] = makeLoop(shape);
    std::snprintf(model.workingLoops[15].name, sizeof model.workingLoops[15].name, "%s", name);
    model.storeLoop(15, slot);
  }
  void event(int track, int16_t code, int32_t tenths) { model.insertEvent(track, code, tenthsToTime(tenths)); }
  std::vector<TrackEvent> events(int track) const {
    std::vector<TrackEvent> out;
    const TrackEventList& list = model.tracks[track];
    for (int i = 0; list.block && i <= list.lastEventIndex; ++i) out.push_back((*list.block)[i]);
    return out;
  }
};

// What the window shows while it plays, noted whenever the play lets
// events run.
struct PlaySamples {
  int maxCursorX = -1;
  bool playLit = false;
  bool lineShown = false;
  std::map<int, bool> lightsLit;
};

// Runs start, which plays the composition, and samples the window meanwhile.
inline PlaySamples watchPlay(Arrangement& a, const std::function<void()>& start) {
  PlaySamples s;
  QTimer sampler;
  sampler.setInterval(0);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (!a.model.playingComposition) return;
    s.maxCursorX = std::max<int>(s.maxCursorX, a.model.cursorX);
    s.playLit = s.playLit || a.compo().control(kIdPlay)->property("lit").toBool();
    s.lineShown = s.lineShown || a.compo().timeLineShown();
    for (int k = 0; k < kTracks; ++k)
      if (a.compo().control(kIdFirstLight + k)->property("lit").toBool()) s.lightsLit[k] = true;
  });
  sampler.start();
  start();
  return s;
}

inline QWidget* ArrangementServices::createWindows(TMain& main) {
  a_.windows = std::make_unique<CompositionWindows>(a_.host, a_.model, a_.parts, main, *this);
  a_.placing().openLoopEditor = [this](QWidget* parent) { EditLoop(a_.loopEditing, parent); };
  return a_.toolbar().control(kIdMenu);
}
inline void ArrangementServices::readConfiguration() {
  if (a_.configuration == Configuration::Read) a_.config.readConfiguration();
}
inline FileResult ArrangementServices::loadComposition(const std::string& path) {
  return sonavine::loadComposition(a_.model, path, a_.configuration == Configuration::Read ? &a_.config : nullptr);
}
inline FileResult ArrangementServices::saveComposition(const std::string& path) {
  return sonavine::saveComposition(a_.model, path, a_.configuration == Configuration::Read ? &a_.config : nullptr);
}
inline void ArrangementServices::refreshComposition() { a_.compo().refreshComposition(); }
inline void ArrangementServices::drawTrack(int track) { a_.compo().drawTrack(track); }
inline bool ArrangementServices::placingMode() { return a_.placing().placingMode != 0; }
inline void ArrangementServices::cancelPlacing() { a_.placing().cancelPlacing(); }
inline CompositionEdits* ArrangementServices::edits() { return a_.windows ? &a_.windows->edits() : nullptr; }

}  // namespace sonavine::testing
