#pragma once
// The real control library for GUI tests: libavinedll.so from the build,
// loaded once per test executable and kept until the process ends (its
// buttons may live as long as any test's windows).

#include <gtest/gtest.h>

#include "platform/qt/control_library.h"

namespace sonavine::testing {

inline ButtonFactory libraryButtons() {
  static ControlLibrary* library = [] {
    auto* loaded = new ControlLibrary;
    if (!loaded->load(SONAVINE_BINARY_DIR "/bin/libavinedll.so")) ADD_FAILURE() << "libavinedll.so not loaded";
    return loaded;
  }();
  return library->factory();
}

}  // namespace sonavine::testing
