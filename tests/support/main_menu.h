#pragma once
// The main window's command menu used as a user uses it: popped up under the
// MENU button, an item clicked with the mouse.

#include <QMenu>
#include <QTest>

#include "app/main_window.h"

namespace sonavine::testing {

inline void clickMenuItem(TMain& main, int id) {
  main.showMainMenu();
  QMenu& menu = main.mainMenu();
  for (QAction* action : menu.actions()) {
    if (action->data().toInt() != id) continue;
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
    return;
  }
  ADD_FAILURE() << "no menu item " << id;
}

}  // namespace sonavine::testing
