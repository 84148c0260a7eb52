// The recovery copy: kept beside the configuration while there are unsaved
// changes, gone when there are none, and offered back at the next start
// after the program was killed.

#include <signal.h>

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "app/composition_edits.h"
#include "app/composition_windows.h"
#include "app/main_window.h"
#include "app/sonavine_app.h"
#include "engine/composition_model.h"
#include "files/composition_file.h"
#include "tests/app/arrangement.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/library_buttons.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

bool recoveryCopyAppears() {
  return QTest::qWaitFor([] { return QFile::exists(kRecoveryName); }, 60000);
}

// A composition of one loop on track 0, saved as CPPP1.SON.
Bytes writeComposition() {
  testing::RecordingShell shell;
  CompositionModel model{shell};
  model.initComposition();
  model.newLoop();
  model.storeLoop(0, 0);
  model.insertEvent(0, 0, tenthsToTime(10));
  EXPECT_EQ(saveComposition(model, "CPPP1.SON"), FileResult::Done);
  return encodeComposition(model);
}

TEST(RecoveryCopy, IsKeptWhileThereAreUnsavedChangesAndGoesWithThem) {
  const Bytes file = writeComposition();
  testing::Arrangement a;
  a.windows->edits().setRecoveryPath(kRecoveryName);
  loadComposition(a.model, "CPPP1.SON", nullptr);
  a.windows->edits().startHistory(true);
  EXPECT_FALSE(QFile::exists(kRecoveryName));

  a.placing().startPlacing(0);
  a.placing().placeAt(5, 100);
  a.model.noteChange("placing of Loop");
  ASSERT_TRUE(recoveryCopyAppears());
  const Bytes edited = encodeComposition(a.model);
  Bytes expected = edited;
  const char name[kPathBytes] = "CPPP1.SON";
  expected.insert(expected.end(), name, name + kPathBytes);
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::readFileBytes(kRecoveryName) == expected; }, 60000));

  a.frame.client().EvCommand(kCmdUndo, 0);
  EXPECT_FALSE(QFile::exists(kRecoveryName)) << "the composition is its file again";
  a.frame.client().EvCommand(kCmdRedo, 0);
  ASSERT_TRUE(recoveryCopyAppears());
  a.toolbar().askFileName = [](bool) { return std::string("CPPP1.SON"); };
  a.toolbar().EvCommand(kIdSave, 0);
  EXPECT_FALSE(QFile::exists(kRecoveryName));
  EXPECT_EQ(testing::readFileBytes("CPPP1.SON"), edited);
}

// The shell of the next start: Yes to the recovery, Discard at the end.
class NextStartShell : public testing::RecordingShell {
 public:
  MessageAnswer message(const Message& m) override {
    RecordingShell::message(m);
    if (m.text.starts_with("Sonavine did not end properly")) return MessageAnswer::Yes;
    if (m.text.starts_with("Save the changes")) return MessageAnswer::Discard;
    return MessageAnswer::Ok;
  }
  bool offered() const {
    for (const Message& m : messages)
      if (m.text == "Sonavine did not end properly. Restore the unsaved changes to CPPP1.SON ?") return true;
    return false;
  }
};

TEST(RecoveryCopy, AProgramKilledAfterAnEditOffersItBackAtTheNextStart) {
  const Bytes file = writeComposition();
  testing::ChildProcess program;
  ASSERT_TRUE(program.start({SONAVINE_BINARY_DIR "/bin/recovery_probe"}, "probe.txt"));
  ASSERT_TRUE(testing::waitUntil([] { return QFile::exists(kRecoveryName); }, 60s))
      << testing::readFileText("probe.txt");
  ASSERT_EQ(kill(program.pid(), SIGKILL), 0);
  program.wait();
  ASSERT_TRUE(QFile::exists(kRecoveryName));
  EXPECT_EQ(testing::readFileBytes("CPPP1.SON"), file) << "the killed program saved nothing";

  NextStartShell shell;
  SonavineApp app{shell, testing::libraryButtons()};
  int16_t restored = -1;
  std::string caption;
  QTimer::singleShot(0, [&] {
    // The offer comes once the composition shows, a second after the start.
    if (QTest::qWaitFor([&] { return shell.offered(); }, 60000)) {
      restored = app.model().playStates[3].velocity;
      caption = app.mainWindow().window()->windowTitle().toStdString();
    }
    app.mainWindow().EvCommand(kCmdQuit, 0);
  });
  EXPECT_EQ(app.run(), 0);
  EXPECT_TRUE(shell.offered());
  EXPECT_EQ(restored, 55);
  EXPECT_EQ(caption, "Sonavine : CPPP1.SON*");
  // Discarded and quit: a clean end takes the copy away.
  EXPECT_FALSE(QFile::exists(kRecoveryName));
  EXPECT_EQ(testing::readFileBytes("CPPP1.SON"), file);
}

// TERM and HUP end without the question: the changes wait in the copy, even
// when they were made within the copy's two seconds.
TEST(RecoveryCopy, TermKeepsTheUnsavedChangesForTheNextStart) {
  writeComposition();
  testing::RecordingShell shell;
  SonavineApp app{shell, testing::libraryButtons()};
  QTimer::singleShot(0, [&] {
    app.model().playStates[3].velocity = 55;
    app.model().noteChange("dynamic of track 3");
    raise(SIGTERM);
  });
  EXPECT_EQ(app.run(), 0);
  ASSERT_TRUE(QFile::exists(kRecoveryName));
  const Bytes copy = testing::readFileBytes(kRecoveryName);
  testing::RecordingShell readShell;
  CompositionModel model{readShell};
  model.initComposition();
  ASSERT_TRUE(restoreComposition(model, copy));
  EXPECT_EQ(model.playStates[3].velocity, 55);
}

TEST(RecoveryCopy, NoAtTheNextStartRemovesItAndACopyOfTheFileItselfIsNotOffered) {
  const Bytes file = writeComposition();
  Bytes same = file;
  const char name[kPathBytes] = "CPPP1.SON";
  same.insert(same.end(), name, name + kPathBytes);
  for (const bool differs : {false, true}) {
    SCOPED_TRACE(differs);
    Bytes copy = same;
    if (differs) copy[file.size() - 4] ^= 1;  // the total duration
    testing::writeFileBytes(kRecoveryName, copy);
    testing::Arrangement a;  // its shell says No to the offer
    a.windows->edits().setRecoveryPath(kRecoveryName);
    loadComposition(a.model, "CPPP1.SON", nullptr);
    a.windows->edits().startHistory(true);
    a.shell.clear();
    a.windows->edits().offerRecovery();
    EXPECT_EQ(a.shell.messages.size(), differs ? 1u : 0u);
    EXPECT_FALSE(QFile::exists(kRecoveryName));
    EXPECT_EQ(encodeComposition(a.model), file);
  }
}

}  // namespace
}  // namespace sonavine
