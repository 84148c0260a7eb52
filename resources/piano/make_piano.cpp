// Draws the picture "PIANO" of the visual-sounds graph: one octave of a
// keyboard, 98 x 70 pixels (PIANO.png) and the same drawing at twice the
// resolution for HiDPI screens (PIANO@2x.png). The build target "pictures"
// runs it; commit the PNGs, the build only compiles them in.
//
// The keys lie where the keyboard's hit test (TPiano's KeyToNote) expects
// them: white keys divided at x = 14, 28, 42, 55, 69 and 83, the five black
// keys down to y = 45.

#include <QDir>
#include <QImage>
#include <QPainter>

#include "resources/scaled_pictures.h"

namespace {

constexpr int kWidth = 98;
constexpr int kHeight = 70;
constexpr int kBlackBottom = 45;
const int kDividers[] = {14, 28, 42, 55, 69, 83};
// Each black key centred on the divider it sits on.
const int kBlackCentres[] = {14, 28, 55, 69, 83};
constexpr int kBlackHalfWidth = 4;

// Everything in 1x pixel units, filled as whole device pixels at scale s.
QImage drawPiano(int s) {
  QImage image(kWidth * s, kHeight * s, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  const auto box = [&p, s](int x, int y, int w, int h, const QColor& c) { p.fillRect(x * s, y * s, w * s, h * s, c); };
  const QColor black(0, 0, 0), shadow(128, 128, 128), ivory(240, 240, 232), shine(96, 96, 96);

  // White keys: a faint shade at the bottom of each, then the dividers.
  box(0, kHeight - 3, kWidth, 2, ivory);
  for (int x : kDividers) box(x, 0, 1, kHeight, shadow);
  // Black keys, with a lighter stripe for the key's top face.
  for (int c : kBlackCentres) {
    box(c - kBlackHalfWidth, 0, 2 * kBlackHalfWidth + 1, kBlackBottom, black);
    box(c - kBlackHalfWidth + 2, 0, 1, kBlackBottom - 4, shine);
    box(c - kBlackHalfWidth + 1, kBlackBottom - 4, 2 * kBlackHalfWidth - 1, 2, shine);
  }
  // The frame.
  box(0, 0, kWidth, 1, black);
  box(0, kHeight - 1, kWidth, 1, black);
  box(0, 0, 1, kHeight, black);
  box(kWidth - 1, 0, 1, kHeight, black);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  return sonavine::generatorMain(argc, argv, "make_piano OUTPUT_DIRECTORY", [](const QDir& out) {
    return sonavine::writeAtBothScales(out, QStringLiteral("PIANO"), QSize(kWidth, kHeight), drawPiano);
  });
}
