#include "bitbutton/button_pictures.h"

#include <QFile>

#include "bitbutton/editor_link.h"

namespace sonavine {

namespace {

QString fileName(int number) { return QString::number(number) + QStringLiteral(".png"); }

QPixmap fromDirectory(const QString& directory, int number) {
  QPixmap picture;
  const QString path = directory + QLatin1Char('/') + fileName(number);
  if (QFile::exists(path)) picture.load(path);  // QPixmap::load caches by path
  return picture;
}

QPixmap lookUp(int number, int controlId, const QString& directory) {
  QPixmap picture = fromDirectory(directory, number);
  if (picture.isNull())
    picture = runsInEditor() ? editorPicture(number) : fromDirectory(QStringLiteral(":/pictures"), number);
  if (picture.isNull()) picture = fromDirectory(directory, number - controlId);
  return picture;
}

}  // namespace

int ButtonPictures::baseNumber(int controlId) {
  return isLight(controlId) ? 1100 : 1000 + controlId;
}

ButtonPictures ButtonPictures::load(int controlId, const QString& picturesDirectory) {
  const int base = baseNumber(controlId);
  ButtonPictures pictures;
  pictures.normal = lookUp(base, controlId, picturesDirectory);
  pictures.pressed = lookUp(base + 2000, controlId, picturesDirectory);
  pictures.lit = lookUp(base + 4000, controlId, picturesDirectory);
  const QString patternPath = picturesDirectory + QStringLiteral("/101.png");
  if (QFile::exists(patternPath)) pictures.disabledPattern.load(patternPath);
  return pictures;
}

}  // namespace sonavine
