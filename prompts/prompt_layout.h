#pragma once
// Where the name and number prompts put themselves and their controls,
// recomputed from the caption and the entry length each time one opens.
// All in pixels; the frame is the whole window on screen, the controls are
// in the window's client area.

#include <QRect>

class QWidget;

namespace sonavine {

struct PromptLayout {
  QRect frame;
  QRect band;   // the grey rectangle 101
  QRect field;  // the entry 102
  QRect spin;   // the number prompt's arrows 103
  QRect ok;
  QRect cancel;
};

PromptLayout namePromptLayout(int captionLength, int maxLen);
PromptLayout numberPromptLayout(int captionLength, int digits);

// Places a prompt window by its frame rectangle. The layout was drawn for a
// dialog frame of 4 pixels and a 19-pixel caption, so that is what the
// client area gives up, whatever this desktop's decorations are.
void placePromptFrame(QWidget& window, const QRect& frame);

inline constexpr int kPromptFrameBorder = 4;
inline constexpr int kPromptFrameCaption = 19;

}  // namespace sonavine
