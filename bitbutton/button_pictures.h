#pragma once
// The three pictures of one BitButton, chosen by its control id.
//
// A control id below 100 (or of 200 and above) is a bitmap button with base
// number B = 1000 + id; ids 100 to 199 are red lights with B = 1100. Picture B
// is the normal image, B + 2000 the pressed one and B + 4000 the lit one.
// Picture N is looked up, as "N@2x.png" where the device-pixel ratio is above
// 1 and then as "N.png" (platform/qt/scaled_picture.h), in this order:
//   1. the library's own pictures, compiled in (see library_location.h);
//   2. the application's own Qt resources, ":/pictures/N.png", so a program
//      can carry pictures for ids the library has none for; while the
//      library runs inside a dialog editor, the edited project's picture
//      from the editor's loader instead (editor_link.h);
//   3. picture N - id of the library's own, which gives the generic
//      blank button 1000, 3000 or 5000 for any button id.
// A picture found nowhere stays null: the control then draws nothing for that
// state. A 2x picture carries device-pixel ratio 2: its logical size is the
// 1x one. The object owns its pixmaps (implicitly shared, cheap to copy).

#include <QImage>
#include <QPixmap>
#include <QString>

namespace sonavine {

class ButtonPictures {
 public:
  // Loads the pictures for controlId from picturesDirectory (and the
  // fallbacks), at 2x where devicePixelRatio is above 1.
  static ButtonPictures load(int controlId, const QString& picturesDirectory, qreal devicePixelRatio = 1.0);

  // 1000 + id for buttons, 1100 for the lights 100..199.
  static int baseNumber(int controlId);
  static bool isLight(int controlId) { return controlId >= 100 && controlId <= 199; }

  QPixmap normal;
  QPixmap pressed;
  QPixmap lit;
  // Picture 101, the checkerboard of the disabled look (null when missing),
  // at the scale of the others.
  QImage disabledPattern;
};

}  // namespace sonavine
