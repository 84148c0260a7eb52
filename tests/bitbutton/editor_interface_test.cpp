// A dialog editor of our own, playing the editor's side of the library's C
// interface: it loads libavinedll.so with dlopen, takes the class list, reads
// the class information, runs the style dialog (answered as a user would)
// and asks for the flags text. It knows the library only by that interface.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bitbutton/editor_interface.h"
#include "tests/bitbutton/dib_fixture.h"
#include "tests/bitbutton/expected_pictures.h"

namespace sonavine {
namespace {

// The edited project's bitmaps, by resource name, and every request the
// library made of the loader.
std::map<std::string, std::vector<std::uint8_t>> projectBitmaps;
std::vector<std::string> loaderRequests;

void* loadProjectResource(const char* type, const char* name, uint32_t* size) {
  loaderRequests.push_back(std::string(type) + " " + name);
  const auto found = projectBitmaps.find(name);
  if (std::strcmp(type, "BITMAP") != 0 || found == projectBitmaps.end()) return nullptr;
  void* block = std::malloc(found->second.size());
  std::memcpy(block, found->second.data(), found->second.size());
  *size = static_cast<uint32_t>(found->second.size());
  return block;  // the library frees it
}

// The editor's identifier symbols: a name, or a decimal number up to 65535.
uint32_t textToId(const char* text) {
  const std::string t(text);
  if (t == "IDOK") return (1u << 16) | 1;
  if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return 0;
  const unsigned long id = std::stoul(t);
  return id > 0xFFFF ? 0 : static_cast<uint32_t>(id << 16) | 1;
}

void idToText(uint16_t id, char* buffer, uint16_t size) {
  const std::string text = id == 1 ? "IDOK" : std::to_string(id);
  std::snprintf(buffer, size, "%s", text.c_str());
}

// The library as the editor sees it: resolved once, never unloaded while
// Qt may still hold its widgets' classes.
struct Library {
  decltype(&LISTCLASSES) listClasses;
  decltype(&avineFreeClassList) freeClassList;
  decltype(&avineFreeClassInfo) freeClassInfo;
  decltype(&avineSetInEditor) setInEditor;
  QWidget* (*createButton)(int, const char*, QWidget*);
};

const Library& library() {
  static const Library resolved = [] {
    void* handle = dlopen(SONAVINE_BINARY_DIR "/bin/libavinedll.so", RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    Library l{};
    if (handle == nullptr) return l;
    l.listClasses = reinterpret_cast<decltype(l.listClasses)>(dlsym(handle, "LISTCLASSES"));
    l.freeClassList = reinterpret_cast<decltype(l.freeClassList)>(dlsym(handle, "avineFreeClassList"));
    l.freeClassInfo = reinterpret_cast<decltype(l.freeClassInfo)>(dlsym(handle, "avineFreeClassInfo"));
    l.setInEditor = reinterpret_cast<decltype(l.setInEditor)>(dlsym(handle, "avineSetInEditor"));
    l.createButton = reinterpret_cast<decltype(l.createButton)>(dlsym(handle, "avineCreateBitButton"));
    return l;
  }();
  return resolved;
}

// One editor session: the class list, taken with the project's loader.
struct Session {
  AvineClassList* list = nullptr;
  Session() {
    const Library& l = library();
    if (!l.listClasses) ADD_FAILURE() << "LISTCLASSES not exported";
    else list = l.listClasses("Harness", 0x0100, loadProjectResource, nullptr);
  }
  ~Session() {
    if (list) library().freeClassList(list);
  }
};

std::string field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

TEST(EditorHarness, ReadsTheClassListAndTheClassInformation) {
  Session session;
  ASSERT_NE(session.list, nullptr);
  const AvineClassList& list = *session.list;
  EXPECT_EQ(list.classCount, 1);
  EXPECT_EQ(field(list.className, sizeof list.className), "BitButton");
  ASSERT_NE(list.info, nullptr);
  ASSERT_NE(list.style, nullptr);
  ASSERT_NE(list.flags, nullptr);

  AvineClassInfo* info = list.info();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->version, 0x0100);
  EXPECT_EQ(info->controlTypeCount, 1);
  EXPECT_EQ(field(info->className, sizeof info->className), "BitButton");
  EXPECT_EQ(field(info->title, sizeof info->title), "Button");
  EXPECT_EQ(std::vector<uint8_t>(info->reserved, info->reserved + 10), std::vector<uint8_t>(10, 0));

  const AvineControlType& type = info->types[0];
  EXPECT_EQ(type.type, 0);
  EXPECT_EQ(type.defaultWidth, 0x803F);
  EXPECT_EQ(type.defaultHeight, 0x8027);
  EXPECT_EQ(type.defaultStyle, 5u);
  EXPECT_EQ(field(type.description, sizeof type.description), "Push Button");
  for (int i = 1; i < AVINE_CONTROL_TYPES; ++i) {
    const AvineControlType& unused = info->types[i];
    EXPECT_TRUE(unused.type == 0 && unused.defaultWidth == 0 && unused.defaultStyle == 0 &&
                unused.description[0] == '\0' && unused.paletteBitmap == nullptr)
        << "type " << i << " is not empty";
  }

  // The palette picture is the library's picture 100.
  ASSERT_NE(type.paletteBitmap, nullptr);
  const AvinePicture& palette = *type.paletteBitmap;
  const QImage expected = testing::committedPicture(100);
  ASSERT_EQ(QSize(palette.width, palette.height), QSize(20, 20));
  QImage shown(reinterpret_cast<const uchar*>(palette.pixels), palette.width, palette.height,
               QImage::Format_ARGB32);
  EXPECT_EQ(testing::rgb(shown), expected);

  // The drop cursor: a 32 x 32 black outline, hot spot at the top-left corner.
  ASSERT_NE(type.dropCursor, nullptr);
  const AvinePicture& cursor = *type.dropCursor;
  ASSERT_EQ(QSize(cursor.width, cursor.height), QSize(32, 32));
  EXPECT_EQ(cursor.hotSpotX, 0);
  EXPECT_EQ(cursor.hotSpotY, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool edge = x == 0 || y == 0 || x == 31 || y == 31;
      ASSERT_EQ(cursor.pixels[y * 32 + x], edge ? 0xFF000000u : 0u) << x << "," << y;
    }
  library().freeClassInfo(info);
}

TEST(EditorHarness, FlagsTextStaysInsideTheBuffer) {
  Session session;
  ASSERT_NE(session.list, nullptr);
  struct Case {
    uint16_t size;
    const char* written;
  };
  const std::vector<Case> cases = {
      {0, ""}, {1, ""}, {5, "BS_3"}, {9, "BS_3STAT"}, {10, "BS_3STATE"}, {64, "BS_3STATE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The buffer is exactly its size, guarded by a marked byte behind it.
    std::vector<char> buffer(c.size + 1u, '#');
    for (uint32_t style : {0u, 5u, 0xFFFFFFFFu})
      EXPECT_EQ(session.list->flags(style, buffer.data(), c.size), 0);
    if (c.size > 0) EXPECT_EQ(std::string(buffer.data()), c.written);
    else EXPECT_EQ(buffer[0], '#') << "nothing written into no room";
    EXPECT_EQ(buffer[c.size], '#');
  }
  EXPECT_EQ(session.list->flags(5, nullptr, 10), 0);
}

// What the user does in the style dialog, and what the editor then holds.
struct StyleCase {
  std::string name;
  std::string typedId;     // typed into "ID du contrôle :" (unchanged when empty)
  std::string typedText;   // typed into "Texte du contrôle :" (unchanged when empty)
  std::vector<const char*> clicks;  // buttons, in order
  int result;
  uint16_t id;             // the record afterwards
  std::string text;
};

int runStyleDialog(const Session& session, AvineControlStyle& record, const StyleCase& c,
                   std::vector<std::string>& shown, std::vector<bool>& openAfterClick) {
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) {
      ADD_FAILURE() << "no modal dialog";
      return;
    }
    shown.push_back(dialog->windowTitle().toStdString());
    const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();  // 101, then 102
    for (QLineEdit* edit : edits) shown.push_back(edit->text().toStdString());
    const auto type = [](QLineEdit* edit, const std::string& text) {
      if (text.empty()) return;
      edit->selectAll();
      for (const QChar ch : QString::fromStdString(text)) {
        // QTest spells ASCII keys only; others arrive as the text of a key event.
        if (ch.unicode() < 0x80) {
          QTest::keyClick(edit, static_cast<char>(ch.unicode()));
        } else {
          QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
          QApplication::sendEvent(edit, &press);
        }
      }
    };
    type(edits[0], c.typedId);
    type(edits[1], c.typedText);
    for (const char* text : c.clicks) {
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QLatin1String(text)) QTest::mouseClick(button, Qt::LeftButton);
      openAfterClick.push_back(dialog->isVisible());
    }
  });
  return session.list->style(nullptr, &record, textToId, idToText);
}

