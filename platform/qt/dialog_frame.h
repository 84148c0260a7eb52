#pragma once
// What the window manager draws around the program's dialogs and message
// boxes: a title bar with the close box alone, so that the title bar's room
// goes to the caption, which is often the dialog's question.

#include <QString>
#include <Qt>

class QWidget;

namespace sonavine {

// The flags of a dialog window: a close box and no minimise or maximise
// box; without a title bar, no decoration at all.
Qt::WindowFlags dialogWindowFlags(bool titleBar);

// The least client width at which a stock window manager's title bar
// (a bold 8-point title centred between the window icon and its buttons, as
// openbox draws it) shows the caption whole, in the widget's logical pixels
// at the given device pixel ratio: the window manager does not scale with
// the program.
int captionClientWidth(const QString& caption, qreal devicePixelRatio);

// The title to give a window for the caption: Qt fills an empty title
// with the program's name, so an empty caption is shown as one blank.
QString shownCaption(const QString& caption);

// Widens a fixed-size window with a title bar to captionClientWidth; its
// controls stay where they are.
void widenForCaption(QWidget& window);

}  // namespace sonavine
