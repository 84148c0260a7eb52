/*
 * The toolbar's commands are run by click or by EvCommand on a whole arrangement, and their effect
 * is read from the model, the window caption, the message log and the files on disk. Tests of
 * saving and loading replace the file dialog through the askFileName hook, while others call
 * askCompositionFileName and act in the real QFileDialog from a callback armed beforehand. File
 * names are relative to the current directory, where one step writes what a later step reads.
 */
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include "platform/qt/help_window.h"
#include "tests/app/arrangement.h"
#include "tests/platform/qt/close_box.h"

namespace sonavine {
namespace {

using testing::Arrangement;
using testing::whenDialogOpens;

// The table runs from left to right on the bar, which is not the order of the ids: 10 stands first
// and 3 last.
TEST(Toolbar, HoldsItsSevenButtonsInTheirPlaces) {
  Arrangement a;
  const struct {
    int id;
    QPoint at;
  } buttons[] = {{10, {6, 4}},    {11, {98, 4}},  {4, {190, 4}}, {13, {288, 4}},
                 {5, {362, 4}},   {12, {454, 4}}, {3, {546, 4}}};
  for (const auto& b : buttons) {
    QWidget* button = a.toolbar().control(b.id);
    // Stops here on a missing control, since the next line dereferences it.
    ASSERT_NE(button, nullptr) << b.id;
    EXPECT_EQ(button->pos(), b.at) << b.id;
  }
  EXPECT_EQ(a.toolbar().palette().color(QPalette::Window), QColor(128, 128, 128));
  // MENU opens the command menu under itself.
  a.mouse.click(a.toolbar().control(kIdMenu), {5, 5});
  EXPECT_TRUE(a.frame.client().mainMenu().isVisible());
  // The popup is closed before the arrangement that owns it is destroyed.
  a.frame.client().mainMenu().hide();
}

TEST(Toolbar, NewCompositionEmptiesTracksAndLoopsButKeepsTheLength) {
  Arrangement a;
  a.storeLoop(4, "Keep");
  a.event(0, 4, 10);
  // 2400 tenths are four minutes; the length must be the same after either answer.
  a.model.totalTenths = 2400;
  std::strcpy(a.model.compositionPath, "SONG.SON");
  // The path was written straight into the model, so the composition window is refreshed before
  // the caption is compared with it.
  a.compo().refreshComposition();
  // Cancel has to come first: Ok empties the very loop and event that the Cancel round expects to
  // find.
  for (MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::Ok}) {
    a.shell.clear();
    a.shell.answers = {answer};
    a.toolbar().EvCommand(kIdNewComposition, 0);
    ASSERT_EQ(a.shell.messages.size(), 1u);
    EXPECT_EQ(a.shell.messages[0].text, "New Composition ?");
    EXPECT_EQ(a.shell.messages[0].caption, "Sonavine Shareware 1.41");
    EXPECT_EQ(a.shell.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(a.shell.messages[0].buttons, MessageButtons::OkCancel);
    const bool cleared = answer == MessageAnswer::Ok;
    EXPECT_EQ(a.model.slots[4].loop == nullptr, cleared);
    EXPECT_EQ(a.events(0).empty(), cleared);
    EXPECT_EQ(a.frame.windowTitle(), cleared ? "Sonavine : " : "Sonavine : SONG.SON");
    EXPECT_EQ(a.model.totalTenths, 2400);
  }
}

TEST(Toolbar, SaveAndLoadGoThroughTheFileNameRule) {
  Arrangement a;
  a.storeLoop(2, "Saved");
  a.event(3, 2, 100);
  std::string answer = "SONG.SON";
  // The hook reads answer by reference, so assigning a new name later changes what the next save
  // or load receives.
  a.toolbar().askFileName = [&answer](bool) { return answer; };
  a.toolbar().EvCommand(kIdSave, 0);
  ASSERT_TRUE(QFile::exists("SONG.SON"));

  // Emptying the composition between the save and the load proves that the event found afterwards
  // came from the file.
  a.shell.answers = {MessageAnswer::Ok};
  a.toolbar().EvCommand(kIdNewComposition, 0);
  a.shell.clear();
  a.toolbar().EvCommand(kIdLoad, 0);
  EXPECT_EQ(a.events(3), (std::vector<TrackEvent>{{2, tenthsToTime(100)}}));
  EXPECT_STREQ(a.model.compositionPath, "SONG.SON");
  EXPECT_EQ(a.frame.windowTitle(), "Sonavine : SONG.SON");

  // A name the rule rejects is refused by both; no name does nothing.
  for (const char* name : {"MY SONG.SON", ""}) {
    a.shell.clear();
    answer = name;
    a.toolbar().EvCommand(kIdSave, 0);
    a.toolbar().EvCommand(kIdLoad, 0);
    // Two entries because the save and the load each refuse the name once.
    const std::vector<std::string> refused{"Bad file name", "Bad file name"};
    EXPECT_EQ(a.shell.texts(), *name ? refused : std::vector<std::string>{});
  }
  // The event loaded earlier is still there, so neither a refused name nor an empty one touched
  // the composition.
  EXPECT_EQ(a.events(3).size(), 1u);
}

// A save under a new name makes it the composition's, as a load does: the
// caption, the path and the configuration name it, and the next start opens
// it. A save that fails changes none of them.
TEST(Toolbar, SavingUnderANewNameMakesItTheCompositionOfTheNextStart) {
  {
    // This arrangement lives in its own block so that it is gone before the second one starts. The
    // second then reads the configuration as a new start of the program would.
    testing::Arrangement a(testing::Configuration::Read);
    ASSERT_STREQ(a.model.compositionPath, "CPPP1.SON");
    a.storeLoop(2, "Saved");
    a.event(3, 2, 100);
    std::string answer;
    a.toolbar().askFileName = [&answer](bool) { return answer; };
    // The two names fail at different stages: the first breaks the file name rule, the second
    // passes into a directory that this test does not create. Both must leave the old path and
    // caption alone.
    for (const char* refused : {"MY SONG.SON", "NODIR/NEW.SON"}) {
      answer = refused;
      a.toolbar().EvCommand(kIdSave, 0);
      EXPECT_STREQ(a.model.compositionPath, "CPPP1.SON") << refused;
      EXPECT_EQ(a.frame.windowTitle(), "Sonavine : CPPP1.SON") << refused;
    }
    // Drops the messages of the two failures, so that the check for silence below speaks of the
    // successful save alone.
    a.shell.clear();
    answer = "new.son";
    a.toolbar().EvCommand(kIdSave, 0);
    EXPECT_TRUE(a.shell.messages.empty());
    EXPECT_STREQ(a.model.compositionPath, "new.son");
    EXPECT_EQ(a.frame.windowTitle(), "Sonavine : new.son");
  }
  testing::Arrangement again(testing::Configuration::Read);
  EXPECT_TRUE(again.startMessages.empty());
  EXPECT_STREQ(again.model.compositionPath, "new.son");
  EXPECT_EQ(again.frame.windowTitle(), "Sonavine : new.son");
  // The event shows that the new start really loaded the file and did not just remember its name.
  EXPECT_EQ(again.events(3), (std::vector<TrackEvent>{{2, tenthsToTime(100)}}));
}

TEST(Toolbar, LoadAndSaveAskInTheHouseFileDialogInTheCurrentDirectory) {
  QDir().mkdir("SUB");
  // The temporary QFile closes at the end of the statement and leaves an empty file. That is
  // enough, as only the name is asked for and the contents are not read.
  QFile("SUB/B.SON").open(QIODevice::WriteOnly);
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "load");
    QString title, directory, chosen;
    QStringList filters;
    // Starts as true so that the check fails if the callback never ran.
    bool native = true;
    whenDialogOpens<QFileDialog>([&](QFileDialog& d) {
      testing::expectCloseBoxOnly(d);
      title = d.windowTitle();
      native = !d.testOption(QFileDialog::DontUseNativeDialog);
      directory = d.directory().absolutePath();
      filters = d.nameFilters();
      // value(0) gives an empty string when nothing is selected, where an index would go out of
      // range.
      chosen = d.selectedFiles().value(0);
      // An existing file to load, a new one to save (no question to replace it).
      d.selectFile(QDir::current().absoluteFilePath(save ? "SUB/NEW.SON" : "SUB/B.SON"));
      // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
      // virtual and still runs the file dialog's own version.
      static_cast<QDialog&>(d).accept();
    });
    const std::string path = askCompositionFileName(nullptr, "SONG.SON", save);
    EXPECT_EQ(title, save ? "Save a Composition" : "Load a Composition");
    EXPECT_FALSE(native);
    EXPECT_EQ(directory, QDir::currentPath());
    EXPECT_EQ(filters, QStringList{"Compositions (*.SON *.son)"});
    EXPECT_EQ(chosen, QDir::current().absoluteFilePath("SONG.SON"));  // the current composition proposed
    // An absolute path was selected, but what comes back is relative to the current directory,
    // subdirectory included.
    EXPECT_EQ(path, save ? "SUB/NEW.SON" : "SUB/B.SON");
  }
  // Cancelled: no name.
  whenDialogOpens<QFileDialog>([](QFileDialog& d) { d.reject(); });
  EXPECT_EQ(askCompositionFileName(nullptr, "", false), "");
}