TEST(EditorHarness, StyleDialogEditsTheRecordOnlyWhenConfirmed) {
  const std::string longText(120, 'x');
  const std::string accents = std::string(92, 'a') + "é";  // 94 bytes: the é does not fit whole
  const std::vector<StyleCase> cases = {
      {"cancelled", "42", "Play", {"Annuler"}, 0, 9, "Play/Stop"},
      {"confirmed", "42", "Play", {"OK"}, 1, 42, "Play"},
      {"confirmed unchanged", "", "", {"OK"}, 1, 9, "Play/Stop"},
      {"an identifier by its symbol", "IDOK", "", {"OK"}, 1, 1, "Play/Stop"},
      {"an identifier the editor cannot convert keeps the dialog open", "zz", "Lost",
       {"OK", "Annuler"}, 0, 9, "Play/Stop"},
      {"the text is kept to 93 bytes", "", longText, {"OK"}, 1, 9, std::string(93, 'x')},
      {"cut at a whole character", "", accents, {"OK"}, 1, 9, std::string(92, 'a')},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    ASSERT_NE(session.list, nullptr);
    AvineControlStyle record{};
    record.id = 9;
    std::strcpy(record.text, "Play/Stop");
    std::vector<std::string> shown;
    std::vector<bool> openAfterClick;
    EXPECT_EQ(runStyleDialog(session, record, c, shown, openAfterClick), c.result);
    EXPECT_EQ(shown, (std::vector<std::string>{"Bouton VELDO", "9", "Play/Stop"}));
    EXPECT_EQ(record.id, c.id);
    EXPECT_EQ(field(record.text, sizeof record.text), c.text);
    EXPECT_EQ(record.text[sizeof record.text - 1], '\0');
    // Only the last click ends the dialog.
    std::vector<bool> expectedOpen(c.clicks.size(), true);
    expectedOpen.back() = false;
    EXPECT_EQ(openAfterClick, expectedOpen);
  }
}

