#pragma once
// The title bar every dialog and message box of the program has.

#include <QWidget>
#include <gtest/gtest.h>

namespace sonavine::testing {

// A close box alone: the title bar's room goes to the caption.
inline void expectCloseBoxOnly(const QWidget& window) {
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

}  // namespace sonavine::testing
