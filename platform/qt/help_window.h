#pragma once
// The program's help: its own pages (HTML and pictures, compiled in under
// ":/help"), shown in a window that is not modal. One window per owner: Help
// again brings the same one to the front at the index. The owner (the
// toolbar) destroys the window; the window holds the shell by reference for
// its one message, a page that is not there.

#include <QTextBrowser>
#include <QWidget>

class QPushButton;

namespace sonavine {

class Shell;

// The caption of the help window and of its message.
inline constexpr const char* kHelpTitle = "Sonavine Help";
// The page Help opens at.
inline constexpr const char* kHelpIndex = "index.html";

// The address of a page or picture of the help, by its file name.
QUrl helpUrl(const QString& name);

// A picture of the pages for a screen of the given device-pixel ratio: its
// twice-as-large "@2x" version when the screen is dense and it exists,
// marked with its ratio so that it takes the room of the plain one. Null
// when there is no such picture.
QImage helpPicture(const QUrl& url, qreal devicePixelRatio);

// The browser of the help window: links go only to pages that exist; a
// missing one is reported and the browser stays where it was.
class HelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  HelpBrowser(Shell& shell, QWidget* parent);

 protected:
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  Shell& shell_;
};

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  HelpWindow(Shell& shell, QWidget* owner);

  // The owner's help window, made the first time, shown at the index and
  // brought to the front.
  static HelpWindow& showIndex(Shell& shell, QWidget* owner);

  // Goes to a page by its file name (the index: kHelpIndex).
  void showPage(const QString& name);

  HelpBrowser& browser() { return *browser_; }
  QPushButton& indexButton() { return *index_; }
  QPushButton& backButton() { return *back_; }
  QPushButton& forwardButton() { return *forward_; }
  QPushButton& closeButton() { return *close_; }

 private:
  HelpBrowser* browser_;
  QPushButton* index_;
  QPushButton* back_;
  QPushButton* forward_;
  QPushButton* close_;
};

}  // namespace sonavine
