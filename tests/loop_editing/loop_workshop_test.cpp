// The loop workshop from the main window on, as a user goes through it: a
// new loop from the manager, its formula built with the token buttons and
// its fields typed, heard from the editor, seen in the graph with the cursor
// moving while the piano is played, kept to a scale saved as a scale file,
// cleared and loaded back, kept under a name and saved with the composition.
// The command-line tool then reads exactly those settings from the file.

#include <sstream>

#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/loops_manager.h"
#include "loop_editing/loop_editor.h"
#include "loop_editing/visual_sounds_graph.h"
#include "loop_editing/piano_keyboard.h"
#include "tests/app/arrangement.h"
#include "tests/cli/cli_run.h"
#include "tests/loop_editing/loop_editing_rig.h"
#include "tests/support/file_bytes.h"
#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

using testing::Arrangement;
using testing::whenDialogOpens;

using namespace boucle_controls;

// The notes filter's controls and the name prompt's field.
enum : int {
  kFirstNote = 101,
  kSaveScale = 229,
  kLoadScale = 230,
  kClearAll = 231,
  kPromptField = 102,
};

void clickOn(QWidget* w) {
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton);
}

void answerName(const char* name) {
  whenDialogOpens([name](TemplateDialog& d) {
    testing::type(d, kPromptField, name);
    clickOn(d.control(kIdOk));
  });
}

