/*
 * Checks that toPixels scales a rectangle in dialog units by the size of the chosen font.
 */
#include "platform/qt/dialog_builder.h"

#include <gtest/gtest.h>

namespace sonavine {
namespace {

TEST(DialogUnits, ScaleByTheFontsBaseUnits) {
  EXPECT_EQ(toPixels(DialogFont::System, 96, 16, 112, 181), QRect(192, 32, 224, 362));
  EXPECT_EQ(toPixels(DialogFont::SansSerif8, 10, 8, 40, 16), QRect(15, 13, 60, 26));
}

}  // namespace
}  // namespace sonavine
