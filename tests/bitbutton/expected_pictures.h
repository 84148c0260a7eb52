#pragma once
// What the library must show: the committed pictures, and which of them each
// control id gets.

#include <QImage>
#include <QPixmap>
#include <QString>
#include <vector>

namespace sonavine::testing {

inline QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }
inline QImage rgb(const QPixmap& pixmap) { return rgb(pixmap.toImage()); }

// A committed picture, as the build compiles it into the library.
inline QImage committedPicture(int number) {
  return rgb(QImage(QStringLiteral(SONAVINE_SOURCE_DIR "/resources/pictures/%1.png").arg(number)));
}

struct PictureChoice {
  int id;
  int normal, pressed, lit;
};

// Own pictures, the generic fallbacks, both sizes of button and the light.
inline const std::vector<PictureChoice> kPictureChoices = {
    {1, 1001, 3001, 5000},   // lit falls back to the generic lit button
    {7, 1007, 3007, 5000},
    {9, 1009, 3009, 5009},
    {13, 1013, 3013, 5013},  // the 40-pixel dustbin
    {10, 1010, 3010, 5000},
    {0, 1000, 3000, 5000},
    {42, 1000, 3000, 5000},  // no pictures of its own
    {250, 1000, 3000, 5000}, // beyond the lights: a plain button
    {-1, 1000, 3000, 5000},
    {100, 1100, 3100, 5100},
    {116, 1100, 3100, 5100},
    {199, 1100, 3100, 5100},
};

}  // namespace sonavine::testing
