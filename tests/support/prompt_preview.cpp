// prompt_preview: shows one prompt over a dark-blue main window, as the
// program shows it, so that tools/screenshot.sh can take its picture before
// any window of the program opens it. Built with the tests only; the
// program itself has no such way in.
//
//   prompt_preview name CAPTION MAXLEN
//   prompt_preview number CAPTION BOUND BOUND
//   prompt_preview time PROMPT

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "app/program_icon.h"
#include "engine/track_event.h"
#include "platform/qt/control_library.h"
#include "platform/qt/dialog_frame.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/qt_shell.h"
#include "prompts/name_prompt.h"
#include "prompts/number_prompt.h"
#include "prompts/time_prompt.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonavine"));
  QApplication::setWindowIcon(sonavine::programIcon());
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool known = (args.size() == 3 && args[0] == "name") || (args.size() == 4 && args[0] == "number") ||
                     (args.size() == 2 && args[0] == "time");
  if (!known) {
    std::fprintf(stderr, "usage: prompt_preview name CAPTION MAXLEN | number CAPTION A B | time PROMPT\n");
    return 2;
  }
  sonavine::ControlLibrary library;
  if (!library.load(sonavine::ControlLibrary::besideExecutable())) {
    std::fprintf(stderr, "prompt_preview: libavinedll.so not found beside the program\n");
    return 1;
  }
  sonavine::QtShell shell;
  QWidget main;
  main.setAutoFillBackground(true);
  QPalette palette = main.palette();
  palette.setColor(QPalette::Window, QColor(0, 0, 128));
  main.setPalette(palette);
  main.setWindowTitle(sonavine::shownCaption(QString()));
  main.showMaximized();
  sonavine::DialogHost host{&main, library.factory(), shell};

  QTimer::singleShot(0, &main, [&] {
    const char* caption = args[1].c_str();
    if (args[0] == "name") {
      const int maxLen = std::clamp(std::atoi(args[2].c_str()), 0, 255);
      std::string buffer(static_cast<size_t>(maxLen) + 1, '\0');
      sonavine::QuesNom(host, buffer.data(), caption, maxLen);
    } else if (args[0] == "number") {
      int16_t value = 0;
      sonavine::QuesNum(host, value, caption, static_cast<int16_t>(std::atoi(args[2].c_str())),
                        static_cast<int16_t>(std::atoi(args[3].c_str())));
    } else {
      sonavine::EventTime time{0, 0, 0, 0};
      sonavine::QuesTime(host, time, caption);
    }
    QApplication::quit();
  });
  return QApplication::exec();
}
