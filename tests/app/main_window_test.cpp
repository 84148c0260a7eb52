/*
 * The main window is taken through start-up, its menu commands, quitting and the prompts for
 * synchronising two tracks. In most tests the services behind it are a recorder whose list of
 * steps shows what was called and in which order, while the output menu tests put the real
 * MidiOutput over test devices. SetupWindow is the start-up itself, so answers and devices are set
 * before it, and commands follow after it. Tests that look at one command clear the steps left by
 * start-up first.
 */
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "app/main_window.h"
#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "prompts/number_prompt.h"
#include "prompts/time_prompt.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_output.h"
#include "tests/support/recording_shell.h"
#include "tests/support/library_buttons.h"
#include "tests/support/main_menu.h"

namespace sonavine {
namespace {

using testing::whenDialogOpens;

// Lets events run until done() holds or a generous limit passes.
template <typename Done>
bool processUntil(Done done) {
  // The condition is tried before any event is handled, then about every 5 ms for at most 10
  // seconds. The result is a fresh call of done(), so a condition met just as the time runs out
  // still counts.
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  return done();
}

// The main window's services as a test sees them: every call is noted in
// steps, and the answers are set by the test.
class ScriptedServices : public MainServices {
 public:
  // Keeps a reference, so the model has to outlive the services.
  explicit ScriptedServices(CompositionModel& model) : model_(model) {}

  // No toolbar or composition window is made, and start-up has to manage with the null it gets.
  QWidget* createWindows(TMain&) override { return nullptr; }

  void findOutputs() override { steps.push_back("findOutputs"); }
  // Puts the scripted path where start-up looks for the composition to load.
  void readConfiguration() override {
    steps.push_back("readConfiguration");
    std::strcpy(model_.compositionPath, rememberedPath);
  }
  bool outputPresent() override { return present; }
  void openRememberedOutput() override { steps.push_back("openRememberedOutput"); }
  void sendControllerDefaults() override { steps.push_back("sendControllerDefaults"); }
  // The noted step gains " before init" if slot 3 still holds a loop. StartUpRunsInItsOrder puts
  // one there, so loading too early changes the text and fails the comparison.
  FileResult loadComposition(const std::string& path) override {
    // initComposition has emptied the loops memory by now.
    steps.push_back("load " + path + (model_.slots[3].loop ? " before init" : ""));
    return FileResult::Done;
  }
  FileResult saveComposition(const std::string& path) override {
    steps.push_back("save " + path);
    return FileResult::Done;
  }
  void selectInternalOutput() override { steps.push_back("selectInternalOutput"); }
  void selectMidiPort() override { steps.push_back("selectMidiPort"); }
  void testControls() override { steps.push_back("testControls"); }
  void nameControls() override { steps.push_back("nameControls"); }
  // Redraws are counted apart from steps, so they cannot disturb the exact comparisons of call
  // order.
  void refreshComposition() override { ++refreshed; }
  void drawTrack(int track) override { drawn.push_back(track); }
  bool placingMode() override { return placing; }
  // Ends the mode as well as noting the call, so the next command finds nothing left to cancel.
  void cancelPlacing() override {
    steps.push_back("cancelPlacing");
    placing = false;
  }
  bool canExportSound() const override { return exporter; }
  void exportSound() override { steps.push_back("exportSound"); }

  // The answers come first, at the values a plain start needs: no remembered path, an output
  // present, no placing under way and no sound export. A test changes them before the call that
  // asks.
  const char* rememberedPath = "";
  bool present = true;
  bool placing = false;
  bool exporter = false;
  std::vector<std::string> steps;
  std::vector<int> drawn;
  int refreshed = 0;

 private:
  CompositionModel& model_;
};

class MainWindow : public ::testing::Test {
 protected:
  MainWindow() {
    // The host is needed to build the frame, so it can learn of the main window only once the
    // frame exists.
    host.mainWindow = &main();
  }
  TMain& main() { return frame.client(); }

