#pragma once
// What the picture generators share: a picture is drawn in 1x units at a
// scale, and written as NAME.png (1x) and NAME@2x.png (2x) beside each other,
// the names Qt's device-pixel-ratio lookup uses.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdio>
#include <functional>

namespace sonavine {

// Draws a picture at the scale given (1 or 2), in device pixels.
using ScaledDrawing = std::function<QImage(int scale)>;

// Writes image to path, after checking it has the size it must.
inline bool writePicture(const QString& path, const QImage& image, QSize size) {
  if (image.size() != size) {
    std::fprintf(stderr, "%s drawn at the wrong size\n", qPrintable(path));
    return false;
  }
  if (!image.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// NAME.png at size and NAME@2x.png at twice it, from the same drawing.
inline bool writeAtBothScales(const QDir& directory, const QString& name, QSize size,
                              const ScaledDrawing& draw) {
  const bool once = writePicture(directory.filePath(name + QStringLiteral(".png")), draw(1), size);
  const bool twice = writePicture(directory.filePath(name + QStringLiteral("@2x.png")), draw(2), size * 2);
  return once && twice;
}

// A generator's main: draws into the folder named on its command line and
// says whether everything was written.
inline int generatorMain(int argc, char** argv, const char* usage, const std::function<bool(const QDir&)>& draw) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s\n", usage);
    return 2;
  }
  return draw(QDir(QString::fromLocal8Bit(argv[1]))) ? 0 : 1;
}

}  // namespace sonavine
