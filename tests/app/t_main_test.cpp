/*
 * Starts the client window and sends it menu commands, with the program's services replaced by
 * lambdas that write down what was called. The fixture builds the frame first and a case fills in
 * the services it needs afterwards, before SetupWindow, which runs the start-up sequence and comes
 * before the commands. Message boxes are answered from a list set in the recording shell, and the
 * prompts by handlers registered before the command that opens them. The cases then compare the
 * recorded calls, the messages and the model.
 */
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "app/t_main.h"
#include "engine/composition_model.h"
#include "engine/program_file.h"
#include "prompts/ques_num.h"
#include "prompts/ques_time.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"
#include "tests/support/library_buttons.h"

namespace sonavine {
namespace {

using testing::whenDialogOpens;

// Lets events run until done() holds or a generous limit passes.
template <typename Done>
bool processUntil(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  // Asked once more, so a condition that came true during the last sleep still counts after the 10
  // seconds are up.
  return done();
}

// Members are built in this order and destroyed in reverse: the frame comes last because it is
// given the host, the model and the services, which thus outlive it. The host learns of its main
// window only in the constructor body, when the frame exists.
class MainWindow : public ::testing::Test {
 protected:
  MainWindow() {
    host.mainWindow = &main();
  }
  TMain& main() { return frame.client(); }

