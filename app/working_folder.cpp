#include "app/working_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "files/scale_file.h"

namespace sonavine {

namespace {

constexpr const char* kFolderName = "Sonavine";
constexpr const char* kDemo = "CPPP1.SON";

// A first start that cannot copy the demo still works: the program then
// starts with an empty composition, as it does anywhere without one.
void fill(const QDir& folder, const QString& dataFolder) {
  if (dataFolder.isEmpty()) return;
  const QDir data(dataFolder);
  QFile::copy(data.filePath(kDemo), folder.filePath(kDemo));
  if (!folder.mkdir(kCommonScalesFolder)) return;
  const QDir scales(data.filePath(kCommonScalesFolder));
  for (const QString& name : scales.entryList({QStringLiteral("*.SCA")}, QDir::Files))
    QFile::copy(scales.filePath(name), folder.filePath(QString(kCommonScalesFolder) + '/' + name));
}

}  // namespace

QString sharedDataFolder() {
  const QString program = QCoreApplication::applicationDirPath();
  // Installed: the program's folder is LIBDIR/sonavine; built: bin/ of the build tree.
  for (const QString& relative : {QStringLiteral(SONAVINE_DATA_FROM_PROGRAM), QStringLiteral("../share/sonavine")}) {
    const QString candidate = QDir::cleanPath(program + '/' + relative);
    if (QFileInfo::exists(candidate + '/' + kDemo)) return candidate;
  }
  return {};
}

QString enterDesktopFolder(const QString& home, const QString& dataFolder) {
  const QDir homeDir(home);
  const QString path = homeDir.filePath(kFolderName);
  const QFileInfo info(path);
  if (info.exists() && !info.isDir()) return path + " is not a folder";
  if (!info.exists()) {
    if (!homeDir.mkdir(kFolderName)) return "cannot create " + path;
    fill(QDir(path), dataFolder);
  }
  if (!QDir::setCurrent(path)) return "cannot work in " + path;
  return {};
}

}  // namespace sonavine
