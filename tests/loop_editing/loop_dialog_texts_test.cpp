// The loop dialogs' templates were laid out for narrower fonts than the
// ones drawn here: every caption, label, field and button text must still
// show whole, with the widest values the fields hold in ordinary use.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "loop_editing/loop_editor.h"
#include "loop_editing/notes_filter.h"
#include "loop_editing/visual_sounds_graph.h"
#include "loops/formula.h"
#include "tests/loop_editing/loop_editing_rig.h"
#include "tests/support/clipped_texts.h"

namespace sonavine {
namespace {

TEST(LoopDialogTexts, EveryTextShowsWholeAtTheWidestOrdinaryValues) {
  testing::LoopEditingRig rig;
  // Fills working loop 0 with long values that still fit its kind: note ranges stop at 127,
  // control ranges go up to the five digits of 32767.
  const auto widest = [&rig](ValueKind kind) {
    rig.model.newLoop();
    LoopRecord& loop = rig.model.workingLoops[0];
    loop.valueKind = kind;
    for (int16_t code : {kOpenBracket, kTokenSinY, kTokenPlus, kTokenCosZ, kCloseBracket, kTokenTimes, kTokenY})
      appendToken(loop, code, rig.shell);
    loop.channel = 15;
    loop.program = 127;
    loop.controller = 95;
    loop.yFrom = -12345;
    loop.zTo = 6.283185;
    loop.units = 999;
    loop.lowValue = kind == kControl ? 12345 : 100;
    loop.highValue = kind == kControl ? 32767 : 127;
    loop.randomSpace = kind == kControl ? 32767 : 127;
    loop.randomTime = 999;
    loop.unitTimeStart = loop.unitTimeEnd = 999;
    // Comes last, because the table depends on the formula, ranges and units set above.
    ComputeValueTable(loop, rig.shell);
  };
  // The factories delay construction until the loop is filled, so a dialog opens on the wide
  // values and not on those of a new loop. TBoucle appears twice because its value fields hold
  // wider numbers for Control than for Notes.
  const struct {
    const char* dialog;
    ValueKind kind;
    std::function<std::unique_ptr<TemplateDialog>()> make;
  } cases[] = {
      {"FEN_BOUCLE", kNotes, [&rig] { return std::make_unique<TBoucle>(rig.editing); }},
      {"FEN_BOUCLE", kControl, [&rig] { return std::make_unique<TBoucle>(rig.editing); }},
      {"FEN_FILTRE", kNotes, [&rig] { return std::make_unique<TFiltre>(rig.host, rig.model); }},
      {"FEN_GRAPH", kControl, [&rig] { return std::make_unique<TGraph>(rig.host, rig.editing); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + (c.kind == kControl ? " Control" : " Notes"));
    widest(c.kind);
    std::unique_ptr<TemplateDialog> dialog = c.make();
    dialog->Create();
    dialog->show();
    // An empty list is compared instead of a count, so a failure prints the texts that were cut.
    EXPECT_EQ(testing::clippedTexts(*dialog), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace sonavine
