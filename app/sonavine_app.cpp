#include "app/sonavine_app.h"

#include <QApplication>

#include "app/main_frame.h"
#include "app/screenshot_hook.h"
#include "app/t_main.h"
#include "engine/composition_model.h"
#include "engine/program_file.h"
#include "platform/dialog_host.h"

#if SONAVINE_HAVE_CONFIGURATION_FILE
#include "app/composition_file.h"
#include "app/configuration_file.h"
#endif
#if SONAVINE_HAVE_MIDI_OUTPUT
#include "engine/midi_output.h"
#endif

namespace sonavine {

namespace {

#if SONAVINE_HAVE_MIDI_OUTPUT
// Stands where the desktop's device list goes until it is built.
class NoOutputs : public OutputList {
 public:
  std::vector<OutputDescription> describe() override { return {}; }
  std::unique_ptr<MidiDevice> open(unsigned) override { return nullptr; }
};
#endif

}  // namespace

struct SonavineApp::Parts {
  Parts(Shell& shell, ButtonFactory createButton)
      : model(shell, file), host{nullptr, createButton, shell} {}

  ProgramFile file;
  CompositionModel model;
  DialogHost host;
  MainServices services;
#if SONAVINE_HAVE_CONFIGURATION_FILE
  std::unique_ptr<ConfigurationFile> config;
#endif
#if SONAVINE_HAVE_MIDI_OUTPUT
  NoOutputs outputs;
  std::unique_ptr<MidiOutput> output;
#endif
  std::unique_ptr<MainFrame> frame;
};

SonavineApp::SonavineApp(Shell& shell, ButtonFactory createButton)
    : parts_(std::make_unique<Parts>(shell, createButton)) {}

// The frame goes first: TMain's destructor releases the composition, which
// closes the output through the model.
SonavineApp::~SonavineApp() { parts_->frame.reset(); }

int SonavineApp::run() {
  Parts& p = *parts_;
  MainServices& s = p.services;
#if SONAVINE_HAVE_CONFIGURATION_FILE
  p.config = std::make_unique<ConfigurationFile>(p.model, p.host.shell, p.file);
  s.readConfiguration = [&p] { p.config->readConfiguration(); };
  s.loadComposition = [&p](const std::string& path) { loadComposition(p.model, path, p.config.get()); };
#endif
#if SONAVINE_HAVE_MIDI_OUTPUT
  p.output = std::make_unique<MidiOutput>(p.model, p.host.shell, p.outputs, nullptr);
  s.findOutputs = [&p] { p.output->findOutputs(); };
  s.outputPresent = [&p] { return p.output->midiPortPresent || p.output->synthPresent; };
  s.openRememberedOutput = [&p] { p.output->openRememberedOutput(); };
  s.sendControllerDefaults = [&p] { p.output->sendControllerDefaults(); };
  s.selectInternalOutput = [&p] { p.output->selectInternalOutput(); };
  s.selectMidiPort = [&p] { p.output->selectMidiPort(); };
  p.model.closeOutput = [&p] { p.output->closeOutput(); };
#endif

  p.frame = std::make_unique<MainFrame>(p.host, p.model, s);
  TMain& main = p.frame->client();
  p.host.mainWindow = &main;
#if SONAVINE_HAVE_MIDI_OUTPUT
  p.output->checkMenu = [&main](bool internal, bool port) { main.checkOutputs(internal, port); };
#if SONAVINE_HAVE_CONFIGURATION_FILE
  p.output->saveOutputChoice = [&p](int16_t choice) { p.config->configWrite(0, &choice, 2); };
#endif
#endif
  main.SetupWindow();
  p.frame->showMaximized();
  ScreenshotHook hook(p.host, p.model, main);
  return QApplication::exec();
}

}  // namespace sonavine