  // The order of these members matters: each is built from ones above it, and the frame, which
  // uses them all, is destroyed first.
  sonavine::testing::RecordingShell shell;
  CompositionModel model{shell};
  DialogHost host{nullptr, sonavine::testing::libraryButtons(), shell};
  ScriptedServices services{model};
  MainFrame frame{host, model, services};
};

// The additions (undo, redo) stand after the seven, which keep their order.
TEST_F(MainWindow, MenuHoldsTheSevenCommandsInOrder) {
  main().SetupWindow();
  const QList<QAction*> actions = main().mainMenu().actions();
  const char* texts[] = {"Quit Sonavine",     "Internal Output",        "MIDI Output",         "Test the controls",
                         "Add/Remove a control", "Configuration MIDI out", "Synchronise 2 tracks"};
  // At least seven, since the loop below indexes that many; the list may be longer.
  ASSERT_GE(actions.size(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(actions[i]->text(), texts[i]);
    // The ids run without a gap from 101 to 107 in menu order.
    EXPECT_EQ(actions[i]->data().toInt(), 101 + i);
  }
  // What follows must be a separator or carry an id above 107, so an addition cannot take the id
  // of one of the seven.
  for (int i = 7; i < actions.size(); ++i)
    EXPECT_TRUE(actions[i]->isSeparator() || actions[i]->data().toInt() > 107) << i;
  // The first argument marks Internal Output and the second MIDI Output.
  main().checkOutputs(false, true);
  EXPECT_FALSE(actions[1]->isChecked());
  EXPECT_TRUE(actions[2]->isChecked());
  EXPECT_EQ(main().palette().color(QPalette::Window), QColor(0, 0, 128));
}

TEST_F(MainWindow, TheFrameHasNoTitleAndOnlyACloseBox) {
  const Qt::WindowFlags flags = frame.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  // Fails if either of the two hints is set.
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(frame.windowTitle().trimmed().isEmpty());
  EXPECT_TRUE(frame.isWindow());
}

TEST_F(MainWindow, StartUpRunsInItsOrder) {
  // A loop left in memory, by which loadComposition can tell whether the memory was emptied before
  // the load.
  model.slots[3].loop = std::make_unique<LoopRecord>();
  services.rememberedPath = "SONG.SON";
  main().SetupWindow();
  // The configuration is read before the output is opened and the composition loaded, because it
  // supplies the choice and the path that those steps use.
  EXPECT_EQ(services.steps, (std::vector<std::string>{"findOutputs", "readConfiguration", "openRememberedOutput",
                                                      "sendControllerDefaults", "load SONG.SON"}));
  // The wait cursor is set before anything else reaches the shell, and it lasts beyond
  // SetupWindow: the refresh is still pending here and the arrow comes with it.
  EXPECT_EQ(shell.log.front(), "wait");
  EXPECT_TRUE(main().refreshPending());
  // The one-shot timer draws the composition window and brings the arrow back.
  ASSERT_TRUE(processUntil([&] { return services.refreshed > 0; }));
  EXPECT_FALSE(main().refreshPending());
  EXPECT_EQ(shell.log.back(), "arrow");
}

// The configuration is still read, but opening the output and sending the defaults are both
// skipped. The remembered path is empty here, so no load appears either.
TEST_F(MainWindow, WithoutAnOutputNothingIsOpenedOrSent) {
  services.present = false;
  main().SetupWindow();
  EXPECT_EQ(services.steps, (std::vector<std::string>{"findOutputs", "readConfiguration"}));
}

// The limit lies between three and four characters: "ABC" is cleared from the model, while "A.SO"
// is loaded and kept.
TEST_F(MainWindow, AShortRememberedPathIsDroppedALongerOneLoaded) {
  const struct {
    const char* path;
    bool loaded;
    const char* after;
  } cases[] = {{"ABC", false, ""}, {"A.SO", true, "A.SO"}, {"", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    sonavine::testing::RecordingShell s;
    CompositionModel m{s};
    // Each case needs a fresh start-up, so it gets its own model, host and window. The window
    // stands alone here, without a frame around it.
    DialogHost h{nullptr, nullptr, s};
    ScriptedServices services{m};
    services.rememberedPath = c.path;
    TMain window(h, m, services);
    window.SetupWindow();
    // When nothing is loaded the last step is sendControllerDefaults, so the comparison is false
    // for "ABC" and for the empty path alike.
    EXPECT_EQ(services.steps.back() == std::string("load ") + c.path, c.loaded);
    EXPECT_STREQ(m.compositionPath, c.after);
  }
}

TEST_F(MainWindow, QuitAsksAndClosesOnlyOnOk) {
  main().SetupWindow();
  frame.show();
  // One answer is scripted for each question asked, so it is set anew before every attempt.
  shell.answers = {MessageAnswer::Cancel};
  main().EvCommand(kCmdQuit, 0);
  EXPECT_TRUE(frame.isVisible());
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "Quit Sonavine ?");
  EXPECT_EQ(shell.messages[0].caption, "Sonavine Shareware 1.41");
  EXPECT_EQ(shell.messages[0].buttons, MessageButtons::OkCancel);

  shell.answers = {MessageAnswer::Cancel};
  frame.close();  // the frame's close box asks the same question
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(shell.messages.size(), 2u);

  // The command closes the frame, whose close box also asks. The count going from 2 to 3, and not
  // to 4, shows that the user's Ok is not asked for twice.
  shell.answers = {MessageAnswer::Ok};
  main().EvCommand(kCmdQuit, 0);
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(shell.messages.size(), 3u);  // asked once, not again by the frame
}

TEST_F(MainWindow, CommandsAbandonAPlacingFirstAndActOnlyOnClicks) {
  main().SetupWindow();
  services.steps.clear();
  services.placing = true;
  // The second argument is the notification code, and 0 stands for a click. With 1 the placing is
  // still abandoned but the output is not selected.
  main().EvCommand(kCmdInternalOutput, 1);
  EXPECT_EQ(services.steps, (std::vector<std::string>{"cancelPlacing"}));
  main().EvCommand(kCmdInternalOutput, 0);
  // cancelPlacing appears once: the first command had already ended the mode.
  EXPECT_EQ(services.steps, (std::vector<std::string>{"cancelPlacing", "selectInternalOutput"}));
}

TEST_F(MainWindow, EachServiceCommandReachesItsService) {
  main().SetupWindow();
  const struct {
    int id;
    const char* service;
  } cases[] = {{kCmdInternalOutput, "selectInternalOutput"},
               {kCmdMidiOutput, "selectMidiPort"},
               {kCmdTestControls, "testControls"},
               {kCmdNameControls, "nameControls"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Removes the steps of start-up or of the previous case, leaving exactly what this command
    // calls.
    services.steps.clear();
    main().EvCommand(c.id, 0);
    EXPECT_EQ(services.steps, std::vector<std::string>{c.service});
  }
}

// A program without a synthesiser greys the sound export; a click on it
// does nothing.
TEST(SoundExportItem, IsGreyedWhereThereIsNoSynthesiser) {
  for (const bool exporter : {false, true}) {
    SCOPED_TRACE(exporter);
    sonavine::testing::RecordingShell shell;
    CompositionModel model{shell};
    DialogHost host{nullptr, sonavine::testing::libraryButtons(), shell};
    ScriptedServices services{model};
    // Set before SetupWindow, so that the menu item is prepared with this answer; this is why each
    // round builds its own frame.
    services.exporter = exporter;
    MainFrame frame{host, model, services};
    host.mainWindow = &frame.client();
    frame.client().SetupWindow();
    QAction* item = nullptr;
    for (QAction* action : frame.client().mainMenu().actions())
      if (action->data().toInt() == kCmdExportSound) item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->isEnabled(), exporter);
    services.steps.clear();
    // Goes through the menu as a user would, because calling EvCommand directly would pass by the
    // greyed item.
    testing::clickMenuItem(frame.client(), kCmdExportSound);
    EXPECT_EQ(services.steps, exporter ? std::vector<std::string>{"exportSound"} : std::vector<std::string>{});
    // A click that triggers nothing can leave the menu open, so it is closed by hand.
    frame.client().mainMenu().hide();
  }
}

// The outputs as the program has them: the real output layer over test
// devices, its marks on the real menu.
class OutputServices : public ScriptedServices {
 public:
  // The devices are moved into the list first, and the output is then built over that list. The
  // remembered choice is kept back until readConfiguration hands it to the model.
  OutputServices(CompositionModel& model, Shell& shell, std::vector<testing::TestDeviceSetup> devices,
                 int16_t remembered)
      : ScriptedServices(model), model_(model), list(std::move(devices)), output(model, shell, list, nullptr),
        remembered_(remembered) {}

  void findOutputs() override { output.findOutputs(); }
  // Supplies the output choice in place of a composition path, since these tests follow the output
  // alone.
  void readConfiguration() override { model_.outputChoice = remembered_; }
  // One kind of device is enough; with an empty device list start-up opens nothing.
  bool outputPresent() override { return output.midiPortPresent || output.synthPresent; }
  void openRememberedOutput() override { output.openRememberedOutput(); }
  void selectInternalOutput() override { output.selectInternalOutput(); }
  void selectMidiPort() override { output.selectMidiPort(); }

 private:
  CompositionModel& model_;

 public:
  // Must stay above output: members are initialised in the order of declaration, and output is
  // given this list.
  testing::RecordingOutputList list;
  MidiOutput output;

 private:
  int16_t remembered_;
};

// "I": Internal Output alone checked, "M": MIDI Output alone, "-": neither.
std::string outputMarks(TMain& main) {
  bool internal = false, port = false;
  for (QAction* action : main.mainMenu().actions()) {
    if (action->data().toInt() == kCmdInternalOutput) internal = action->isChecked();
    if (action->data().toInt() == kCmdMidiOutput) port = action->isChecked();
  }
  // "both" appears in no expected list, so two marks at once fail the test with a readable value.
  return internal && port ? "both" : internal ? "I" : port ? "M" : "-";
}

TEST(OutputMenu, TheCheckMarksFollowTheOutputThroughAnyClicks) {
  using testing::RecordingOutputList;
  // A port that is listed like a working one but fails when it is opened.
  testing::TestDeviceSetup brokenPort = RecordingOutputList::port();
  brokenPort.failOpen = true;
  // The remembered choice is not an index into devices: in the first case 0 starts on the
  // synthesiser although the port is listed first. In the third, choosing MIDI Output meets the
  // broken port, and the mark has to stay at "I" through all the clicks.
  const struct {
    const char* name;
    std::vector<testing::TestDeviceSetup> devices;
    int16_t remembered;
    std::vector<int> clicks;
    std::vector<std::string> marks;  // at start-up, then after each click
  } cases[] = {
      {"re-choosing the current output keeps its mark",
       {RecordingOutputList::port(), RecordingOutputList::synth()},
       0,
       {kCmdInternalOutput, kCmdInternalOutput, kCmdMidiOutput, kCmdMidiOutput, kCmdInternalOutput, kCmdMidiOutput},
       {"I", "I", "I", "M", "M", "I", "M"}},
      {"starting on the MIDI port",
       {RecordingOutputList::synth(), RecordingOutputList::port()},
       1,
       {kCmdMidiOutput, kCmdInternalOutput, kCmdInternalOutput},
       {"M", "M", "I", "I"}},
      {"a port that fails falls back to the synthesiser",
       {brokenPort, RecordingOutputList::synth()},
       0,
       {kCmdMidiOutput, kCmdMidiOutput, kCmdInternalOutput},
       {"I", "I", "I", "I"}},
      {"without any device the marks stay off until a switch is tried",
       {},
       0,
       {kCmdInternalOutput, kCmdMidiOutput, kCmdMidiOutput},
       {"-", "-", "I", "I"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RecordingShell shell;
    CompositionModel model{shell};
    DialogHost host{nullptr, testing::libraryButtons(), shell};
    OutputServices services(model, shell, c.devices, c.remembered);
    MainFrame frame{host, model, services};
    TMain& main = frame.client();
    host.mainWindow = &main;
    // Connected before SetupWindow, because the output opened at start-up sets the first marks.
    services.output.checkMenu = [&main](bool internal, bool port) { main.checkOutputs(internal, port); };
    main.SetupWindow();
    frame.show();
    // Holds the marks of start-up, so the list ends up one longer than the clicks.
    std::vector<std::string> marks = {outputMarks(main)};
    for (int id : c.clicks) {
      // A real click and not EvCommand, so that whatever the menu itself does to a check mark is
      // part of the test.
      testing::clickMenuItem(main, id);
      marks.push_back(outputMarks(main));
    }
    EXPECT_EQ(marks, c.marks);
    EXPECT_FALSE(main.mainMenu().isVisible());
  }
}

// Scripts the two track numbers and the time of "Synchronise 2 tracks",
// noting what each prompt proposed.
struct SyncScript {
  // Filled in by the callbacks with what the two track prompts proposed; the other two members are
  // what the callbacks type.
  QString first, second;
  const char* firstTyped;
  const char* timeTyped;  // seconds; null cancels the time prompt
};

void scriptSync(SyncScript& s) {
  // Each callback arms the next one before it sends kIdOk, because accepting a prompt lets the
  // command go on to the next. The script is captured by reference, so it must live until the
  // command has returned.
  whenDialogOpens([&s](TemplateDialog& d) {
    auto* field = static_cast<QLineEdit*>(d.control(102));
    s.first = field->text();
    field->setText(s.firstTyped);
    whenDialogOpens([&s](TemplateDialog& d2) {
      // The second track is only read and then accepted as proposed.
      s.second = static_cast<QLineEdit*>(d2.control(102))->text();
      whenDialogOpens([&s](TemplateDialog& d3) {
        auto& time = static_cast<TQues_Time&>(d3);
        // Field 2 holds the seconds, so typing "5" gives the time {0, 0, 5, 0}.
        if (s.timeTyped) time.field(2)->setText(s.timeTyped);
        time.EvCommand(kIdOk, 0);
      });
      d2.EvCommand(kIdOk, 0);
    });
    d.EvCommand(kIdOk, 0);
  });
}

TEST_F(MainWindow, SynchroniseProposesTheNextTrackAndAZeroTimeCancels) {
  // A reference, so it shows the tracks drawn by later commands too.
  const std::vector<int>& drawn = services.drawn;
  main().SetupWindow();

  // Track 0 leads to the proposal 1. The time stays at zero, and the command ends with no message
  // and nothing redrawn.
  SyncScript zero{{}, {}, "0", "0"};
  scriptSync(zero);
  main().EvCommand(kCmdSynchronise, 0);
  EXPECT_EQ(zero.first, "0");
  EXPECT_EQ(zero.second, "1");
  EXPECT_TRUE(drawn.empty());  // 0:0:0:0 is no time
  EXPECT_TRUE(shell.messages.empty());

  // Track 15 is the last, so the track proposed after it wraps round to 0.
  SyncScript last{{}, {}, "15", "5"};
  scriptSync(last);
  main().EvCommand(kCmdSynchronise, 0);
  EXPECT_EQ(last.second, "0");
  // Neither track has a loop playing: the model explains, the tracks redraw.
  ASSERT_EQ(shell.messages.size(), 1u);
  // Drawn in the order chosen, the first track and then the second.
  EXPECT_EQ(drawn, (std::vector<int>{15, 0}));
  EXPECT_EQ(model.timePrompt.promptTime, (EventTime{0, 0, 5, 0}));
}

}  // namespace
}  // namespace sonavine
