// "Export sound (WAV)..." from the window: the renderer of quivelda-cli
// render --wav on a worker thread behind a progress dialog.

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "app/sound_export.h"
#include "files/composition_file.h"
#include "tests/app/arrangement.h"
#include "tests/cli/cli_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/qt_app.h"

namespace sonavine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// copy_file throws when CPPP1.SON is already there, so a case calls this once, in a directory that
// has no copy yet. Loading fills the model without going through the window, which is why the
// window is refreshed afterwards.
void loadDemo(testing::Arrangement& a) {
  fs::copy_file(SONAVINE_SOURCE_DIR "/demo/CPPP1.SON", "CPPP1.SON");
  ASSERT_EQ(loadComposition(a.model, "CPPP1.SON", nullptr), FileResult::Done);
  a.compo().refreshComposition();
}

// Null when no modal window is up and also when the modal one is of another type, so a timer tick
// can ask at any moment.
QProgressDialog* progressShown() {
  return qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
}

TEST(SoundExport, TheWindowsWavOfTheDemoIsTheCommandLinesAndTheWindowStaysLive) {
  testing::Arrangement a;
  loadDemo(a);
  // Seen while the worker renders: the dialog with the time done, and the
  // window's own events running.
  QStringList labels;
  // exportSound does not return until the export is over, so this timer can tick only if events
  // are processed inside that call: a count above 0 shows that the window was not frozen.
  int ticks = 0;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    ++ticks;
    if (QProgressDialog* p = progressShown()) labels << p->labelText();
  });
  watch.start();
  EXPECT_EQ(exportSound(a.host, a.model, "WINDOW.WAV", &a.frame), RenderOutcome::Rendered);
  watch.stop();
  EXPECT_TRUE(a.shell.messages.empty());
  // constFirst needs an element, hence the assertion that ends the case on an empty list.
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_TRUE(labels.constFirst().startsWith("WINDOW.WAV\n00:00:")) << labels.constFirst().toStdString();
  EXPECT_TRUE(labels.constFirst().contains(" of 00:")) << labels.constFirst().toStdString();
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(progressShown(), nullptr);

  const auto r = testing::runProgram("quivelda-cli", "render CPPP1.SON CLI.MID --wav CLI.WAV");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Bytes wav = testing::readFileBytes("WINDOW.WAV");
  // A plain PCM WAV header takes 44 bytes, so a longer file holds samples as well.
  EXPECT_GT(wav.size(), 44u);
  EXPECT_TRUE(wav == testing::readFileBytes("CLI.WAV")) << "the window's file differs from the command line's";
}

// Cancel, or the program ending meanwhile (TERM ends every event loop):
// the worker stops rather than render the rest.
TEST(SoundExport, ACancelledExportLeavesNoFileAndTheOldOneAsItWas) {
  testing::Arrangement a;
  loadDemo(a);
  a.model.totalTenths = 12000;  // twenty minutes: the click comes long before the end
  const Bytes old{'o', 'l', 'd'};
  testing::writeFileBytes("OLD.WAV", old);
  const struct {
    const char* how;
    std::function<void(QProgressDialog&)> stop;
    bool ends;
  } ways[] = {
      {"Cancel", [](QProgressDialog& p) { QTest::mouseClick(p.findChild<QPushButton*>(), Qt::LeftButton); }, false},
      {"the program ending", [](QProgressDialog&) { QCoreApplication::exit(0); }, true},
  };
  for (const auto& way : ways) {
    for (const char* name : {"OLD.WAV", "NEW.WAV"}) {
      SCOPED_TRACE(std::string(way.how) + " " + name);
      // The whole listing is compared later, so a partial or temporary file left under another
      // name would show up too.
      const QStringList before = QDir::current().entryList(QDir::Files);
      QTimer cancel;
      cancel.setInterval(1);
      bool clicked = false;
      QStringList afterwards;  // the dialog's words once stopped
      QObject::connect(&cancel, &QTimer::timeout, [&] {
        QProgressDialog* p = progressShown();
        if (!p) return;
        if (clicked) {
          afterwards << p->labelText();
          return;
        }
        // Set before stopping, so that a tick arriving while the stop is carried out records the
        // label instead of stopping twice.
        clicked = true;
        way.stop(*p);
      });
      cancel.start();
      EXPECT_EQ(exportSound(a.host, a.model, name, &a.frame), RenderOutcome::Cancelled);
      cancel.stop();
      // exit(0) told the running event loops to end; the next round needs working loops again for
      // its own dialog.
      if (way.ends) testing::runAgainAfterExit();
      EXPECT_TRUE(clicked);
      if (!way.ends) {
        for (const QString& label : afterwards) EXPECT_EQ(label, QString(name) + "\nCancelling...");
      }
      EXPECT_EQ(QDir::current().entryList(QDir::Files), before);
      EXPECT_EQ(testing::readFileBytes("OLD.WAV"), old);
      EXPECT_TRUE(a.shell.messages.empty());
    }
  }
}

TEST(SoundExport, AMissingSoundfontIsToldAndWritesNothing) {
  testing::Arrangement a;
  loadDemo(a);
  // The outcome, the absent file and the message are checked separately: the caller gets the
  // reason and the user is told the file's name.
  EXPECT_EQ(exportSound(a.host, a.model, "NONE.WAV", &a.frame, "missing.sf2"), RenderOutcome::SoundfontNotLoaded);
  EXPECT_FALSE(QFile::exists("NONE.WAV"));
  ASSERT_FALSE(a.shell.messages.empty());
  EXPECT_EQ(a.shell.messages.back().text, "No soundfont for the sound: missing.sf2");
}

}  // namespace
}  // namespace sonavine
