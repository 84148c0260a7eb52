// Draws the control library's pictures, each at 1x (resources/pictures/<number>.png)
// and at 2x (<number>@2x.png) from the same drawing in 1x units, and the program
// icon at every size the desktop asks for (resources/icon/sonavine-<size>.png).
// The build target "pictures" runs it; commit the PNGs, the build compiles them in.

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>

#include "bitbutton/picture_catalogue.h"
#include "resources/scaled_pictures.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kDarkRed(128, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kDarkGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kNavy(0, 0, 128);
const QColor kYellow(255, 255, 0);
const QColor kTeal(0, 128, 128);
const QColor kBrown(128, 128, 0);

enum class Look { Normal, Pressed, Lit };

// How far the symbol travels when the button is pushed in.
constexpr int kPush = 2;

QImage canvas(int width, int height, int scale) {
  QImage image(width * scale, height * scale, QImage::Format_RGB32);
  image.fill(kFace);
  return image;
}

QFont captionFont(int pixelSize, bool bold = true) {
  QFont font(QStringLiteral("DejaVu Sans Condensed"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// The largest caption font, up to maxPixels, in which every line fits the width.
QFont fittingFont(const QString& text, int width, int maxPixels) {
  for (int pixels = maxPixels; pixels > 7; --pixels) {
    const QFont font = captionFont(pixels);
    const QFontMetrics metrics(font);
    bool fits = true;
    for (const QString& part : text.split(QLatin1Char('\n')))
      fits = fits && metrics.horizontalAdvance(part) <= width;
    if (fits) return font;
  }
  return captionFont(8, false);
}

// The crisp parts are whole 1x pixels, filled as rectangles: at 2x an aliased
// pen would straddle device pixels and land half a pixel off.
void cells(QPainter& p, int x, int y, int width, int height, const QColor& colour) {
  p.fillRect(x, y, width, height, colour);
}

// A horizontal or vertical line, both ends included.
void line(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour) {
  cells(p, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1, colour);
}

// A one-pixel frame around columns x..x+width and rows y..y+height, the inside
// filled when a fill is given.
void box(QPainter& p, int x, int y, int width, int height, const QColor& frame,
         const QColor& fill = QColor()) {
  cells(p, x, y, width + 1, 1, frame);
  cells(p, x, y + height, width + 1, 1, frame);
  cells(p, x, y, 1, height + 1, frame);
  cells(p, x + width, y, 1, height + 1, frame);
  if (fill.isValid()) cells(p, x + 1, y + 1, width - 1, height - 1, fill);
}

// The 3-D frame of a push button: raised, or pushed in.
void buttonFrame(QPainter& p, int w, int h, bool pushed) {
  box(p, 0, 0, w - 1, h - 1, kBlack);
  if (pushed) {
    line(p, 1, 1, w - 2, 1, kShadow);
    line(p, 1, 1, 1, h - 2, kShadow);
    return;
  }
  for (int i = 1; i <= 2; ++i) {
    line(p, i, i, w - 1 - i, i, kWhite);
    line(p, i, i, i, h - 1 - i, kWhite);
    line(p, i, h - 1 - i, w - 1 - i, h - 1 - i, kShadow);
    line(p, w - 1 - i, i, w - 1 - i, h - 1 - i, kShadow);
  }
}

// Every other pixel, like a focus rectangle: where the word was.
void dottedOutline(QPainter& p, const QRect& r) {
  for (int x = r.left(); x <= r.right(); x += 2) {
    cells(p, x, r.top(), 1, 1, kBlack);
    cells(p, x, r.bottom(), 1, 1, kBlack);
  }
  for (int y = r.top(); y <= r.bottom(); y += 2) {
    cells(p, r.left(), y, 1, 1, kBlack);
    cells(p, r.right(), y, 1, 1, kBlack);
  }
}

// A caption: drawn plainly, or, pushed in, replaced by a dotted outline
// hugging where the text stood.
void caption(QPainter& p, const QRect& area, const QString& text, const QFont& font, Look look) {
  p.setFont(font);
  if (look == Look::Pressed) {
    const QRect used = p.fontMetrics().boundingRect(area, Qt::AlignCenter, text);
    const QRect inside = QRect(QPoint(0, 0), p.window().size()).adjusted(3, 3, -3, -3);
    dottedOutline(p, used.adjusted(-2 + kPush, -1 + kPush, 1 + kPush, kPush).intersected(inside));
    return;
  }
  p.setPen(kBlack);
  p.drawText(area, Qt::AlignCenter, text);
}

void antialiased(QPainter& p) { p.setRenderHint(QPainter::Antialiasing, true); }

// ---- symbols, drawn with their top-left at the given offset ----

void checkMark(QPainter& p, QPointF o) {
  antialiased(p);
  QPen pen(kDarkGreen, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF{o + QPointF(1, 8), o + QPointF(5.5, 13), o + QPointF(14, 1.5)});
}

void cross(QPainter& p, QPointF o) {
  antialiased(p);
  QPen pen(kRed, 3.2, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  p.drawLine(o + QPointF(2, 2), o + QPointF(12, 12));
  p.drawLine(o + QPointF(12, 2), o + QPointF(2, 12));
}

void questionMark(QPainter& p, QPointF o) {
  antialiased(p);
  p.setPen(QPen(kNavy, 1));
  p.setBrush(kBlue);
  p.drawEllipse(QRectF(o, QSizeF(15, 15)));
  p.setPen(kWhite);
  p.setFont(captionFont(13));
  p.drawText(QRectF(o + QPointF(0, 0.5), QSizeF(15, 15)), Qt::AlignCenter, QStringLiteral("?"));
}

void prohibition(QPainter& p, QPointF o) {
  antialiased(p);
  p.setPen(QPen(kRed, 2.6));
  p.setBrush(kWhite);
  p.drawEllipse(QRectF(o + QPointF(1.3, 1.3), QSizeF(13, 13)));
  p.drawLine(o + QPointF(3.5, 3.5), o + QPointF(12.5, 12.5));
}

// A miniature track: a white lane with a few loop events on it.
void miniTrack(QPainter& p, QPoint o, bool arrowDown) {
  box(p, o.x(), o.y(), 34, 8, kBlack, kWhite);
  const QColor colours[] = {kRed, kBlue, kDarkGreen, kYellow};
  const int starts[] = {2, 10, 17, 26};
  const int lengths[] = {6, 5, 7, 5};
  for (int i = 0; i < 4; ++i) box(p, o.x() + starts[i], o.y() + 2, lengths[i], 4, kBlack, colours[i]);
  // An arrow beside it: into the composition for load, out of it for save.
  antialiased(p);
  p.setPen(Qt::NoPen);
  p.setBrush(kNavy);
  const QPointF a = o + QPointF(40, 0);
  if (arrowDown)
    p.drawPolygon(QPolygonF{a + QPointF(1, 0), a + QPointF(6, 0), a + QPointF(6, 4),
                            a + QPointF(9, 4), a + QPointF(3.5, 9), a + QPointF(-2, 4),
                            a + QPointF(1, 4)});
  else
    p.drawPolygon(QPolygonF{a + QPointF(1, 9), a + QPointF(6, 9), a + QPointF(6, 5),
                            a + QPointF(9, 5), a + QPointF(3.5, 0), a + QPointF(-2, 5),
                            a + QPointF(1, 5)});
}

// A round light with a highlight, the colour says the state.
void roundLight(QPainter& p, QPointF centre, double radius, const QColor& colour, bool shine) {
  antialiased(p);
  p.setPen(QPen(kBlack, 1));
  p.setBrush(colour);
  p.drawEllipse(centre, radius, radius);
  if (shine) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(centre + QPointF(-radius / 2.6, -radius / 2.6), radius / 3.2, radius / 3.2);
  }
}

// A key standing upright in its lock, or turned a quarter to the right.
void key(QPainter& p, QPointF lock, bool turned) {
  antialiased(p);
  p.save();
  p.translate(lock);
  // The lock plate.
  p.setPen(QPen(kBlack, 1));
  p.setBrush(kShadow);
  p.drawEllipse(QPointF(0, 0), 4.5, 4.5);
  if (turned) p.rotate(90);
  // Bow, shaft and bit, in brass.
  const QColor brass(224, 192, 64);
  p.setPen(QPen(kBlack, 1));
  p.setBrush(brass);
  QPainterPath shape;
  shape.addEllipse(QPointF(0, -16), 6, 6);
  shape.addRect(QRectF(-1.5, -11, 3, 11));
  p.drawPath(shape.simplified());
  p.setBrush(kFace);
  p.drawEllipse(QPointF(0, -16), 2.2, 2.2);
  p.restore();
  p.setPen(Qt::NoPen);
  p.setBrush(kBlack);
  p.drawEllipse(lock, 1.6, 1.6);
}

void diamond(QPainter& p, QPointF centre, double halfWidth, double halfHeight) {
  antialiased(p);
  p.setPen(QPen(kNavy, 1.5));
  p.setBrush(QColor(255, 255, 192));
  p.drawPolygon(QPolygonF{centre + QPointF(0, -halfHeight), centre + QPointF(halfWidth, 0),
                          centre + QPointF(0, halfHeight), centre + QPointF(-halfWidth, 0)});
}

void arrow(QPainter& p, QPointF tip, bool pointsRight, const QColor& colour) {
  antialiased(p);
  p.setPen(QPen(kBlack, 0.8));
  p.setBrush(colour);
  const double d = pointsRight ? -1 : 1;
  p.drawPolygon(QPolygonF{tip, tip + QPointF(5 * d, -5), tip + QPointF(5 * d, -2),
                          tip + QPointF(9 * d, -2), tip + QPointF(9 * d, 2),
                          tip + QPointF(5 * d, 2), tip + QPointF(5 * d, 5)});
}

// The dustbin: a ribbed metal bin; the lid on it, open, or showing a full load.
void dustbin(QPainter& p, QPointF o, Look look) {
  antialiased(p);
  const QColor metal(160, 168, 176);
  const QColor dark(96, 104, 112);
  if (look == Look::Lit) {
    // Coloured rubbish heaped above the rim.
    const QColor colours[] = {kRed, kBlue, kYellow, kGreen, kTeal, QColor(255, 0, 255)};
    const QPointF spots[] = {{3, 2}, {8, 0}, {12, 3}, {5, -3}, {10, -4}, {1, -1}};
    for (int i = 0; i < 6; ++i) {
      p.setPen(QPen(kBlack, 0.7));
      p.setBrush(colours[i]);
      p.drawEllipse(QRectF(o + spots[i] + QPointF(0, 1), QSizeF(4.5, 4.5)));
    }
  }
  // Body.
  p.setPen(QPen(kBlack, 1));
  p.setBrush(metal);
  p.drawPolygon(QPolygonF{o + QPointF(1, 6), o + QPointF(17, 6), o + QPointF(15, 22),
                          o + QPointF(3, 22)});
  p.setPen(QPen(dark, 1));
  for (double x : {5.5, 9.0, 12.5}) p.drawLine(o + QPointF(x, 8.5), o + QPointF(x - (x - 9) * 0.15, 20));
  // Lid.
  p.setPen(QPen(kBlack, 1));
  p.setBrush(metal);
  if (look == Look::Pressed) {
    p.save();
    p.translate(o + QPointF(0.5, 5));
    p.rotate(-60);
    p.drawRect(QRectF(0, -2, 18, 2.5));
    p.drawRect(QRectF(7, -4, 4, 2));
    p.restore();
  } else {
    p.drawRect(QRectF(o + QPointF(0, 3), QSizeF(18, 2.5)));
    p.drawRect(QRectF(o + QPointF(7, 1), QSizeF(4, 2)));
  }
}

// ---- whole pictures ----

// A picture of w x h 1x pixels, painted in 1x units at the given scale.
struct Canvas {
  QImage image;
  QPainter painter;
  Canvas(int w, int h, int scale) : image(canvas(w, h, scale)), painter(&image) {
    painter.setWindow(0, 0, w, h);
  }
};

QPoint shift(Look look) { return look == Look::Pressed ? QPoint(kPush, kPush) : QPoint(0, 0); }

// Frame of a 63 x 39 button in the given look; lit ones wear a red frame.
void standardFrame(QPainter& p, Look look) {
  buttonFrame(p, 63, 39, look == Look::Pressed);
  if (look == Look::Lit) {
    box(p, 3, 3, 56, 32, kRed);
    box(p, 4, 4, 54, 30, kRed);
  }
}

using Drawing = std::function<void(QPainter&, Look)>;
using sonavine::ScaledDrawing;
using sonavine::writeAtBothScales;
using sonavine::writePicture;

// Symbol on the left, one word on the right.
Drawing symbolAndWord(std::function<void(QPainter&, QPointF)> symbol, QString word) {
  return [symbol, word](QPainter& p, Look look) {
    standardFrame(p, look);
    symbol(p, QPointF(7, 12) + shift(look));
    caption(p, QRect(23, 4, 36, 31), word, fittingFont(word, 34, 12), look);
  };
}

// Words on two lines, optionally over a miniature track.
Drawing words(QString first, QString second, int trackArrow /* 0 none, 1 down, 2 up */) {
  return [=](QPainter& p, Look look) {
    standardFrame(p, look);
    const QString text = first + QLatin1Char('\n') + second;
    const QFont font = fittingFont(text, 53, trackArrow == 0 ? 11 : 10);
    if (trackArrow == 0) {
      caption(p, QRect(4, 5, 55, 29), text, font, look);
      return;
    }
    caption(p, QRect(4, 3, 55, 21), text, font, look);
    miniTrack(p, QPoint(8, 25) + shift(look), trackArrow == 1);
  };
}

void playKey(QPainter& p, Look look) {
  standardFrame(p, look == Look::Pressed ? Look::Pressed : Look::Normal);
  const QPointF s = shift(look);
  const QColor light = look == Look::Normal ? kDarkGreen : look == Look::Pressed ? kDarkRed : kGreen;
  // A bezel around the light.
  antialiased(p);
  p.setPen(QPen(kShadow, 1));
  p.setBrush(kWhite);
  p.drawEllipse(QPointF(19, 19) + s, 9, 9);
  roundLight(p, QPointF(19, 19) + s, 7, light, look == Look::Lit);
  key(p, QPointF(38, 27) + s, look != Look::Normal);
}

void menuDiamond(QPainter& p, Look look) {
  standardFrame(p, look);
  const QPointF s = shift(look);
  diamond(p, QPointF(31, 19) + s, 26, 15);
  caption(p, QRect(14, 12, 34, 15), QStringLiteral("MENU"), captionFont(10), look);
}

void loopsCreation(QPainter& p, Look look) {
  standardFrame(p, look);
  const QPointF s = shift(look);
  arrow(p, QPointF(12, 19) + s, true, kYellow);
  arrow(p, QPointF(50, 19) + s, false, kYellow);
  caption(p, QRect(12, 5, 39, 29), QStringLiteral("Creation\nof\nLOOPS"),
          fittingFont(QStringLiteral("Creation"), 37, 10), look);
}

void dustbinPicture(QPainter& p, Look look) {
  buttonFrame(p, 40, 39, look == Look::Pressed);
  const QPointF s = shift(look);
  caption(p, QRect(3, 3, 34, 10), QStringLiteral("Dustbin"), fittingFont(QStringLiteral("Dustbin"), 32, 10), look);
  dustbin(p, QPointF(17, 13) + s, look);
  if (look == Look::Normal) arrow(p, QPointF(16, 26), true, kRed);
  if (look == Look::Pressed) {
    // Something on its way in.
    antialiased(p);
    p.setPen(QPen(kBlack, 0.7));
    p.setBrush(kRed);
    p.drawRect(QRectF(QPointF(24, 12) + s, QSizeF(4, 4)));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(QPointF(19, 7) + s, QSizeF(4, 4)));
  }
}

void blank(QPainter& p, Look look) { standardFrame(p, look); }

// The 17 x 17 red light: a rimmed lamp, raised or pushed in, dark or glowing.
void redLight(QPainter& p, Look look) {
  antialiased(p);
  const QPointF c(8.5, 8.5);
  const bool sunken = look == Look::Pressed;
  QLinearGradient rim(QPointF(2, 2), QPointF(15, 15));
  rim.setColorAt(0, sunken ? kShadow : kWhite);
  rim.setColorAt(1, sunken ? kWhite : kShadow);
  p.setPen(Qt::NoPen);
  p.setBrush(rim);
  p.drawEllipse(c, 8, 8);
  const QColor lamp = look == Look::Lit ? kRed : sunken ? QColor(96, 0, 0) : kDarkRed;
  roundLight(p, c + (sunken ? QPointF(0.7, 0.7) : QPointF(0, 0)), sunken ? 5 : 5.5, lamp,
             look == Look::Lit);
  if (sunken) {
    p.setPen(QPen(QColor(64, 64, 64), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 6.6, 6.6);
  }
  if (look == Look::Lit) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 96, 96, 90));
    p.drawEllipse(c, 7.5, 7.5);
    roundLight(p, c, 5.5, kRed, true);
  }
}

