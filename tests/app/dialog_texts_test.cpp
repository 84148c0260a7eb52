// Every dialog template, shown as its window shows it, in the fonts drawn
// here and at this executable's scale (it is also built for 200 %): no
// static text wraps past the foot of its box and no text runs into its
// neighbour (the loop editor holds the longest formula); and every dialog
// tells the window manager it is a fixed-size dialog of its owner.

#include <filesystem>
#include <functional>
#include <memory>

#include <QWindow>
#include <gtest/gtest.h>

#include "app/loops_manager.h"
#include "controllers/controller_test_window.h"
#include "controllers/midi_out_configuration.h"
#include "loop_editing/loop_editor.h"
#include "loop_editing/notes_filter.h"
#include "loop_editing/visual_sounds_graph.h"
#include "loops/formula.h"
#include "prompts/name_prompt.h"
#include "prompts/number_prompt.h"
#include "prompts/time_prompt.h"
#include "resources/templates/dialog_100.h"
#include "tests/app/arrangement.h"
#include "tests/support/clipped_texts.h"

namespace sonavine {
namespace {

namespace fs = std::filesystem;
using testing::Arrangement;

void longestFormula(LoopRecord& loop, Shell& shell) {
  for (int i = 0; appendToken(loop, i % 2 ? kTokenPlus : kTokenSinY, shell); ++i) {
  }
}

// The program's windows built from the templates, each as the program
// opens it (Create), over one arrangement; the toolbar and the composition
// window are children of the main window.
class Dialogs : public ::testing::Test {
 protected:
  struct Case {
    const char* dialog;
    std::function<std::unique_ptr<TemplateDialog>()> make;  // none: a child of the main window
    QWidget* window;
  };

  Dialogs() {
    a.storeLoop(0, "Bass");
    a.model.newLoop();
    longestFormula(a.model.workingLoops[0], a.shell);
  }

  std::vector<Case> cases() {
    return {
        {"FEN_PRINC", nullptr, &a.toolbar()},
        {"FEN_COMPO", nullptr, &a.compo()},
        {"FEN_BOUCLE", [&] { return std::make_unique<TBoucle>(a.loopEditing); }, nullptr},
        {"FEN_FILTRE", [&] { return std::make_unique<TFiltre>(a.host, a.model); }, nullptr},
        {"FEN_GRAPH", [&] { return std::make_unique<TGraph>(a.host, a.loopEditing); }, nullptr},
        {"FEN_GESTION", [&] { return std::make_unique<TGestion>(a.host, a.model, a.compo(), a.placing()); }, nullptr},
        {"FEN_TEST", [&] { return std::make_unique<TTest>(a.host, a.model, a.output, "Sonavine.CFA"); },
         nullptr},
        {"FEN_CONFIG", [&] { return std::make_unique<TConfig>(a.host, a.model); }, nullptr},
        {"FEN_NOM", [&] { return std::make_unique<TQuesnom>(a.host, name, "Name of the MIDI file", 8); }, nullptr},
        {"FEN_NOMBRE", [&] { return std::make_unique<TQuesnum>(a.host, number, "Dynamic 15", 0, 127); }, nullptr},
        {"QUES_TIME", [&] { return std::make_unique<TQues_Time>(a.host, time, "Total time"); }, nullptr},
        {"100", [&] { return std::make_unique<TemplateDialog>(a.host, templates::kDialog100); }, nullptr},
    };
  }

  Arrangement a;
  char name[11] = "Loop";
  int16_t number = 0;
  EventTime time{};
};

// The suite of this executable's scale (the build names it).
using SONAVINE_SCALED_SUITE = Dialogs;

TEST_F(SONAVINE_SCALED_SUITE, NoTextWrapsOutOfSightOrRunsIntoItsNeighbour) {
  const std::vector<Case> all = cases();
  // One case for every template there is.
  const auto templates = std::distance(fs::directory_iterator(SONAVINE_SOURCE_DIR "/resources/templates"),
                                       fs::directory_iterator());
  EXPECT_EQ(all.size(), size_t(templates));
  for (const Case& c : all) {
    SCOPED_TRACE(c.dialog);
    std::unique_ptr<TemplateDialog> dialog;
    QWidget* window = c.window;
    if (c.make) {
      dialog = c.make();
      dialog->Create();
      dialog->show();
      window = dialog.get();
    }
    EXPECT_EQ(testing::crowdedTexts(*window), std::vector<std::string>{});
  }
}

// What a window manager reads to offer no minimise or maximise box: a dialog
// window, the same least and greatest size, and the window it belongs to.
TEST_F(SONAVINE_SCALED_SUITE, EveryDialogIsAFixedSizeDialogOfItsOwner) {
  for (const Case& c : cases()) {
    if (!c.make) continue;
    SCOPED_TRACE(c.dialog);
    std::unique_ptr<TemplateDialog> dialog = c.make();
    dialog->Create();
    dialog->show();
    EXPECT_EQ(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->size(), dialog->minimumSize());
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), a.frame.windowHandle());
  }
}

}  // namespace
}  // namespace sonavine
