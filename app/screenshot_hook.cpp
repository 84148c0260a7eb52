/*
 * Opens one dialog, picked by an environment variable, after the event loop has started. The
 * constructor only reads the name and sets a single timer; the callback fills the model with
 * sample data where the dialog needs some, then opens it. A name that matches no branch opens
 * nothing.
 */
#include "app/screenshot_hook.h"

#include <QTimer>

#include "app/t_main.h"
#include "controllers/t_config.h"
#include "engine/composition_model.h"
#include "loop_editing/t_boucle.h"
#include "loop_editing/t_filtre.h"
#include "loop_editing/t_graph.h"
#include "prompts/ques_nom.h"
#include "prompts/ques_num.h"
#include "prompts/ques_time.h"

namespace sonavine {

ScreenshotHook::ScreenshotHook(DialogHost& host, CompositionModel& model, TMain& main, LoopEditing& loopEditing) {
  const QByteArray name = qgetenv("SONAVINE_SCREENSHOT_DIALOG");
  if (name.isEmpty()) return;
  // With context_ as receiver, the callback is dropped if the hook is destroyed first. The name is
  // captured by value because the constructor has returned by then; the other four are references
  // and must still be alive when the timer fires.
  QTimer::singleShot(1500, &context_, [&host, &model, &main, &loopEditing, name] {
    if (name == "FEN_CONFIG") {
      ConfigureMidiOut(host, model);
    } else if (name == "FEN_NOM") {
      char buffer[9] = "Loop";
      QuesNom(host, buffer, "Name of the loop", 8);
    } else if (name == "FEN_NOMBRE") {
      int16_t track = 0;
      QuesNum(host, track, "Synchronise track", 15, 0);
    } else if (name == "QUES_TIME") {
      model.promptTime = {};
      QuesTime(host, model.promptTime, "From");
    } else if (name == "FEN_BOUCLE") {
      // A loop with a formula, as one is being made.
      model.newLoop();
      for (int16_t code : {kOpenBracket, kTokenY, kTokenPlus, kTokenSinZ, kCloseBracket, kTokenTimes, kTokenY})
        appendToken(model.workingLoops[0], code, host.shell);
      model.currentSlot = model.firstFreeSlot();
      EditLoop(loopEditing);
    } else if (name == "FEN_FILTRE") {
      // The filter of a new loop (range 20 to 80) keeping to C major.
      model.newLoop();
      for (int note = 0; note < 128; ++note) {
        // Step 0 is C, so note 60 (60 % 12 = 0) is allowed and note 61 (step 1, C sharp) is not.
        const int step = note % 12;
        model.workingFilters[0].allowed[note] = step != 1 && step != 3 && step != 6 && step != 8 && step != 10;
      }
      EditNotesFilter(loopEditing, &main);
    } else if (name == "FEN_GRAPH") {
      // sinZ x Y with a random space, so that the band shows.
      model.newLoop();
      LoopRecord& loop = model.workingLoops[0];
      for (int16_t code : {kTokenSinZ, kTokenTimes, kTokenY}) appendToken(loop, code, host.shell);
      loop.yFrom = 100;
      loop.randomSpace = 5;
      // Comes after the formula, yFrom and randomSpace are set, so that the table is computed from
      // the finished loop.
      ComputeValueTable(loop, host.shell);
      ShowVisualSounds(loopEditing, &main);
    } else if (name == "MENU") {
      main.showMainMenu();
    }
  });
}

}  // namespace sonavine
