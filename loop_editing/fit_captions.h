#pragma once
// The loop dialogs' templates leave their captions no room to spare: a
// caption that does not fit its box in the font drawn here gets the width it
// needs, from where its alignment anchors it, so that nothing is clipped.

class QWidget;

namespace sonavine {

void fitCaptions(QWidget& dialog);

}  // namespace sonavine
