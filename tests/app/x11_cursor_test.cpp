// The drag cursors on a real X server (Xvfb), at 1x and at 200 %: the server
// shows the picture of the scale, and the hot spot on the arrow's tip (PLACE)
// and the middle (BOUGE) of that picture, whatever Qt's X11 plugin does with
// a picture's device-pixel ratio.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <map>
#include <string>

namespace {

// A private X server for one test; it names its display once it listens.
class Xvfb {
 public:
  Xvfb() {
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                         QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp")});
    if (server_.waitForStarted(30000) && server_.waitForReadyRead(60000))
      display_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine().trimmed());
  }
  ~Xvfb() {
    server_.terminate();
    if (!server_.waitForFinished(10000)) server_.kill();
    server_.waitForFinished(10000);
  }
  const QString& display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

struct Shown {
  int width = 0, height = 0, hotX = 0, hotY = 0;
  bool operator==(const Shown&) const = default;
};

std::map<std::string, Shown> probe(const QString& display, int scale) {
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
  // The probe only measures; libdbus, which Qt's X11 plugin loads, leaks a
  // block at exit that a checked build would report as the probe failing.
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  run.setProcessEnvironment(env);
  run.start(QStringLiteral(SONAVINE_BINARY_DIR "/bin/cursor_probe"), {});
  std::map<std::string, Shown> shown;
  if (!run.waitForFinished(120000) || run.exitCode() != 0) {
    ADD_FAILURE() << "cursor_probe failed: " << run.readAllStandardError().toStdString();
    return shown;
  }
  for (const QByteArray& line : run.readAllStandardOutput().split('\n')) {
    char name[16] = {};
    Shown s;
    if (std::sscanf(line.constData(), "%15s %dx%d %d,%d", name, &s.width, &s.height, &s.hotX, &s.hotY) == 5)
      shown[name] = s;
  }
  return shown;
}

TEST(X11Cursors, TheServerShowsThePictureOfTheScaleWithItsHotSpotOnTheTip) {
  Xvfb server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const std::map<std::string, Shown> shown = probe(server.display(), scale);
    const int side = 32 * scale;
    EXPECT_EQ(shown.at("PLACE"), (Shown{side, side, 16 * scale, 31 * scale}));
    EXPECT_EQ(shown.at("BOUGE"), (Shown{side, side, 16 * scale, 16 * scale}));
  }
}

}  // namespace
