/*
 * Gathers the compiled-in pictures into one icon, giving each the pixel size read from the image
 * itself, not its name.
 */
#include "app/program_icon.h"

#include <QDir>
#include <QImageReader>

namespace sonavine {

QIcon programIcon() {
  QIcon icon;
  const QDir pictures(QStringLiteral(":/icon"));
  for (const QString& name : pictures.entryList({QStringLiteral("sonavine-*.png")}, QDir::Files)) {
    const QString path = pictures.filePath(name);
    icon.addFile(path, QImageReader(path).size());
  }
  return icon;
}

}  // namespace sonavine
