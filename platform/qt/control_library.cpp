#include "platform/qt/control_library.h"

#include <dlfcn.h>

#include <QCoreApplication>

namespace sonavine {

ControlLibrary::~ControlLibrary() {
  if (handle_) dlclose(handle_);
}

bool ControlLibrary::load(const std::string& path) {
  // The path is always built by the program itself, never taken from input.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) return false;
  factory_ = reinterpret_cast<ButtonFactory>(dlsym(handle_, "avineCreateBitButton"));
  if (!factory_) {
    dlclose(handle_);
    handle_ = nullptr;
    return false;
  }
  return true;
}

std::string ControlLibrary::besideExecutable() {
  return (QCoreApplication::applicationDirPath() + QStringLiteral("/libavinedll.so")).toStdString();
}

}  // namespace sonavine