TEST(EditorHarness, StyleDialogShowsItsTextsAndGivesTheFocusBack) {
  Session session;
  ASSERT_NE(session.list, nullptr);
  QWidget editorWindow;
  auto* inspector = new QLineEdit(&editorWindow);
  editorWindow.show();
  QApplication::setActiveWindow(&editorWindow);
  inspector->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editorWindow));

  // A record whose text fills its field without a terminator is read no further.
  AvineControlStyle record{};
  record.id = 1;
  std::memset(record.text, 'y', sizeof record.text);
  QStringList labels;
  QString textShown;
  QSize size;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &editorWindow);
    size = dialog->size();
    for (QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
    textShown = dialog->findChildren<QLineEdit*>()[1]->text();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(session.list->style(&editorWindow, &record, textToId, idToText), 0);
  EXPECT_EQ(labels, (QStringList{"1 à 99 = Boutons Bitmaps", "100 à 199 = Leds Rouges", "ID du contrôle :",
                                 "Texte du contrôle :"}));
  // 95 x 90 dialog units of the system font, wider where the window
  // manager's title bar would cut the caption.
  EXPECT_GE(size.width(), 190);
  EXPECT_EQ(size.height(), 180);
  EXPECT_EQ(textShown, QString(94, QLatin1Char('y')));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == inspector; }))
      << "the focus goes back to the editor's own field";
}

TEST(EditorHarness, StyleDialogWithoutARecordOrConversionsIsRefused) {
  Session session;
  ASSERT_NE(session.list, nullptr);
  AvineControlStyle record{};
  EXPECT_EQ(session.list->style(nullptr, nullptr, textToId, idToText), 0);
  EXPECT_EQ(session.list->style(nullptr, &record, nullptr, idToText), 0);
  EXPECT_EQ(session.list->style(nullptr, &record, textToId, nullptr), 0);
}

// Inside the editor, a picture the library lacks comes from the edited
// project through the loader; a malformed one is refused and the generic
// picture shows. Outside it, the loader is never asked.
TEST(EditorHarness, PicturesTheLibraryLacksComeFromTheEditedProject) {
  projectBitmaps.clear();
  projectBitmaps["#1008"] = testing::makeDib({.width = 8, .height = 4}, 0x11);  // all colour 1
  projectBitmaps["#3008"] = testing::makeDib({.headerSize = 12});
  Session session;
  ASSERT_NE(session.list, nullptr);

  for (bool inEditor : {false, true}) {
    SCOPED_TRACE(inEditor ? "in the editor" : "in a program");
    loaderRequests.clear();
    library().setInEditor(inEditor ? 1 : 0);
    QWidget form;
    QWidget* button = library().createButton(8, nullptr, &form);
    const QImage normal = testing::rgb(button->grab());
    button->setProperty("held", true);
    const QImage pressed = testing::rgb(button->grab());
    if (!inEditor) {
      EXPECT_TRUE(loaderRequests.empty());
      EXPECT_EQ(normal, testing::committedPicture(1000));
      continue;
    }
    EXPECT_EQ(loaderRequests, (std::vector<std::string>{"BITMAP #1008", "BITMAP #3008", "BITMAP #5008"}));
    EXPECT_EQ(button->size(), QSize(63, 39)) << "the size of the generic pressed picture";
    QImage projectPicture(8, 4, QImage::Format_RGB32);
    projectPicture.fill(qRgb(239, 0x40, 16));  // colour entry 1 of the fixture
    EXPECT_EQ(normal.copy(0, 0, 8, 4), projectPicture);
    EXPECT_EQ(pressed, testing::committedPicture(3000));
  }
  library().setInEditor(0);
}

}  // namespace
}  // namespace sonavine
