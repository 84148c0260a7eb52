#pragma once
// The control library libavinedll.so, loaded by file name at start-up. The
// program creates every BitButton through the factory resolved here and then
// talks to it only through Qt properties ("lit", "held") and its clicked()
// signal. One instance, owned by the program entry; it unloads the library
// when destroyed, so every button must be gone by then.

#include <string>

class QWidget;

namespace sonavine {

// The library's factory: a button (id below 100) or a light (100 to 199)
// with its caption, as a child of parent.
using ButtonFactory = QWidget* (*)(int controlId, const char* caption, QWidget* parent);

class ControlLibrary {
 public:
  ControlLibrary() = default;
  ControlLibrary(const ControlLibrary&) = delete;
  ControlLibrary& operator=(const ControlLibrary&) = delete;
  ~ControlLibrary();

  // Loads the library at path and resolves its factory; false when either fails.
  bool load(const std::string& path);
  ButtonFactory factory() const { return factory_; }

  // libavinedll.so beside the running executable.
  static std::string besideExecutable();

 private:
  void* handle_ = nullptr;
  ButtonFactory factory_ = nullptr;
};

}  // namespace sonavine
