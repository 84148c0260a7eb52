#pragma once
// The loop-editing dialogs wired as the program wires them, over the
// playback rig's model, output and engine, with the real control library.
// A play runs on the virtual clock and is stopped by a real key release
// posted once the clock reaches stopAtMs.

#include <functional>
#include <memory>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "loop_editing/loop_editing.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/template_dialog.h"
#include "tests/support/library_buttons.h"
#include "tests/support/playback_rig.h"

namespace sonavine::testing {

class StoppingClock : public OfflineClock {
 public:
  StoppingClock(int64_t stopAtMs, std::function<void(int64_t)> onWait)
      : OfflineClock(8), stopAt_(stopAtMs), onWait_(std::move(onWait)) {}
  int64_t waitFor(int64_t due) override {
    const int64_t now = OfflineClock::waitFor(due);
    if (onWait_) onWait_(now);
    if (!posted_ && now >= stopAt_) {
      posted_ = true;
      QWidget* target = QApplication::activeModalWidget();
      if (!target) target = QApplication::topLevelWidgets().value(0);
      QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier));
    }
    return now;
  }

 private:
  int64_t stopAt_;
  std::function<void(int64_t)> onWait_;
  bool posted_ = false;
};

inline QLineEdit* edit(TemplateDialog& d, int id) { return static_cast<QLineEdit*>(d.control(id)); }

// Replaces a field's text by typing, as the user does (the field's limit holds).
inline void type(TemplateDialog& d, int id, const char* text) {
  edit(d, id)->clear();
  QTest::keyClicks(edit(d, id), text);
}

struct LoopEditingRig : PlaybackRig {
  DialogHost host{nullptr, libraryButtons(), shell};
  int64_t stopAtMs = 1000;
  std::function<void(int64_t)> onWait;  // called at every wait of the clock
  LoopEditing editing{host, model, output, engine,
                      [this] { return std::make_unique<StoppingClock>(stopAtMs, onWait); }};
};

}  // namespace sonavine::testing
