/*
 * Checks the help pages compiled into the program and the window that shows them. linksOf parses a
 * page from the resources and gathers its links, pictures and anchors; the page test follows those
 * links from the index until no new page turns up, and the window test uses them to find a page to
 * go to. The window tests drive HelpWindow through its browser and buttons, while a RecordingShell
 * keeps the messages it would have shown. The picture test asks helpPicture for several screen
 * ratios, then loads the same picture through a HelpBrowser.
 */
#include "platform/qt/help_window.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QTextFragment>
#include <gtest/gtest.h>

#include "tests/platform/qt/close_box.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

using testing::RecordingShell;

// Where a page sends its reader: the pages its links open and the pictures it shows.
struct PageLinks {
  // Targets as written in the page, not resolved; a relative one means something only against
  // helpUrl(page).
  QStringList links;
  QStringList pictures;
  // Names that the fragment of a link can point at.
  QStringList anchors;
};

// Reads the page through the same rich text parser that a Qt text browser uses, so what counts as
// a link here is what a reader could follow. A page that can't be opened fails the test and yields
// empty lists.
PageLinks linksOf(const QString& page) {
  QFile file(QStringLiteral(":/help/") + page);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
  QTextDocument document;
  document.setHtml(QString::fromUtf8(file.readAll()));
  PageLinks out;
  // The document keeps no list of its links, so every fragment of every block is looked at. A
  // fragment is a run of text in one format, so a link with a bold word inside may be listed more
  // than once.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.isAnchor()) {
        // An anchor format marks a link, a named place or both; a mere place has an empty href and
        // must not count as a link.
        if (!format.anchorHref().isEmpty()) out.links << format.anchorHref();
        out.anchors << format.anchorNames();
      }
      if (format.isImageFormat()) out.pictures << format.toImageFormat().name();
    }
  return out;
}

// Gives bare file names without the directory, the form in which the tests compare pages and
// pictures.
QStringList helpFiles(const char* pattern) {
  return QDir(QStringLiteral(":/help")).entryList({QString::fromLatin1(pattern)}, QDir::Files);
}

TEST(HelpPages, EveryLinkOpensACompiledPageAndEveryPictureIsThereAtBothScales) {
  const QStringList pages = helpFiles("*.html");
  ASSERT_TRUE(pages.contains(kHelpIndex));
  // A page enters this set when it is queued, not when it is read. Pages that link to each other
  // are therefore queued once, and the walk ends.
  QSet<QString> reached{kHelpIndex};
  QStringList toVisit{kHelpIndex};
  while (!toVisit.isEmpty()) {
    const QString page = toVisit.takeFirst();
    const PageLinks links = linksOf(page);
    for (const QString& href : links.links) {
      // Resolving against the page that holds the link turns "x.html#y" into a full address, and a
      // lone "#y" into a place on the same page.
      const QUrl target = helpUrl(page).resolved(QUrl(href));
      const QString name = QFileInfo(target.path()).fileName();
      // A link that leaves the compiled resources ends the test here, since the lookups below
      // compare file names only.
      ASSERT_EQ(target.scheme(), "qrc") << page.toStdString() << ": " << href.toStdString();
      EXPECT_TRUE(pages.contains(name)) << page.toStdString() << " links to a missing " << href.toStdString();
      // A missing page was reported just above; opening it to look for the place would only add a
      // second failure.
      if (target.hasFragment() && pages.contains(name)) {
        EXPECT_TRUE(linksOf(name).anchors.contains(target.fragment()))
            << page.toStdString() << " links to a missing place " << href.toStdString();
      }
      if (pages.contains(name) && !reached.contains(name)) {
        reached.insert(name);
        toVisit << name;
      }
    }
    for (const QString& picture : links.pictures) {
      const QUrl url = helpUrl(page).resolved(QUrl(picture));
      // Both scales are asked for by the plain name; helpPicture itself finds the @2x file.
      const QImage plain = helpPicture(url, 1);
      const QImage dense = helpPicture(url, 2);
      ASSERT_FALSE(plain.isNull()) << page.toStdString() << " shows a missing " << picture.toStdString();
      EXPECT_EQ(dense.devicePixelRatio(), 2) << picture.toStdString() << " has no @2x picture";
      // QImage::size counts real pixels, so a plain picture of 20 x 10 needs a dense one of 40 x
      // 20.
      EXPECT_EQ(dense.size(), plain.size() * 2) << picture.toStdString();
    }
  }
  // No page is out of the reader's reach.
  for (const QString& page : pages) EXPECT_TRUE(reached.contains(page)) << page.toStdString() << " is linked from nowhere";
}

