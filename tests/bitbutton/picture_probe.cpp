// A stand-in for the program: loads libavinedll.so from its own directory,
// as the program entry does, and saves what each button shows in each state
// as "<id>-normal.png", "<id>-pressed.png" and "<id>-lit.png" in the
// directory given. Exit code 2 when the library does not load.
//   picture_probe OUT_DIR ID...

#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include "platform/qt/control_library.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 1;
  sonavine::ControlLibrary library;
  if (!library.load(sonavine::ControlLibrary::besideExecutable())) return 2;
  const QString out = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int id = std::atoi(argv[i]);
    QWidget* button = library.factory()(id, nullptr, nullptr);
    const auto save = [&](const char* look) {
      button->grab().save(out + QStringLiteral("/%1-%2.png").arg(id).arg(QLatin1String(look)));
    };
    save("normal");
    button->setProperty("lit", true);
    save("lit");
    button->setProperty("held", true);
    save("pressed");
    delete button;  // before the library goes
  }
  return 0;
}
