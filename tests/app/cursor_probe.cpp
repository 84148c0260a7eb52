// cursor_probe: shows a window on the X server of $DISPLAY, puts each of the
// program's drag cursors on it and prints what the server shows, read back
// through XFixes: "NAME WIDTHxHEIGHT HOTX,HOTY", in the server's pixels.
// Run by x11_cursor_test at each scale (QT_SCALE_FACTOR).

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>
#include <cstdio>

#include "app/program_cursors.h"

// Last: Xlib's macros (Status, Bool, None ...) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

// The serial of the cursor the server shows now.
unsigned long shownSerial(Display* display) {
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return 0;
  const unsigned long serial = image->cursor_serial;
  XFree(image);
  return serial;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Display* display = XOpenDisplay(nullptr);
  int eventBase = 0, errorBase = 0;
  if (display == nullptr || !XFixesQueryExtension(display, &eventBase, &errorBase)) {
    std::fprintf(stderr, "no X server with XFixes\n");
    return 2;
  }
  QWidget window;
  window.resize(200, 200);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 2;
  XWarpPointer(display, None, static_cast<Window>(window.winId()), 0, 0, 0, 0, 50, 50);
  XSync(display, False);

  const struct {
    const char* name;
    QCursor cursor;
  } cursors[] = {{"PLACE", sonavine::loadPlaceCursor()}, {"BOUGE", sonavine::loadMoveCursor()}};
  for (const auto& c : cursors) {
    const unsigned long before = shownSerial(display);
    QApplication::setOverrideCursor(c.cursor);
    // The change reaches the server with Qt's next flush; wait for it, however long that takes.
    QDeadlineTimer patience(30000);
    while (shownSerial(display) == before && !patience.hasExpired()) QTest::qWait(10);
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    std::printf("%s %dx%d %d,%d\n", c.name, image->width, image->height, image->xhot, image->yhot);
    XFree(image);
    QApplication::restoreOverrideCursor();
    QTest::qWait(10);
  }
  std::fflush(stdout);
  XCloseDisplay(display);
  return 0;
}