void palettePicture(QPainter& p) {
  box(p, 0, 0, 19, 19, kBlack, kWhite);
  p.setFont(captionFont(10));
  p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("BT."));
}

// One 1x pixel per square, so the greyed look keeps its grain at any scale.
void checkerboard(QPainter& p) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) cells(p, x, y, 1, 1, (x + y) % 2 ? kWhite : kBlack);
}

// The program icon: a loop's curve swept over a dark screen, notes riding it.
// Drawn in units of the 64-pixel icon, at any size.
QImage icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setWindow(0, 0, 64, 64);
  antialiased(p);
  QLinearGradient sky(QPointF(0, 0), QPointF(0, 64));
  sky.setColorAt(0, QColor(24, 32, 96));
  sky.setColorAt(1, QColor(8, 12, 48));
  p.setPen(QPen(QColor(200, 200, 220), 2));
  p.setBrush(sky);
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  QPainterPath curve;
  for (int x = 0; x <= 48; ++x) {
    const double y = 34 - 14 * std::sin(x / 48.0 * 2 * M_PI) * std::cos(x / 48.0 * M_PI / 2);
    x == 0 ? curve.moveTo(8 + x, y) : curve.lineTo(8 + x, y);
  }
  p.setPen(QPen(kYellow, 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(curve);
  const QColor notes[] = {kRed, kGreen, QColor(0, 192, 255), QColor(255, 128, 255)};
  const int xs[] = {14, 26, 38, 50};
  for (int i = 0; i < 4; ++i) {
    const double y = 34 - 14 * std::sin((xs[i] - 8) / 48.0 * 2 * M_PI) * std::cos((xs[i] - 8) / 48.0 * M_PI / 2);
    p.setPen(QPen(kBlack, 1));
    p.setBrush(notes[i]);
    p.drawEllipse(QPointF(xs[i], y), 4.5, 3.6);
    p.setPen(QPen(kWhite, 1.6));
    p.drawLine(QPointF(xs[i] + 4, y), QPointF(xs[i] + 4, y - 11));
  }
  return image;
}

std::map<int, ScaledDrawing> drawings() {
  std::map<int, ScaledDrawing> all;
  auto button = [&all](int base, Drawing drawing, bool withLit, int width = 63, int height = 39) {
    const Look looks[] = {Look::Normal, Look::Pressed, Look::Lit};
    for (int i = 0; i < (withLit ? 3 : 2); ++i)
      all[base + 2000 * i] = [=](int scale) {
        Canvas c(width, height, scale);
        drawing(c.painter, looks[i]);
        return c.image;
      };
  };
  button(1000, blank, true);
  button(1001, symbolAndWord(checkMark, QStringLiteral("OK")), false);
  button(1002, symbolAndWord(cross, QStringLiteral("Cancel")), false);
  button(1003, symbolAndWord(questionMark, QStringLiteral("Help")), false);
  button(1004, words(QStringLiteral("Load a"), QStringLiteral("Composition"), 1), false);
  button(1005, words(QStringLiteral("Save a"), QStringLiteral("Composition"), 2), false);
  button(1006, symbolAndWord(checkMark, QStringLiteral("Yes")), false);
  button(1007, symbolAndWord(prohibition, QStringLiteral("No")), false);
  button(1009, playKey, true);
  button(1010, menuDiamond, false);
  button(1011, loopsCreation, false);
  button(1012, words(QStringLiteral("New"), QStringLiteral("Composition"), 0), false);
  button(1013, dustbinPicture, true, 40, 39);
  button(1100, redLight, true, 17, 17);
  all[100] = [](int scale) {
    Canvas c(20, 20, scale);
    palettePicture(c.painter);
    return c.image;
  };
  all[101] = [](int scale) {
    Canvas c(8, 8, scale);
    checkerboard(c.painter);
    return c.image;
  };
  return all;
}

// The sizes a desktop's icon theme takes (hicolor).
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// Writes pictures/ and icon/ into the resources folder.
bool drawAll(const QDir& resources) {
  resources.mkpath(QStringLiteral("pictures"));
  resources.mkpath(QStringLiteral("icon"));
  const QDir pictures(resources.filePath(QStringLiteral("pictures")));
  const auto all = drawings();
  bool written = true;
  for (const auto& entry : sonavine::kPictureCatalogue) {
    const auto drawing = all.find(entry.number);
    if (drawing == all.end()) {
      std::fprintf(stderr, "no drawing for picture %d\n", entry.number);
      written = false;
      continue;
    }
    written = writeAtBothScales(pictures, QString::number(entry.number), QSize(entry.width, entry.height),
                                drawing->second) &&
              written;
  }
  for (int size : kIconSizes)
    written = writePicture(resources.filePath(QStringLiteral("icon/sonavine-%1.png").arg(size)), icon(size),
                           QSize(size, size)) &&
              written;
  return written;
}

}  // namespace

int main(int argc, char** argv) { return sonavine::generatorMain(argc, argv, "make_pictures RESOURCES_DIRECTORY", drawAll); }
