// The program's own pictures on screen, at the scale this executable runs at
// (1x, and 2x in program_pictures_2x_test): the cursors, the play-cursor
// marker, the track lights and the dustbin, the piano and the icon are the
// committed pictures of that scale, one device pixel per drawn pixel, at the
// 1x logical size. The suite is named for the scale (by the build), so the
// two executables' cases keep apart.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "app/program_cursors.h"
#include "app/program_icon.h"
#include "loop_editing/piano_keyboard.h"
#include "tests/app/arrangement.h"

namespace sonavine {
namespace {

using testing::Arrangement;

int scale() { return qGuiApp->devicePixelRatio() > 1.0 ? 2 : 1; }

QImage argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// resources/FOLDER/NAME.png, or its @2x twin at 2x.
QImage committed(const char* folder, const QString& name) {
  const QString suffix = scale() == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
  const QImage image(QStringLiteral(SONAVINE_SOURCE_DIR "/resources/%1/").arg(QLatin1String(folder)) + name + suffix);
  EXPECT_FALSE(image.isNull()) << folder << "/" << name.toStdString();
  return argb(image);
}

// What a widget shows, in device pixels.
QImage shown(QWidget* widget) {
  const QPixmap grabbed = widget->grab();
  EXPECT_EQ(grabbed.devicePixelRatio(), scale());
  return argb(grabbed.toImage());
}

// A picture with transparent parts, as it shows over the colour behind it.
QImage over(const QImage& picture, QRgb background) {
  QImage result(picture.size(), QImage::Format_ARGB32);
  result.setDevicePixelRatio(picture.devicePixelRatio());
  result.fill(background);
  QPainter p(&result);
  p.drawImage(0, 0, picture);
  return result;
}

TEST(SONAVINE_SCALED_SUITE, TheDragCursorsAreTheirPicturesWithHotSpotsIn1xPixels) {
  struct Case {
    const char* name;
    QCursor cursor;
    QPoint hotSpot;
  };
  const Case cases[] = {{"PLACE", loadPlaceCursor(), {16, 31}}, {"BOUGE", loadMoveCursor(), {16, 16}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPixmap picture = c.cursor.pixmap();
    EXPECT_EQ(picture.devicePixelRatio(), scale());
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(32, 32));
    EXPECT_EQ(argb(picture.toImage()), committed("cursors", QString::fromLatin1(c.name)));
    EXPECT_EQ(c.cursor.hotSpot(), c.hotSpot);
  }
}

TEST(SONAVINE_SCALED_SUITE, TheMarkerShowsCurs1AtRestAndCurs2WhileHeld) {
  Arrangement a;
  QWidget* marker = a.compo().control(kIdMarker);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->size(), QSize(15, 10));
  const QImage resting = shown(marker);
  const QRgb behind = resting.pixel(0, 0);  // a corner the triangle leaves bare
  EXPECT_EQ(resting, over(committed("cursors", QStringLiteral("CURS1")), behind));
  a.mouse.press(marker, {7, 5});
  EXPECT_EQ(shown(marker), over(committed("cursors", QStringLiteral("CURS2")), behind));
  a.mouse.release(marker, {7, 5});
}

TEST(SONAVINE_SCALED_SUITE, TrackLightsAndTheDustbinShowTheLibrarysPicturesOfTheScale) {
  Arrangement a;
  QWidget* light = a.compo().control(kIdFirstLight);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->size(), QSize(41, 17));
  EXPECT_EQ(shown(light).copy(0, 0, 17 * scale(), 17 * scale()), committed("pictures", QStringLiteral("1100")));
  QWidget* dustbin = a.toolbar().control(13);
  ASSERT_NE(dustbin, nullptr);
  EXPECT_EQ(dustbin->size(), QSize(40, 39));
  EXPECT_EQ(shown(dustbin), committed("pictures", QStringLiteral("1013")));
}

TEST(SONAVINE_SCALED_SUITE, ThePianoShowsItsPictureOfTheScale) {
  Arrangement a;
  TPiano piano(a.model, a.output, nullptr);
  piano.resize(98, 70);
  EXPECT_EQ(shown(&piano), committed("piano", QStringLiteral("PIANO")));
}

TEST(SONAVINE_SCALED_SUITE, TheIconCarriesEverySizeDrawn) {
  const QIcon icon = programIcon();
  const QList<QSize> sizes = icon.availableSizes();
  for (int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(sizes.count(QSize(size, size)), 1);
    const QImage file(QStringLiteral(SONAVINE_SOURCE_DIR "/resources/icon/sonavine-%1.png").arg(size));
    EXPECT_EQ(argb(icon.pixmap(QSize(size, size), 1.0).toImage()), argb(file));
  }
  EXPECT_EQ(sizes.size(), QDir(QStringLiteral(SONAVINE_SOURCE_DIR "/resources/icon")).entryList({QStringLiteral("*.png")}).size());
}

}  // namespace
}  // namespace sonavine
