/*
 * Turns a control id into pictures: load derives a base number and runs lookUp once for each
 * state. The states fall back separately, so a button can mix its own pictures with generic ones.
 * The scale ratio goes along to every directory lookup, while editorPicture gets only the number.
 */
#include "bitbutton/button_pictures.h"

#include "bitbutton/editor_link.h"
#include "platform/qt/scaled_picture.h"

namespace sonavine {

namespace {

// Each place is asked for the twin of the screen's scale first, then the 1x picture.
QPixmap fromDirectory(const QString& directory, int number, qreal ratio) {
  return scaledPicture(directory + QLatin1Char('/') + QString::number(number), ratio);
}

QPixmap lookUp(int number, int controlId, const QString& directory, qreal ratio) {
  QPixmap picture = fromDirectory(directory, number, ratio);
  if (picture.isNull())
    picture = runsInEditor() ? editorPicture(number) : fromDirectory(QStringLiteral(":/pictures"), number, ratio);
  // For id 7, a pressed picture 3007 not found so far is replaced by 3000.
  if (picture.isNull()) picture = fromDirectory(directory, number - controlId, ratio);
  return picture;
}

}  // namespace

int ButtonPictures::baseNumber(int controlId) {
  return isLight(controlId) ? 1100 : 1000 + controlId;
}

ButtonPictures ButtonPictures::load(int controlId, const QString& picturesDirectory, qreal devicePixelRatio) {
  const int base = baseNumber(controlId);
  ButtonPictures pictures;
  pictures.normal = lookUp(base, controlId, picturesDirectory, devicePixelRatio);
  pictures.pressed = lookUp(base + 2000, controlId, picturesDirectory, devicePixelRatio);
  pictures.lit = lookUp(base + 4000, controlId, picturesDirectory, devicePixelRatio);
  // No fallback here: only picturesDirectory can supply the pattern.
  pictures.disabledPattern = fromDirectory(picturesDirectory, 101, devicePixelRatio).toImage();
  return pictures;
}

}  // namespace sonavine
