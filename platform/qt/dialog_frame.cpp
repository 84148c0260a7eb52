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
// its buttons away) and centres the caption over the whole bar, so the
// caption gets the width less twice the wider side (about 53 pixels with
// the border) and the label's padding; Pango sets the title a few percent
// wider than Qt measures it, with a shadow.
constexpr qreal kTitleBarReserve = 120;
constexpr qreal kTitleTextScale = 1.06;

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
  const qreal text = kTitleTextScale * QFontMetricsF(titleFont()).horizontalAdvance(caption);
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  return static_cast<int>(std::ceil((text + kTitleBarReserve) / ratio));
}

QString shownCaption(const QString& caption) { return caption.isEmpty() ? QStringLiteral(" ") : caption; }

void widenForCaption(QWidget& window) {
  const int wanted = captionClientWidth(window.windowTitle(), window.devicePixelRatioF());
  if (window.width() < wanted) window.setFixedWidth(wanted);
}

}  // namespace sonavine