template <typename Done>
bool processUntil(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// C major from the C below middle C to the C above it: the loop's range.
std::vector<int> cMajor() {
  std::vector<int> notes;
  for (int n = 48; n <= 72; ++n)
    if (std::string_view("101011010101")[n % 12] == '1') notes.push_back(n);
  return notes;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(LoopWorkshop, ALoopMadeFromScratchIsHeardSeenKeptToAScaleAndSaved) {
  Arrangement a(testing::Configuration::Read);
  int64_t stopAtMs = 600;
  std::function<void(int64_t)> onWait;
  a.loopEditing.makeClock = [&] {
    return std::make_unique<testing::StoppingClock>(stopAtMs, [&onWait](int64_t now) {
      if (onWait) onWait(now);
    });
  };
  std::vector<uint8_t> scale(128, 0);
  for (int n : cMajor()) scale[n] = 1;

  QString formula;
  bool litWhilePlaying = false, litAfter = true;
  std::vector<int> editorNotes, cursor, pianoNotes;
  std::vector<uint8_t> firstSent;
  NotesFilter kept{}, loaded{};
  whenDialogOpens([&](TemplateDialog& manager) {
    whenDialogOpens([&](TemplateDialog& editor) {
      for (int code : {kOpenBracket, kTokenY, kTokenPlus, kTokenSinZ, kCloseBracket, kTokenTimes, kTokenY})
        clickOn(editor.control(kFirstTokenButton + code));
      formula = static_cast<QLabel*>(editor.control(kFormulaLine))->text();
      const std::pair<int, const char*> fields[] = {
          {kChannel, "3"},   {kProgram, "12"},      {kYFrom, "0"},          {kYTo, "60"},
          {kZFrom, "0"},     {kZTo, "6.28"},        {kUnits, "24"},         {kLowValue, "48"},
          {kHighValue, "72"}, {kUnitTimeStart, "8"}, {kUnitTimeEnd, "8"},   {kRandomTime, "0"},
          {kRandomSpace, "0"}};
      for (const auto& [id, text] : fields) testing::type(editor, id, text);

      // Heard: button 9 lit while the loop plays, until the key release.
      onWait = [&](int64_t) { litWhilePlaying |= editor.control(kPlay)->property("lit").toBool(); };
      a.outputs.messages.clear();
      clickOn(editor.control(kPlay));
      litAfter = editor.control(kPlay)->property("lit").toBool();
      if (!a.outputs.messages.empty()) firstSent = a.outputs.messages.front().bytes;
      for (const auto& m : a.outputs.messages)
        if (m.bytes[0] == 0x93 && m.bytes[2] > 0) editorNotes.push_back(m.bytes[1]);

      // Seen: the cursor moves along the curve while the piano plays a key.
      whenDialogOpens([&](TemplateDialog& dialog) {
        auto& graph = static_cast<TGraph&>(dialog);
        ASSERT_TRUE(processUntil([&graph] { return graph.piano().pianoEnabled(); }));
        QWindow* window = graph.windowHandle();
        const QPoint key = window->mapFromGlobal(graph.piano().mapToGlobal(QPoint(50, 60)));
        int step = 0;  // press, look, release, look
        onWait = [&](int64_t now) {
          cursor.push_back(graph.area().cursorX());
          if (step == 4 || now < 200 + 100 * step) return;
          if (step == 0) QTest::mousePress(window, Qt::LeftButton, {}, key);
          if (step == 2) QTest::mouseRelease(window, Qt::LeftButton, {}, key);
          if (step % 2 == 1) pianoNotes.push_back(a.model.piano.pianoNote);
          ++step;
        };
        clickOn(graph.control(kPlay));
        clickOn(graph.control(kIdOk));
      });
      stopAtMs = 600;
      clickOn(editor.control(kVisualSounds));
      onWait = nullptr;

      // Kept to a scale, saved, cleared and loaded back.
      whenDialogOpens([&](TemplateDialog& filter) {
        clickOn(filter.control(kClearAll));
        for (int n : cMajor()) clickOn(filter.control(kFirstNote + n));
        answerName("c major");
        clickOn(filter.control(kSaveScale));
      });
      clickOn(editor.control(kFilter));
      kept = a.model.workingFilters[0];
      whenDialogOpens([&](TemplateDialog& filter) {
        clickOn(filter.control(kClearAll));
        answerName("c major");
        clickOn(filter.control(kLoadScale));
      });
      clickOn(editor.control(kFilter));
      loaded = a.model.workingFilters[0];

      a.shell.answers = {MessageAnswer::Yes};  // "Keep the changes (if any) ?"
      answerName("Tune");
      clickOn(editor.control(kIdOk));
    });
    clickOn(manager.control(kIdNewLoop));
  });
  clickOn(a.toolbar().control(kIdLoops));

  EXPECT_EQ(formula, "V = ( Y + sinZ ) x Y");
  EXPECT_TRUE(litWhilePlaying);
  EXPECT_EQ(firstSent, (std::vector<uint8_t>{0xC3, 12})) << "the loop's program on its channel first";
  EXPECT_FALSE(litAfter);
  // The curve rises slowly from the lowest value: a repeated value holds its
  // note, so 600 ms of it give a few notes going up.
  ASSERT_GE(editorNotes.size(), 2u);
  EXPECT_EQ(editorNotes.front(), 48) << "the table starts at the lowest value";
  EXPECT_TRUE(std::is_sorted(editorNotes.begin(), editorNotes.end())) << ::testing::PrintToString(editorNotes);
  EXPECT_LE(editorNotes.back(), 72);
  ASSERT_FALSE(cursor.empty());
  EXPECT_GT(*std::max_element(cursor.begin(), cursor.end()), 3 * 496 / 24) << "the cursor moved";
  EXPECT_EQ(pianoNotes, (std::vector<int>{65, -1})) << "the key sounded during the play and stopped";
  EXPECT_EQ(testing::readFileBytes("C_MAJOR.SCA"), scale);
  EXPECT_TRUE(std::equal(std::begin(kept.allowed), std::end(kept.allowed), scale.begin()));
  EXPECT_TRUE(std::equal(std::begin(loaded.allowed), std::end(loaded.allowed), scale.begin()));
  EXPECT_TRUE(testing::soundingNotes(a.outputs.bytes()).empty());
  ASSERT_NE(a.model.slots[0].loop, nullptr);
  EXPECT_STREQ(a.model.slots[0].loop->name, "Tune");

  whenDialogOpens<QFileDialog>([](QFileDialog& d) { static_cast<QDialog&>(d).accept(); });
  clickOn(a.toolbar().control(kIdSave));
  ASSERT_TRUE(QFile::exists("CPPP1.SON"));

  if (!SONAVINE_TEST_WITH_CLI) GTEST_SKIP() << "this build has no quivelda-cli to compare with";
  const auto r = testing::runProgram("quivelda-cli", "info CPPP1.SON");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line, settings;
  std::vector<std::string> loop;
  while (std::getline(lines, line))
    if (words(line).size() > 1 && words(line)[0] == "0" && words(line)[1] == "Tune") {
      loop = words(line);
      std::getline(lines, settings);
    }
  EXPECT_EQ(loop, (std::vector<std::string>{"0", "Tune", "Notes", "3", "prog", "12", "24", "48..72", "V", "=", "(",
                                            "Y", "+", "sinZ", ")", "x", "Y"}))
      << r.out;
  EXPECT_EQ(words(settings), words("Y 0..60, Z 0..6.28, unit 8..8 hundredths, random time 0, random space 0, "
                                   "back and forth, 15 of 128 notes"))
      << r.out;
}

}  // namespace
}  // namespace sonavine
