// Which pictures a control id gets, the size it takes and how it paints.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "bitbutton/bit_button.h"
#include "bitbutton/button_pictures.h"
#include "bitbutton/disabled_look.h"
#include "bitbutton/library_location.h"
#include "tests/bitbutton/expected_pictures.h"

namespace sonavine {
namespace {

using testing::rgb;

// A missing file is reported here with its number, and the null image then goes to the caller,
// whose comparison runs on. ASSERT cannot be used in a function that returns a value.
QImage libraryPicture(int number) {
  const QImage image = testing::committedPicture(number);
  EXPECT_FALSE(image.isNull()) << "picture " << number << " missing";
  return image;
}

// What the widget paints, as an image of its own size.
QImage painted(BitButton& button) { return rgb(button.grab()); }

// The expected numbers come from a shared table, and each picture is compared by its pixels with
// the committed file, so a wrong fallback shows even when the sizes agree.
TEST(ButtonPictures, ChosenByControlIdWithGenericFallbacks) {
  for (const testing::PictureChoice& c : testing::kPictureChoices) {
    SCOPED_TRACE(c.id);
    const ButtonPictures pictures = ButtonPictures::load(c.id, libraryPicturesDirectory());
    EXPECT_EQ(rgb(pictures.normal), libraryPicture(c.normal));
    EXPECT_EQ(rgb(pictures.pressed), libraryPicture(c.pressed));
    EXPECT_EQ(rgb(pictures.lit), libraryPicture(c.lit));
  }
}

TEST(ButtonPictures, ApplicationPicturesComeBeforeTheGenericOnes) {
  // The test program carries its own 1008 (application_pictures.qrc) but no 3008.
  const ButtonPictures pictures = ButtonPictures::load(8, libraryPicturesDirectory());
  EXPECT_EQ(rgb(pictures.normal), rgb(QImage(QStringLiteral(":/pictures/1008.png"))));
  // Each picture is looked up separately: control 8 takes its normal one from the program and
  // still falls back to the generic 3000 for the pressed one.
  EXPECT_EQ(rgb(pictures.pressed), libraryPicture(3000));
}

TEST(ButtonPictures, PicturesFoundNowhereStayEmpty) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  // An empty folder lacks the generic pictures too, so every fallback fails; load() then returns
  // null pixmaps.
  const ButtonPictures pictures = ButtonPictures::load(150, empty.path());
  EXPECT_TRUE(pictures.normal.isNull());
  EXPECT_TRUE(pictures.pressed.isNull());
  EXPECT_TRUE(pictures.lit.isNull());
  // The control still lives, paints and clicks; it only has nothing to show.
  BitButton light(150, QStringLiteral("ab"), pictures);
  // No picture gives 0 x 0, and the two caption characters add 6 pixels each: 12 wide, 0 high.
  EXPECT_EQ(light.size(), QSize(12, 0));
  light.setLit(true);
  light.setEnabled(false);
  // Nothing is compared: lit and disabled together, the call only has to return.
  light.grab();
}

struct Sizing {
  int id;
  const char* caption;
  QSize size;
};

TEST(BitButtonSize, TakesThePressedPictureSizeAndLightsGrowWithTheirCaption) {
  // A light is 17 pixels wide plus 6 for each caption character, so ".00." gives 17 + 4 * 6 = 41.
  // Button 2 keeps its 63 although it has a caption.
  const std::vector<Sizing> cases = {
      {1, "", {63, 39}},
      {8, "", {63, 39}},
      {13, "", {40, 39}},
      {2, "ignored on buttons", {63, 39}},
      {150, "", {17, 17}},
      {101, ".00.", {41, 17}},
      {116, ".15.", {41, 17}},
  };
  for (const Sizing& c : cases) {
    SCOPED_TRACE(c.id);
    BitButton button(c.id, QString::fromUtf8(c.caption));
    EXPECT_EQ(button.size(), c.size);
    EXPECT_EQ(button.sizeHint(), c.size);
  }
  // The caption is read up to 98 characters.
  BitButton longLight(120, QString(200, QLatin1Char('x')));
  // 17 + 588 = 605 pixels; all 200 characters would give 1217.
  EXPECT_EQ(longLight.width(), 17 + 6 * 98);
}

TEST(BitButtonPaint, PaintsThePictureOfItsState) {
  // grab() renders a widget that was never shown, so these tests need no window on screen.
  BitButton button(9, {});
  EXPECT_EQ(painted(button), libraryPicture(1009));
  button.setLit(true);
  EXPECT_EQ(painted(button), libraryPicture(5009));
  // Lit stays set, so this also checks that held wins when painting.
  button.setHeld(true);
  EXPECT_EQ(painted(button), libraryPicture(3009));
}

TEST(BitButtonPaint, DisabledLookIsGreyedAndFollowsEnabling) {
  BitButton button(2, {});
  const QImage plain = libraryPicture(1002);
  const QImage greyed = rgb(greyedPicture(plain, libraryPicture(101)));
  // If greying changed nothing, the comparisons below could not tell the two looks apart.
  ASSERT_NE(greyed, plain);
  button.setEnabled(false);
  EXPECT_EQ(painted(button), greyed);
  button.setEnabled(true);
  EXPECT_EQ(painted(button), plain);

  // A disabled parent blocks the control but leaves its look alone.
  QWidget parent;
  // Declared after its parent, the child is destroyed first and leaves the parent's list; the
  // other way round the parent would delete an object on the stack.
  BitButton child(2, {}, &parent);
  parent.setEnabled(false);
  EXPECT_EQ(painted(child), plain);
  // isEnabled() is already false, so Qt sends no EnabledChange event; the new look must not depend
  // on one.
  child.setEnabled(false);  // explicitly disabled while the parent already is
  EXPECT_EQ(painted(child), greyed);
}

TEST(DisabledLook, GreyAndPatternOrPicture) {
  // Source colours on a 2 x 1 picture over a black/white pattern.
  QImage pattern(2, 1, QImage::Format_RGB32);
  pattern.setPixel(0, 0, 0xFF000000);
  pattern.setPixel(1, 0, 0xFFFFFFFF);
  struct Pixel {
    QRgb source, underBlack, underWhite;
  };
  // The expected values follow C0C0C0 AND (pattern OR source). For 30A0F0, black leaves the
  // source, and the mask turns 30 into 00, A0 into 80 and F0 into C0. White sets all bits, so
  // C0C0C0 remains whatever the source.
  const std::vector<Pixel> cases = {
      {0xFFFFFFFF, 0xFFC0C0C0, 0xFFC0C0C0},
      {0xFF000000, 0xFF000000, 0xFFC0C0C0},
      {0xFFFF0000, 0xFFC00000, 0xFFC0C0C0},
      {0xFF30A0F0, 0xFF0080C0, 0xFFC0C0C0},
  };
  for (const Pixel& c : cases) {
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(c.source);
    const QImage result = greyedPicture(picture, pattern);
    ASSERT_EQ(result.size(), picture.size());
    EXPECT_EQ(result.pixel(0, 0), c.underBlack) << std::hex << c.source;
    EXPECT_EQ(result.pixel(1, 0), c.underWhite);
    // The pattern is 2 x 1, so (2, 1) falls on its pixel (0, 0), the black one: it repeats both
    // across and down.
    EXPECT_EQ(result.pixel(2, 1), c.underBlack) << "the pattern tiles";
  }
}

TEST(BitButtonPaint, LightDrawsItsCaptionBesideThePicture) {
  BitButton light(101, QStringLiteral(".00."));
  light.setLit(true);
  const QImage image = painted(light);
  const QImage lamp = libraryPicture(5100);
  // The caption must leave the lamp's own 17 x 17 pixels untouched.
  EXPECT_EQ(image.copy(0, 0, 17, 17), lamp);
  bool inked = false;
  for (int y = 0; y < 17; ++y)
    for (int x = 18; x < image.width(); ++x) inked = inked || qGray(image.pixel(x, y)) < 64;
  // One dark pixel is enough, so the check does not depend on the font's exact shapes.
  EXPECT_TRUE(inked) << "the caption is drawn from x = 18";

  BitButton silent(102, {});
  // Images of different sizes are never equal, so this also shows that no room is kept for a
  // missing caption.
  EXPECT_EQ(painted(silent), libraryPicture(1100));
}

}  // namespace
}  // namespace sonavine
