// Draws the program's cursors and the play-cursor marker, each at 1x (NAME.png)
// and at 2x (NAME@2x.png) from the same drawing in 1x units:
//   PLACE  (32 x 32) the pointer while an item is carried to a track
//   BOUGE  (32 x 32) the pointer while an event moves along a track
//   CURS1  (15 x 10) the marker under the tracks, at rest
//   CURS2  (15 x 10) the marker while it is dragged
// The build target "pictures" runs it; commit the PNGs, the build compiles them in.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include "resources/scaled_pictures.h"

namespace {

using sonavine::ScaledDrawing;

// A transparent picture of w x h 1x pixels, painted in 1x units at the scale.
struct Canvas {
  QImage image;
  QPainter painter;
  Canvas(int w, int h, int scale) : image(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied) {
    image.fill(Qt::transparent);
    painter.begin(&image);
    painter.setWindow(0, 0, w, h);
  }
};

void outlined(QPainter& p, const QPolygon& shape) {
  p.setPen(QPen(Qt::white, 3));
  p.drawPolygon(shape);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::black);
  p.drawPolygon(shape);
}

// An arrow pointing down onto a small event block: where the click lands, the
// item goes. Hot spot at the arrow's tip (16, 31).
QImage place(int scale) {
  Canvas c(32, 32, scale);
  QPainter& p = c.painter;
  p.setRenderHint(QPainter::Antialiasing);
  outlined(p, QPolygon({{16, 31}, {8, 21}, {13, 21}, {13, 8}, {19, 8}, {19, 21}, {24, 21}}));
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(QColor(200, 0, 0));
  p.drawRect(9, 0, 14, 6);
  p.end();
  return c.image;
}

// Arrows left and right: the event slides along its track. Hot spot (16, 16).
QImage bouge(int scale) {
  Canvas c(32, 32, scale);
  QPainter& p = c.painter;
  p.setRenderHint(QPainter::Antialiasing);
  outlined(p, QPolygon({{1, 16}, {9, 8}, {9, 13}, {23, 13}, {23, 8}, {31, 16}, {23, 24}, {23, 19}, {9, 19}, {9, 24}}));
  p.end();
  return c.image;
}

// A triangle pointing up at the time line, outlined in black.
QImage marker(int scale, const QColor& colour) {
  Canvas c(15, 10, scale);
  QPainter& p = c.painter;
  // An aliased 1x outline covers whole 1x pixels; at 2x its 2-pixel pen is
  // centred on the pixel edge, so move it half a 1x pixel to cover the same ones.
  if (scale == 2) p.translate(0.5, 0.5);
  p.setPen(Qt::black);
  p.setBrush(colour);
  const QPoint triangle[] = {{7, 0}, {14, 9}, {0, 9}};
  p.drawPolygon(triangle, 3);
  p.end();
  return c.image;
}

struct Cursor {
  const char* name;
  QSize size;
  ScaledDrawing draw;
};

}  // namespace

int main(int argc, char** argv) {
  return sonavine::generatorMain(argc, argv, "make_cursors OUTPUT_DIRECTORY", [](const QDir& out) {
    const Cursor all[] = {
        {"PLACE", {32, 32}, place},
        {"BOUGE", {32, 32}, bouge},
        {"CURS1", {15, 10}, [](int scale) { return marker(scale, QColor(255, 0, 0)); }},
        {"CURS2", {15, 10}, [](int scale) { return marker(scale, QColor(0, 255, 0)); }},
    };
    bool written = true;
    for (const Cursor& cursor : all)
      written = sonavine::writeAtBothScales(out, QString::fromLatin1(cursor.name), cursor.size, cursor.draw) && written;
    return written;
  });
}