TEST(HelpWindow, OpensAtItsIndexAndWalksBackAndForward) {
  RecordingShell shell;
  QWidget owner;
  // showIndex both opens the window and hands it back; it doesn't wait for the reader, so the test
  // can go on working with it.
  HelpWindow& window = HelpWindow::showIndex(shell, &owner);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isModal());
  EXPECT_EQ(window.windowTitle(), kHelpTitle);
  testing::expectCloseBoxOnly(window);
  EXPECT_EQ(window.browser().source(), helpUrl(kHelpIndex));
  EXPECT_FALSE(window.browser().documentTitle().isEmpty());
  // The index is the first page of the history, so there is nothing to go back to.
  EXPECT_FALSE(window.backButton().isEnabled());

  const QStringList links = linksOf(kHelpIndex).links;
  ASSERT_FALSE(links.isEmpty());
  const QUrl first = helpUrl(kHelpIndex).resolved(QUrl(links.first()));
  // Setting the source stands in for a click on the link and must enter the history in the same
  // way.
  window.browser().setSource(first);
  EXPECT_EQ(window.browser().source(), first);
  ASSERT_TRUE(window.backButton().isEnabled());
  window.backButton().click();
  EXPECT_EQ(window.browser().source(), helpUrl(kHelpIndex));
  ASSERT_TRUE(window.forwardButton().isEnabled());
  window.forwardButton().click();
  EXPECT_EQ(window.browser().source(), first);
  window.indexButton().click();
  EXPECT_EQ(window.browser().source(), helpUrl(kHelpIndex));

  // Help again: the same window, at the index, in front.
  window.browser().setSource(first);
  // Closing only hides the window: the reference stays usable and the next showIndex brings the
  // same object back, at the index and not at the page last read.
  window.closeButton().click();
  EXPECT_FALSE(window.isVisible());
  HelpWindow& again = HelpWindow::showIndex(shell, &owner);
  EXPECT_EQ(&again, &window);
  EXPECT_TRUE(again.isVisible());
  EXPECT_EQ(again.browser().source(), helpUrl(kHelpIndex));
  // Escape closes it, as it closes the program's dialogs.
  QApplication::setActiveWindow(&again);
  // The key goes to the browser, not to the window, so this also shows that the browser doesn't
  // keep Escape for itself.
  QTest::keyClick(&again.browser(), Qt::Key_Escape);
  EXPECT_FALSE(again.isVisible());
  EXPECT_TRUE(shell.messages.empty());
}

TEST(HelpWindow, AMissingPageIsReportedAndTheWindowStaysWhereItWas) {
  RecordingShell shell;
  QWidget owner;
  HelpWindow& window = HelpWindow::showIndex(shell, &owner);
  // For a missing help page the message names the file alone, without directory or "#place"; for a
  // web address it names the whole address.
  const struct {
    QUrl asked;
    std::string named;
  } cases[] = {{helpUrl("nowhere.html"), "nowhere.html"},
               {QUrl("nowhere.html#place"), "nowhere.html"},
               {QUrl("qrc:/elsewhere/index.html"), "index.html"},
               {QUrl("http://example.org/"), "http://example.org/"}};
  for (const auto& c : cases) {
    // Each case must find exactly one message, so those of the case before are dropped first.
    shell.clear();
    window.browser().setSource(c.asked);
    ASSERT_EQ(shell.messages.size(), 1u) << c.asked.toString().toStdString();
    const Message& m = shell.messages[0];
    EXPECT_EQ(m.text, "The help page \"" + c.named + "\" is not part of this copy of Sonavine.");
    EXPECT_EQ(m.caption, kHelpTitle);
    EXPECT_EQ(m.icon, MessageIcon::Warning);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
    // A refused page changes neither the page shown nor the history; otherwise Back would lead to
    // a page that doesn't exist.
    EXPECT_EQ(window.browser().source(), helpUrl(kHelpIndex));
    EXPECT_FALSE(window.backButton().isEnabled());
  }
  shell.clear();
  // showPage takes a bare file name and reports a missing page in the same words as a followed
  // link.
  window.showPage("gone.html");
  EXPECT_EQ(shell.texts(), std::vector<std::string>{"The help page \"gone.html\" is not part of this copy of Sonavine."});
}

TEST(HelpPictures, TheDenseVersionIsTakenOnlyForADenseScreen) {
  const QStringList pictures = helpFiles("*.png");
  QString plainName;
  // Any picture without the mark will do; the last one in the list is kept.
  for (const QString& p : pictures)
    if (!p.contains("@2x")) plainName = p;
  ASSERT_FALSE(plainName.isEmpty());
  const QUrl url = helpUrl(plainName);
  const QImage plain = helpPicture(url, 1);
  // Every ratio above 1 takes the dense file, so 1.5 gives a picture of ratio 2. Its size in
  // logical pixels stays that of the plain one: 40 real pixels at ratio 2 fill the room of 20.
  for (qreal ratio : {1.0, 1.5, 2.0}) {
    const QImage shown = helpPicture(url, ratio);
    EXPECT_EQ(shown.deviceIndependentSize(), QSizeF(plain.size())) << ratio;
    EXPECT_EQ(shown.devicePixelRatio(), ratio > 1 ? 2 : 1) << ratio;
  }
  EXPECT_TRUE(helpPicture(helpUrl("nothing.png"), 2).isNull());

  // A page names its pictures relative to itself.
  struct Probe : HelpBrowser {
    using HelpBrowser::HelpBrowser;
    using HelpBrowser::loadResource;
  };
  RecordingShell shell;
  Probe browser(shell, nullptr);
  // The source has to be set first, because the bare picture name below is resolved against it.
  browser.setSource(helpUrl(kHelpIndex));
  // The browser takes the version for its screen, in the room of the plain
  // one (the case also runs at QT_SCALE_FACTOR=2).
  const QImage loaded = browser.loadResource(QTextDocument::ImageResource, QUrl(plainName)).value<QImage>();
  EXPECT_EQ(loaded.deviceIndependentSize(), QSizeF(plain.size()));
  EXPECT_EQ(loaded.devicePixelRatio(), browser.devicePixelRatioF() > 1 ? 2 : 1);
  EXPECT_TRUE(helpPicture(QUrl("file:///etc/passwd"), 1).isNull());
}

}  // namespace
}  // namespace sonavine
