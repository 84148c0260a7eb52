#pragma once
// The program icon, "ICON_1", at every size it is drawn in
// (resources/icon/sonavine-<size>.png, compiled into the program as
// ":/icon/"): the window manager and the task bar each take the size they show.

#include <QIcon>

namespace sonavine {

QIcon programIcon();

}  // namespace sonavine
