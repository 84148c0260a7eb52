#pragma once
// The program icon, "ICON_1", at every size it is drawn in
// (resources/icon/sonavine-<size>.png, compiled into the program): the window
// manager and the task bar each take the size they show.

#include <QIcon>
#include <vector>

namespace sonavine {

// 16, 32, 48, 64, 128 and 256 pixels.
const std::vector<int>& programIconSizes();

QIcon programIcon();

}  // namespace sonavine
