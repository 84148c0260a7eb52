// The committed pictures are exactly the catalogue: every number, at its size
// and its 2x twin at twice that size.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <set>

#include "bitbutton/picture_catalogue.h"

namespace sonavine {
namespace {

const QString kPictures = QStringLiteral(SONAVINE_SOURCE_DIR "/resources/pictures");

TEST(PictureFiles, EveryCataloguedPictureIsCommittedAtItsSize) {
  for (const CataloguedPicture& entry : kPictureCatalogue) {
    SCOPED_TRACE(entry.number);
    const QImage image(kPictures + QStringLiteral("/%1.png").arg(entry.number));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(entry.width, entry.height));
    const QImage twin(kPictures + QStringLiteral("/%1@2x.png").arg(entry.number));
    ASSERT_FALSE(twin.isNull());
    EXPECT_EQ(twin.size(), QSize(entry.width, entry.height) * 2);
  }
}

TEST(PictureFiles, NoPictureOutsideTheCatalogue) {
  std::set<QString> expected;
  for (const CataloguedPicture& entry : kPictureCatalogue) {
    expected.insert(QStringLiteral("%1.png").arg(entry.number));
    expected.insert(QStringLiteral("%1@2x.png").arg(entry.number));
  }
  // Only numbered pictures are the library's; named ones belong to the program.
  const QStringList numbered =
      QDir(kPictures).entryList({QStringLiteral("[0-9]*.png")}, QDir::Files);
  for (const QString& name : numbered) EXPECT_TRUE(expected.count(name)) << name.toStdString();
  EXPECT_EQ(static_cast<std::size_t>(numbered.size()), expected.size());
}

}  // namespace
}  // namespace sonavine
