#include "bitbutton/disabled_look.h"

namespace sonavine {

namespace {

constexpr QRgb kGrey = 0xC0C0C0;

QRgb patternAt(const QImage& pattern, int x, int y) {
  if (pattern.isNull()) return ((x + y) % 2 == 0) ? 0x000000 : 0xFFFFFF;
  return pattern.pixel(x % pattern.width(), y % pattern.height());
}

// The pattern's squares are 1x pixels: one of another scale than the picture
// (a 1x picture of the program's or an editor's beside the library's 2x
// pattern) is brought to the picture's.
QImage atScaleOf(const QImage& pattern, qreal ratio) {
  if (pattern.isNull() || pattern.devicePixelRatio() == ratio) return pattern;
  return pattern.scaled((pattern.deviceIndependentSize() * ratio).toSize(), Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

}  // namespace

QImage greyedPicture(const QImage& picture, const QImage& givenPattern) {
  const QImage pattern = atScaleOf(givenPattern, picture.devicePixelRatio());
  const QImage source = picture.convertToFormat(QImage::Format_RGB32);
  QImage result(source.size(), QImage::Format_RGB32);
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      const QRgb mixed = kGrey & (patternAt(pattern, x, y) | source.pixel(x, y));
      result.setPixel(x, y, 0xFF000000 | mixed);
    }
  }
  result.setDevicePixelRatio(picture.devicePixelRatio());
  return result;
}

}  // namespace sonavine
