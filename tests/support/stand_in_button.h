#pragma once
// A stand-in for the control library's BitButton while tests run without
// libavinedll.so: same factory signature, the same "lit", "held" and
// "controlId" properties (dynamic here) and clicked() signal, and the picture sizes
// (63 x 39 buttons, 40 x 39 dustbin, 17-pixel lights widened by their caption).

#include <cstring>

#include <QPushButton>

namespace sonavine::testing {

class StandInButton : public QPushButton {
 public:
  StandInButton(int id, const char* caption, QWidget* parent) : QPushButton(parent) {
    const bool light = id >= 100 && id <= 199;
    setText(QString::number(id));
    setProperty("controlId", id);
    setProperty("lit", false);
    setProperty("held", false);
    if (light)
      resize(17 + 6 * static_cast<int>(std::strlen(caption)), 17);
    else
      resize(id == 13 ? 40 : 63, 39);
  }
};

inline QWidget* createStandInButton(int controlId, const char* caption, QWidget* parent) {
  return new StandInButton(controlId, caption, parent);
}

}  // namespace sonavine::testing
