#pragma once
// The greyed look of a disabled BitButton.

#include <QImage>

namespace sonavine {

// Light grey ANDed with (pattern OR picture), the pattern tiled from (0, 0):
// where the pattern is black the picture shows darkened by the grey, where it
// is white the pixel is plain grey. A null pattern stands for the usual
// one-pixel black and white checkerboard. A pattern of another device-pixel
// ratio than the picture is first scaled to the picture's, so its squares
// stay 1x pixels; the result keeps the picture's ratio.
QImage greyedPicture(const QImage& picture, const QImage& pattern);

}  // namespace sonavine
