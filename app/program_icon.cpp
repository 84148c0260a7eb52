#include "app/program_icon.h"

#include <QString>

namespace sonavine {

const std::vector<int>& programIconSizes() {
  static const std::vector<int> sizes = {16, 32, 48, 64, 128, 256};
  return sizes;
}

QIcon programIcon() {
  QIcon icon;
  for (int size : programIconSizes())
    icon.addFile(QStringLiteral(":/icon/sonavine-%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace sonavine
