#include "app/sonavine_app.h"

#include <QApplication>

#include "app/composition_edits.h"
#include "app/composition_windows.h"
#include "app/main_frame.h"
#include "app/placing.h"
#include "app/main_toolbar.h"
#include "app/main_window.h"
#include "controllers/controller_names.h"
#include "controllers/controller_test_window.h"
#include "engine/composition_model.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/ending_signals.h"

#include "files/composition_file.h"
#include "files/configuration_file.h"
#include "engine/midi_output.h"
#include "engine/play_clock.h"
#include "engine/playback_engine.h"
#include "engine/random_generator.h"
#include "engine/recorder.h"
#include "loop_editing/loop_editing.h"
#include "loop_editing/loop_editor.h"
#if SONAVINE_HAVE_SYSTEM_OUTPUTS
#include "app/sound_export.h"
#include "app/transport_following.h"
#include "platform/midi/live_clock.h"
#include "platform/midi/system_outputs.h"
#endif

namespace sonavine {

namespace {

#if SONAVINE_HAVE_SYSTEM_OUTPUTS
using ProgramOutputs = SystemOutputs;
std::unique_ptr<PlayClock> makeProgramClock() { return std::make_unique<LiveClock>(); }
#else
std::unique_ptr<PlayClock> makeProgramClock() { return std::make_unique<OfflineClock>(8); }
// A build without the MIDI devices: the program runs without sound.
class ProgramOutputs : public OutputList {
 public:
  std::vector<OutputDescription> describe() override { return {}; }
  std::unique_ptr<MidiDevice> open(unsigned) override { return nullptr; }
};
#endif

// The recovery copy stands beside the configuration file.
std::string recoveryPathBeside(const std::string& configuration) {
  const size_t slash = configuration.rfind('/');
  return (slash == std::string::npos ? std::string() : configuration.substr(0, slash + 1)) + kRecoveryName;
}

}  // namespace

// The program's objects, and the main window's services on them.
struct SonavineApp::Parts : MainServices {
  Parts(Shell& shell, ButtonFactory createButton)
      : model(shell),
        host{nullptr, createButton, shell},
        recorder(model, shell),
        output(std::make_unique<MidiOutput>(model, shell, outputs, &recorder)),
        engine(model, shell, *output, recorder, random),
        performance{engine, recorder, output.get(), makeProgramClock},
        loopEditing{host, model, *output, engine, makeProgramClock} {}

  QWidget* createWindows(TMain& main) override {
    windows = std::make_unique<CompositionWindows>(host, model, performance, main, *this);
    windows->edits().setRecoveryPath(recoveryPathBeside(config->path()));
    TCompo& compo = windows->compo();
    TPrinc& toolbar = windows->toolbar();
    output->setVolumeScroll = [&compo](int position) { compo.showVolume(position); };
    windows->placing().openLoopEditor = [this](QWidget* parent) { EditLoop(loopEditing, parent); };
    return toolbar.control(kIdMenu);
  }

  void findOutputs() override { output->findOutputs(); }
  void readConfiguration() override { config->readConfiguration(); }
  bool outputPresent() override { return output->midiPortPresent || output->synthPresent; }
  void openRememberedOutput() override { output->openRememberedOutput(); }
  void sendControllerDefaults() override { output->sendControllerDefaults(kNow, Recorded::Yes); }
  FileResult loadComposition(const std::string& path) override {
    return sonavine::loadComposition(model, path, config.get());
  }
  FileResult saveComposition(const std::string& path) override {
    return sonavine::saveComposition(model, path, config.get());
  }

  void selectInternalOutput() override { output->selectInternalOutput(); }
  void selectMidiPort() override { output->selectMidiPort(); }
  void testControls() override { TestTheControls(host, model, *output, config->path()); }
  void nameControls() override { AddRemoveControl(host, model, *config); }

