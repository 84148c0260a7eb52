// At 200 % (this executable runs with QT_SCALE_FACTOR=2) the controls show the
// 2x pictures one device pixel per drawn pixel, at the 1x logical size; the
// dialog-editor interface still hands out the 1x ones.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include "bitbutton/bit_button.h"
#include "bitbutton/button_pictures.h"
#include "bitbutton/disabled_look.h"
#include "bitbutton/editor_interface.h"
#include "bitbutton/library_location.h"
#include "tests/bitbutton/expected_pictures.h"

namespace sonavine {
namespace {

using testing::rgb;

// Checks at a device pixel ratio of 2 that picture lookup, the buttons and the greyed look use the
// committed @2x files, while the editor interface keeps to the 1x palette picture. twin() reads an
// expected picture and shown() grabs what a widget draws; both pass through rgb(), so the two
// compare in one form. The expected values hold only at that ratio, which the first test asserts.
QImage twin(int number) {
  const QImage image = rgb(QImage(QStringLiteral(SONAVINE_SOURCE_DIR "/resources/pictures/%1@2x.png").arg(number)));
  EXPECT_FALSE(image.isNull()) << "picture " << number << "@2x missing";
  return image;
}

// What the widget shows, in device pixels.
QImage shown(QWidget& widget) {
  // QWidget::grab renders at the widget's device pixel ratio, so a button of 63x39 comes back as
  // 126x78 pixels.
  const QPixmap grabbed = widget.grab();
  EXPECT_EQ(grabbed.devicePixelRatio(), 2.0);
  return rgb(grabbed);
}

TEST(ScaledPictures, RunsAtTwiceTheScale) { ASSERT_EQ(qGuiApp->devicePixelRatio(), 2.0); }

TEST(ScaledPictures, LookupTakesTheTwinsOfTheSamePictures) {
  for (const testing::PictureChoice& c : testing::kPictureChoices) {
    SCOPED_TRACE(c.id);
    const ButtonPictures pictures = ButtonPictures::load(c.id, libraryPicturesDirectory(), 2.0);
    const std::pair<const QPixmap&, int> chosen[] = {
        {pictures.normal, c.normal}, {pictures.pressed, c.pressed}, {pictures.lit, c.lit}};
    for (const auto& [picture, number] : chosen) {
      EXPECT_EQ(picture.devicePixelRatio(), 2.0) << number;
      // A twin of 126x78 pixels divided by its ratio of 2 reports 63x39, the size of the 1x
      // picture, so a layout does not change with the scale.
      EXPECT_EQ(picture.deviceIndependentSize().toSize(), testing::committedPicture(number).size()) << number;
      EXPECT_EQ(rgb(picture), twin(number)) << number;
    }
    EXPECT_EQ(rgb(pictures.disabledPattern), twin(101));
  }
}

TEST(ScaledPictures, APlaceWithout2xPicturesGivesItsOwn1xOnesBeforeTheNextPlace) {
  // The test program carries a 1008 of its own, at 1x only: it beats the
  // library's generic 1000@2x, as at 1x.
  const ButtonPictures own = ButtonPictures::load(8, libraryPicturesDirectory(), 2.0);
  // Each state is looked up on its own: normal is the 1x 1008 while pressed falls through to the
  // generic 3000 at 2x, so one button can hold pictures of both scales.
  EXPECT_EQ(own.normal.devicePixelRatio(), 1.0);
  EXPECT_EQ(rgb(own.normal), rgb(QImage(QStringLiteral(":/pictures/1008.png"))));
  EXPECT_EQ(rgb(own.pressed), twin(3000));

  // A pictures folder of 1x pictures only.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (int number : {1001, 3001})
    ASSERT_TRUE(QFile::copy(QStringLiteral(SONAVINE_SOURCE_DIR "/resources/pictures/%1.png").arg(number),
                            QDir(folder.path()).filePath(QStringLiteral("%1.png").arg(number))));
  const ButtonPictures plain = ButtonPictures::load(1, folder.path(), 2.0);
  EXPECT_EQ(plain.normal.devicePixelRatio(), 1.0);
  EXPECT_EQ(rgb(plain.normal), testing::committedPicture(1001));
  BitButton button(1, {}, plain);
  EXPECT_EQ(button.size(), QSize(63, 39));
}

TEST(ScaledPictures, ButtonsKeepTheirSizeAndShowTheTwinOfEachState) {
  QWidget dialog;
  struct Case {
    int id;
    QSize size;
    int normal, pressed, lit;
  };
  // Normal, pressed and lit pictures are numbered 1000, 3000 and 5000 plus the id. Id 1 shows the
  // generic 5000 when lit.
  const Case cases[] = {
      {9, {63, 39}, 1009, 3009, 5009},  // the play key
      {13, {40, 39}, 1013, 3013, 5013},  // the dustbin
      {1, {63, 39}, 1001, 3001, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    BitButton button(c.id, {}, &dialog);
    EXPECT_EQ(button.size(), c.size);
    EXPECT_EQ(shown(button), twin(c.normal));
    button.setLit(true);
    EXPECT_EQ(shown(button), twin(c.lit));
    // Lit is still on here, so this also shows that pressed wins over lit.
    button.setHeld(true);
    EXPECT_EQ(shown(button), twin(c.pressed));
    // Both states are cleared before disabling, because the expected grey picture is made from the
    // normal one.
    button.setHeld(false);
    button.setLit(false);
    button.setEnabled(false);
    EXPECT_EQ(shown(button), rgb(greyedPicture(twin(c.normal), twin(101))));
  }
}

// A 1x picture (the program's own, or an editor's) beside the library's 2x
// pattern, and the other way round: the grain stays one 1x pixel.
TEST(ScaledPictures, TheDisabledPatternIsTakenAtThePicturesScale) {
  const QImage once = testing::committedPicture(1002);
  QImage twice = twin(1002);
  twice.setDevicePixelRatio(2.0);
  QImage pattern1x = testing::committedPicture(101);
  QImage pattern2x = twin(101);
  pattern2x.setDevicePixelRatio(2.0);
  // Each of these two lines keeps the picture and changes only the pattern, so equal results mean
  // that the pattern's own scale has no effect.
  EXPECT_EQ(greyedPicture(once, pattern2x), greyedPicture(once, pattern1x));
  EXPECT_EQ(greyedPicture(twice, pattern1x), greyedPicture(twice, pattern2x));
  EXPECT_EQ(greyedPicture(twice, pattern1x).devicePixelRatio(), 2.0);
}

TEST(ScaledPictures, ATrackLightShowsItsTwinBesideItsCaption) {
  QWidget composition;
  BitButton light(101, QStringLiteral(".00."), &composition);
  EXPECT_EQ(light.size(), QSize(41, 17));
  light.setLit(true);
  const QImage image = shown(light);
  EXPECT_EQ(image.size(), QSize(82, 34));
  // The light takes the left 34x34 device pixels, 17x17 logical, which leaves 48 of the 82 columns
  // for the caption.
  EXPECT_EQ(image.copy(0, 0, 34, 34), twin(5100));
}

TEST(ScaledPictures, ChangingTheControlIdReloadsAtTheScale) {
  QWidget form;
  BitButton button(&form);
  button.setControlId(2);
  EXPECT_EQ(shown(button), twin(1002));
}

TEST(ScaledPictures, TheEditorInterfaceStillHandsOutThe1xPalettePicture) {
  AvineClassList* list = LISTCLASSES("test", 0x0310, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  AvineClassInfo* info = list->info();
  ASSERT_NE(info, nullptr);
  const AvinePicture& palette = *info->types[0].paletteBitmap;
  ASSERT_EQ(QSize(palette.width, palette.height), QSize(20, 20));
  // This constructor wraps the pixel buffer without copying it, and palette refers into info, so
  // both frees have to wait until the comparison is done.
  const QImage handed(reinterpret_cast<const uchar*>(palette.pixels), palette.width, palette.height,
                      QImage::Format_ARGB32);
  EXPECT_EQ(rgb(handed), testing::committedPicture(100));
  avineFreeClassInfo(info);
  avineFreeClassList(list);
}

}  // namespace
}  // namespace sonavine
