#pragma once
// Turns a dialog template into Qt widgets at absolute pixel positions.
// The widgets are children of the dialog, which owns them.

#include <functional>
#include <map>

#include <QRect>

#include "platform/qt/control_library.h"
#include "platform/qt/dialog_template.h"

class QWidget;

namespace sonavine {

// Makes the dialog's own object for a control (an edit with a keystroke
// filter, for instance) in place of the plain one.
using ControlMaker = std::function<QWidget*(QWidget* parent)>;

struct BuiltControl {
  int id;
  QWidget* widget;
};

// Dialog units to pixels by the font's base units: 2 px per unit both ways
// for the system font, 1.5 across and 1.625 down for the 8-point font.
QRect toPixels(DialogFont font, int x, int y, int width, int height);

// Creates the template's controls in template order (which is also the tab
// order). BitButtons come from the factory and keep the size of their
// pictures; every other control gets its template rectangle.
std::vector<BuiltControl> buildControls(const DialogTemplate& dialogTemplate, QWidget* dialog,
                                        ButtonFactory createButton,
                                        const std::map<int, ControlMaker>& makers);

}  // namespace sonavine
