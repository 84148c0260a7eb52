#pragma once
// The environment a test starts the real desktop program in: the offscreen
// platform, and a runtime folder of the test's own (made here) for the
// program's lock, so that it never meets an instance someone else runs.

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace sonavine::testing {

inline QProcessEnvironment programEnvironment(const QString& runtime = QDir::currentPath() + "/runtime") {
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

}  // namespace sonavine::testing
