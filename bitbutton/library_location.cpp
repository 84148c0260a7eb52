#include "bitbutton/library_location.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace sonavine {

namespace {
// Any object inside this library will do as an address for dladdr.
const int kAnchor = 0;
}  // namespace

QString libraryDirectory() {
  Dl_info info{};
  if (dladdr(&kAnchor, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != '\0')
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
  // Linked statically into an executable: the pictures sit beside it instead.
  return QCoreApplication::applicationDirPath();
}

QString libraryPicturesDirectory() { return libraryDirectory() + QStringLiteral("/pictures"); }

}  // namespace sonavine