  sonavine::testing::RecordingShell shell;
  ProgramFile file;
  CompositionModel model{shell, file};
  DialogHost host{nullptr, sonavine::testing::libraryButtons(), shell};
  MainServices services;
  std::vector<std::string> steps;
  MainFrame frame{host, model, services};
};

TEST_F(MainWindow, MenuHoldsTheSevenCommandsInOrder) {
  main().SetupWindow();
  const QList<QAction*> actions = main().mainMenu().actions();
  const char* texts[] = {"Quit Sonavine",     "Internal Output",        "MIDI Output",         "Test the controls",
                         "Add/Remove a control", "Configuration MIDI out", "Synchronise 2 tracks"};
  ASSERT_EQ(actions.size(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(actions[i]->text(), texts[i]);
    EXPECT_EQ(actions[i]->data().toInt(), 101 + i);
  }
  main().checkOutputs(false, true);
  EXPECT_FALSE(actions[1]->isChecked());
  EXPECT_TRUE(actions[2]->isChecked());
  EXPECT_EQ(main().palette().color(QPalette::Window), QColor(0, 0, 128));
}

TEST_F(MainWindow, StartUpRunsInItsOrder) {
  // A loop already in slot 3 serves as a marker: were the composition loaded before the memory is
  // emptied, the step would read "load SONG.SON before init" and the comparison below would fail.
  model.slots[3].loop = std::make_unique<LoopRecord>();
  services.findOutputs = [this] { steps.push_back("findOutputs"); };
  services.readConfiguration = [this] {
    steps.push_back("readConfiguration");
    std::strcpy(model.compositionPath, "SONG.SON");
  };
  services.outputPresent = [] { return true; };
  services.openRememberedOutput = [this] { steps.push_back("openRememberedOutput"); };
  services.sendControllerDefaults = [this] { steps.push_back("sendControllerDefaults"); };
  services.loadComposition = [this](const std::string& path) {
    // initComposition has emptied the loops memory by now.
    steps.push_back("load " + path + (model.slots[3].loop ? " before init" : ""));
  };
  int refreshed = 0;
  services.refreshComposition = [&refreshed] { ++refreshed; };
  main().SetupWindow();
  EXPECT_EQ(steps, (std::vector<std::string>{"findOutputs", "readConfiguration", "openRememberedOutput",
                                             "sendControllerDefaults", "load SONG.SON"}));
  EXPECT_EQ(shell.log.front(), "wait");
  // SetupWindow returns with the first refresh still to come, so the count rises only once events
  // are processed.
  EXPECT_TRUE(main().refreshPending());
  // The one-shot timer draws the composition window and brings the arrow back.
  ASSERT_TRUE(processUntil([&] { return refreshed > 0; }));
  EXPECT_FALSE(main().refreshPending());
  EXPECT_EQ(shell.log.back(), "arrow");
}

TEST_F(MainWindow, WithoutAnOutputNothingIsOpenedOrSent) {
  services.outputPresent = [] { return false; };
  services.openRememberedOutput = [this] { steps.push_back("open"); };
  services.sendControllerDefaults = [this] { steps.push_back("defaults"); };
  main().SetupWindow();
  EXPECT_TRUE(steps.empty());
}

TEST_F(MainWindow, AShortRememberedPathIsDroppedALongerOneLoaded) {
  // The shortest path loaded has four characters: "A.SO" passes, while "ABC" with three is cleared
  // in the model and no load is tried.
  const struct {
    const char* path;
    bool loaded;
    const char* after;
  } cases[] = {{"ABC", false, ""}, {"A.SO", true, "A.SO"}, {"", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    sonavine::testing::RecordingShell s;
    ProgramFile f;
    CompositionModel m{s, f};
    DialogHost h{nullptr, nullptr, s};
    MainServices services;
    bool loaded = false;
    services.readConfiguration = [&m, &c] { std::strcpy(m.compositionPath, c.path); };
    services.loadComposition = [&loaded](const std::string&) { loaded = true; };
    TMain window(h, m, services);
    window.SetupWindow();
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_STREQ(m.compositionPath, c.after);
  }
}

TEST_F(MainWindow, QuitAsksAndClosesOnlyOnOk) {
  main().SetupWindow();
  frame.show();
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

  // On OK the command closes the frame itself, and that close must not ask again: the count goes
  // from 2 to 3, not 4.
  shell.answers = {MessageAnswer::Ok};
  main().EvCommand(kCmdQuit, 0);
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(shell.messages.size(), 3u);  // asked once, not again by the frame
}

TEST_F(MainWindow, CommandsAbandonAPlacingFirstAndActOnlyOnClicks) {
  bool placing = true;
  int internal = 0;
  services.placingMode = [&placing] { return placing; };
  services.cancelPlacing = [&placing] { placing = false; };
  services.selectInternalOutput = [&internal] { ++internal; };
  main().SetupWindow();
  // The second argument is the notification: with 1 the placing is cancelled but no output is
  // chosen, with 0 the command is carried out.
  main().EvCommand(kCmdInternalOutput, 1);
  EXPECT_FALSE(placing);
  EXPECT_EQ(internal, 0);
  main().EvCommand(kCmdInternalOutput, 0);
  EXPECT_EQ(internal, 1);
}

// Scripts the two track numbers and the time of "Synchronise 2 tracks",
// noting what each prompt proposed.
struct SyncScript {
  // Filled in from the prompts as they open, for the case to check afterwards.
  QString first, second;
  const char* firstTyped;
  const char* timeTyped;  // seconds; null cancels the time prompt
};

// Each handler registers the next one before pressing OK, since OK is what lets the command go on
// to its next prompt. The script is held by reference and must live until the command has
// returned.
void scriptSync(SyncScript& s) {
  whenDialogOpens([&s](TemplateDialog& d) {
    auto* field = static_cast<QLineEdit*>(d.control(102));
    s.first = field->text();
    field->setText(s.firstTyped);
    whenDialogOpens([&s](TemplateDialog& d2) {
      s.second = static_cast<QLineEdit*>(d2.control(102))->text();
      whenDialogOpens([&s](TemplateDialog& d3) {
        auto& time = static_cast<TQues_Time&>(d3);
        if (s.timeTyped) time.field(2)->setText(s.timeTyped);
        time.EvCommand(kIdOk, 0);
      });
      d2.EvCommand(kIdOk, 0);
    });
    d.EvCommand(kIdOk, 0);
  });
}

TEST_F(MainWindow, SynchroniseProposesTheNextTrackAndAZeroTimeCancels) {
  std::vector<int> drawn;
  services.drawTrack = [&drawn](int t) { drawn.push_back(t); };
  main().SetupWindow();

  SyncScript zero{{}, {}, "0", "0"};
  scriptSync(zero);
  main().EvCommand(kCmdSynchronise, 0);
  EXPECT_EQ(zero.first, "0");
  EXPECT_EQ(zero.second, "1");
  EXPECT_TRUE(drawn.empty());  // 0:0:0:0 is no time
  EXPECT_TRUE(shell.messages.empty());

  // Track 15 is the last, so the second prompt proposes 0: the number after 15 wraps round.
  SyncScript last{{}, {}, "15", "5"};
  scriptSync(last);
  main().EvCommand(kCmdSynchronise, 0);
  EXPECT_EQ(last.second, "0");
  // Neither track has a loop playing: the model explains, the tracks redraw.
  ASSERT_EQ(shell.messages.size(), 1u);
  // The list was still empty after the first command, so these two entries are this command's: the
  // first track, then the second.
  EXPECT_EQ(drawn, (std::vector<int>{15, 0}));
  EXPECT_EQ(model.promptTime, (EventTime{0, 0, 5, 0}));
}

}  // namespace
}  // namespace sonavine
