#pragma once
// Where the name and number prompts put themselves and their controls,
// recomputed from the caption and the entry length each time one opens.
// All in pixels; the frame is the whole window on screen, the controls are
// in the window's client area.

#include <QRect>
#include <QString>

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

// captionWidth: the frame width the window manager needs to show the
// caption whole; a prompt narrower than that is widened to it, and its
// controls are placed for the wider window.
PromptLayout namePromptLayout(int captionLength, int maxLen, int captionWidth = 0);
PromptLayout numberPromptLayout(int captionLength, int digits, int captionWidth = 0);

// The captionWidth of a prompt window showing its caption.
int promptCaptionWidth(const QWidget& window, const QString& caption);

// Places a prompt window by its frame rectangle. The layout was drawn for a
// dialog frame of 4 pixels and a 19-pixel caption, so that is what the
// client area gives up, whatever this desktop's decorations are.
void placePromptFrame(QWidget& window, const QRect& frame);

inline constexpr int kPromptFrameBorder = 4;
inline constexpr int kPromptFrameCaption = 19;

}  // namespace sonavine
