#pragma once
// For the screenshot script only: when SONAVINE_SCREENSHOT_DIALOG names a
// dialog (FEN_CONFIG, FEN_NOM, FEN_NOMBRE, QUES_TIME, FEN_BOUCLE, FEN_FILTRE, FEN_GRAPH or MENU), it is opened
// shortly after start-up, so that a picture of it can be taken. Without the
// variable it does nothing. Lives as long as the event loop runs.

#include <QObject>

namespace sonavine {

struct DialogHost;
class CompositionModel;
class TMain;
struct LoopEditing;

class ScreenshotHook {
 public:
  ScreenshotHook(DialogHost& host, CompositionModel& model, TMain& main, LoopEditing& loopEditing);

 private:
  QObject context_;
};

}  // namespace sonavine