  void refreshComposition() override { windows->compo().refreshComposition(); }
  void drawTrack(int track) override { windows->compo().drawTrack(track); }
  bool placingMode() override { return windows->placing().carrying(); }
  void cancelPlacing() override { windows->placing().cancelPlacing(); }
  CompositionEdits* edits() override { return windows ? &windows->edits() : nullptr; }
#if SONAVINE_HAVE_SYSTEM_OUTPUTS
  bool canExportSound() const override { return true; }
  void exportSound() override {
    const std::string path = askSoundFileName(frame.get(), model.compositionPath);
    if (!path.empty()) sonavine::exportSound(host, model, path, frame.get());
  }
#endif

  // First: TERM or HUP during the start-up waits in its pipe for the loop.
  EndingSignals endings;
  bool ended = false;
  CompositionModel model;
  DialogHost host;
  std::unique_ptr<ConfigurationFile> config;
  ProgramOutputs outputs;
  Recorder recorder;
  std::unique_ptr<MidiOutput> output;
  RandomGenerator random;
  PlaybackEngine engine;
  PerformanceParts performance;
  LoopEditing loopEditing;
  std::unique_ptr<MainFrame> frame;
  std::unique_ptr<CompositionWindows> windows;
#if SONAVINE_HAVE_SYSTEM_OUTPUTS
  std::unique_ptr<TransportFollowing> following;
#endif
};

// TERM and HUP end the program without the question Quit asks: a play stops
// first, every loop running is asked to end (a message box of the start-up
// too), and the main loop ends once the play has returned to it.
SonavineApp::SonavineApp(Shell& shell, ButtonFactory createButton)
    : parts_(std::make_unique<Parts>(shell, createButton)) {
  QObject::connect(&parts_->endings, &EndingSignals::ending, [this] {
    parts_->ended = true;
    if (parts_->frame) stopPlayFor(*parts_->frame);
    QCoreApplication::exit(0);
  });
}

// The frame goes first: TMain's destructor releases the composition, which
// closes the output through the model.
SonavineApp::~SonavineApp() {
#if SONAVINE_HAVE_SYSTEM_OUTPUTS
  parts_->following.reset();
#endif
  parts_->frame.reset();
  parts_->windows.reset();
}

CompositionModel& SonavineApp::model() { return parts_->model; }
TMain& SonavineApp::mainWindow() { return parts_->frame->client(); }

int SonavineApp::run() {
  start();
  // Ended during the start-up: the loop would forget that it was asked to end.
  const int result = parts_->ended ? 0 : QApplication::exec();
  // Only a close the user agreed to ends cleanly; TERM, HUP and the memory
  // report's quit leave the unsaved changes to the next start.
  if (CompositionEdits* edits = parts_->edits()) {
    if (!parts_->ended && parts_->frame && !parts_->frame->isVisible())
      edits->endCleanly();
    else
      edits->endAbruptly();
  }
  return result;
}

void SonavineApp::start() {
  Parts& p = *parts_;
  p.config = std::make_unique<ConfigurationFile>(p.model, p.host.shell);
  p.model.closeOutput = [&p] { p.output->closeOutputSilenced(); };

  p.frame = std::make_unique<MainFrame>(p.host, p.model, p);
  TMain& main = p.frame->client();
  p.host.mainWindow = &main;
  p.output->checkMenu = [&main](bool internal, bool port) { main.checkOutputs(internal, port); };
  p.output->saveOutputChoice = [&p](int16_t choice) { p.config->writeWord(kOutputChoiceOffset, choice); };
  main.SetupWindow();
#if SONAVINE_HAVE_SYSTEM_OUTPUTS
  if (p.windows) {
    p.following = std::make_unique<TransportFollowing>(p.model, p.windows->compo(), p.output.get(), p.host.shell);
    p.performance.startThroughTransport = [&p] { return p.following->startThroughTransport(); };
    p.performance.userStopped = [&p] { p.following->userStopped(); };
    p.following->addTo(main.mainMenu(), [&p] {
      if (p.placingMode()) p.cancelPlacing();
    });
  }
#endif
  p.frame->showMaximized();
}

}  // namespace sonavine
