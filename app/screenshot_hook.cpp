#include "app/screenshot_hook.h"

#include <QTimer>

#include "app/t_main.h"
#include "controllers/t_config.h"
#include "engine/composition_model.h"
#include "loop_editing/t_boucle.h"
#include "prompts/ques_nom.h"
#include "prompts/ques_num.h"
#include "prompts/ques_time.h"

namespace sonavine {

ScreenshotHook::ScreenshotHook(DialogHost& host, CompositionModel& model, TMain& main, LoopEditing& loopEditing) {
  const QByteArray name = qgetenv("SONAVINE_SCREENSHOT_DIALOG");
  if (name.isEmpty()) return;
  QTimer::singleShot(1500, &context_, [&host, &model, &main, &loopEditing, name] {
    if (name == "FEN_CONFIG") {
      ConfigureMidiOut(host, model);
    } else if (name == "FEN_TEST") {
      main.EvCommand(kCmdTestControls, 0);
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
    } else if (name == "MENU") {
      main.showMainMenu();
    }
  });
}

}  // namespace sonavine