// The current composition is proposed under the name its user sees: a
// path the dialog gave (UTF-8) or one from an older configuration (code
// page 1252) alike.
TEST(Toolbar, TheFileDialogProposesANonAsciiNameAsWritten) {
  // In the first name ë is the UTF-8 pair C3 AB. In the second it is the single byte EB, which
  // followed by "l" is not valid UTF-8, so the two encodings can be told apart from the bytes.
  const struct {
    const char* current;
    QString proposed;
  } cases[] = {{"No\xC3\xABl \xE6\x97\xA5.SON", QStringLiteral("Noël 日.SON")},
               {"No\xEBl.SON", QStringLiteral("Noël.SON")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposed.toStdString());
    QString chosen;
    whenDialogOpens<QFileDialog>([&](QFileDialog& d) {
      chosen = d.selectedFiles().value(0);
      // Only the proposal matters here, so the dialog is cancelled and the result is the empty
      // string.
      d.reject();
    });
    EXPECT_EQ(askCompositionFileName(nullptr, c.current, true), "");
    EXPECT_EQ(chosen, QDir::current().absoluteFilePath(c.proposed));
  }
}

TEST(Toolbar, HelpOpensOneHelpWindowAtItsIndexOwnedByTheToolbar) {
  Arrangement a;
  for (int round = 0; round < 2; ++round) {
    a.mouse.click(a.toolbar().control(kIdHelp), {5, 5});
    // Searching direct children alone proves the toolbar is the owner. The count must still be 1
    // in the second round, when the click has to reuse the first window.
    const QList<HelpWindow*> windows = a.toolbar().findChildren<HelpWindow*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(windows.size(), 1) << round;
    HelpWindow& help = *windows[0];
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(help.isWindow());
    EXPECT_EQ(help.browser().source(), helpUrl(kHelpIndex));
    // The toolbar stays usable beside it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Leaves the index at the end of a round, so the second click must bring the same window back
    // to it.
    help.browser().setSource(helpUrl(kHelpIndex).resolved(QUrl("getting_started.html")));
  }
  EXPECT_TRUE(a.shell.messages.empty());
}

TEST(Toolbar, AChosenFileInsideTheCurrentDirectoryGoesByItsRelativePath) {
  const QString here = QDir::currentPath();
  // Directories below the current one stay in the relative path, a file elsewhere keeps its
  // absolute path, and the empty string of a cancelled dialog stays empty.
  const struct {
    QString chosen;
    std::string passed;
  } cases[] = {{here + "/A.SON", "A.SON"},
               {here + "/SUB/B.SON", "SUB/B.SON"},
               {"/elsewhere/C.SON", "/elsewhere/C.SON"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(compositionPathFor(c.chosen), c.passed) << c.chosen.toStdString();
}

}  // namespace
}  // namespace sonavine
