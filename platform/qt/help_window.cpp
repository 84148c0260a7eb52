/*
 * Shows the compiled-in help pages and keeps navigation within them. showPage and clicked links
 * both arrive at HelpBrowser::doSetSource, which resolves the address and either loads the page or
 * reports it through the shell. Pictures come in through loadResource, matched to the screen's
 * pixel ratio. Both paths rely on helpFile, which gives an empty string for an address outside the
 * help.
 */
#include "platform/qt/help_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "engine/shell.h"
#include "platform/qt/dialog_frame.h"
#include "platform/qt/scaled_picture.h"

namespace sonavine {

namespace {

// The file behind a help address, or nothing for an address outside the help.
QString helpFile(const QUrl& url) {
  if (url.scheme() != QStringLiteral("qrc")) return {};
  const QString path = url.path();
  if (!path.startsWith(QStringLiteral("/help/"))) return {};
  // For example, qrc:/help/index.html becomes :/help/index.html, the form that QFile and QImage
  // open.
  return QLatin1Char(':') + path;
}

}  // namespace

QUrl helpUrl(const QString& name) { return QUrl(QStringLiteral("qrc:/help/") + name); }

QImage helpPicture(const QUrl& url, qreal devicePixelRatio) {
  const QString file = helpFile(url);
  if (file.isEmpty()) return {};
  if (!file.endsWith(QStringLiteral(".png"))) return QImage(file);
  // scaledPicture gets the name without its four-character ".png" ending.
  return scaledPicture(file.chopped(4), devicePixelRatio).toImage();
}

HelpBrowser::HelpBrowser(Shell& shell, QWidget* parent) : QTextBrowser(parent), shell_(shell) {
  setOpenLinks(true);
  // A web link is thus not handed to the desktop; it reaches doSetSource, which reports it.
  setOpenExternalLinks(false);
}

void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
  // Before the first page there is nothing to resolve against, so the first address must be
  // absolute, as helpUrl makes it. Later a relative link is taken from the current page.
  const QUrl target = source().isValid() ? source().resolved(name) : name;
  const QString file = helpFile(target.adjusted(QUrl::RemoveFragment));
  if (file.isEmpty() || !QFile::exists(file)) {
    const QString shown = target.isLocalFile() || target.scheme() == QStringLiteral("qrc")
                              ? QFileInfo(target.path()).fileName()
                              : target.toString();
    shell_.message({QStringLiteral("The help page \"%1\" is not part of this copy of Sonavine.")
                        .arg(shown)
                        .toStdString(),
                    kHelpTitle, MessageIcon::Warning, MessageButtons::Ok, MessageOwner::Dialog});
    // Leaving before the base class is called keeps the current page and the history unchanged.
    return;
  }
  // target still has its fragment, so a link into the middle of a page scrolls there.
  QTextBrowser::doSetSource(target, type);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::ImageResource) {
    const QImage picture = helpPicture(source().resolved(name), devicePixelRatioF());
    if (!picture.isNull()) return picture;
  }
  return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(Shell& shell, QWidget* owner)
    : QWidget(owner, dialogWindowFlags(true)),
      browser_(new HelpBrowser(shell, this)),
      index_(new QPushButton(QStringLiteral("Index"), this)),
      back_(new QPushButton(QStringLiteral("Back"), this)),
      forward_(new QPushButton(QStringLiteral("Forward"), this)),
      close_(new QPushButton(QStringLiteral("Close"), this)) {
  setWindowTitle(kHelpTitle);
  setObjectName(QStringLiteral("HelpWindow"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {index_, back_, forward_}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_, 1);

  // Both start disabled because there is no history yet; the browser's availability signals switch
  // them from here on.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(index_, &QPushButton::clicked, this, [this] { showPage(kHelpIndex); });
  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

  // The keys scroll the page and Tab walks its links from the start.
  setFocusProxy(browser_);
  browser_->setFocus();
  resize(720, 600);
  // Reads the title, so it must follow setWindowTitle. A minimum is enough here because the user
  // may resize the window.
  setMinimumWidth(captionClientWidth(windowTitle(), devicePixelRatioF()));
}

HelpWindow& HelpWindow::showIndex(Shell& shell, QWidget* owner) {
  HelpWindow* window = nullptr;
  // Closing merely hides the window, which stays among the owner's children and is found again
  // here.
  for (QObject* child : owner->children())
    if ((window = qobject_cast<HelpWindow*>(child))) break;
  if (!window) window = new HelpWindow(shell, owner);
  window->showPage(kHelpIndex);
  window->show();
  window->raise();
  window->activateWindow();
  return *window;
}

void HelpWindow::showPage(const QString& name) { browser_->setSource(helpUrl(name)); }

}  // namespace sonavine
