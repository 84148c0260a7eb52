#include "platform/qt/dialog_frame.h"

#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QWidget>

namespace sonavine {

namespace {

// What the title bar keeps from the caption, in device pixels. Openbox as
// installed draws the window icon on the left and minimise, maximise and
// close boxes on the right whatever the window asks (Motif hints cannot take
// its buttons away), and centres the caption over the whole bar: the caption
// gets the width less twice the wider side, about 54 pixels with the
// borders.
constexpr qreal kTitleBarReserve = 112;

QFont titleFont() {
  QFont font(QStringLiteral("Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);  // 8 points at 96 dots per inch, rounded up
  font.setBold(true);
  return font;
}

}  // namespace

Qt::WindowFlags dialogWindowFlags(bool titleBar) {
  // CustomizeWindowHint turns the window manager's default buttons off;
  // only those named come back.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (titleBar)
    flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  else
    flags |= Qt::FramelessWindowHint;
  return flags;
}

int captionClientWidth(const QString& caption, qreal devicePixelRatio) {
  const qreal text = QFontMetricsF(titleFont()).horizontalAdvance(caption);
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  return static_cast<int>(std::ceil((text + kTitleBarReserve) / ratio));
}

void widenForCaption(QWidget& window) {
  const int wanted = captionClientWidth(window.windowTitle(), window.devicePixelRatioF());
  if (window.width() < wanted) window.setFixedWidth(wanted);
}

}  // namespace sonavine
