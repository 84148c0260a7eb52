// BitButton in Qt Designer: the built plugin loads as Designer loads it and
// describes the widget, and a form made with it loads through QUiLoader and
// paints each button's pictures.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QUiLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <string>
#include <vector>

#include "bitbutton/editor_interface.h"
#include "tests/bitbutton/expected_pictures.h"

namespace sonavine {
namespace {

const QString kPluginDirectory = QStringLiteral(SONAVINE_BINARY_DIR "/bin/designer");
const QString kPlugin = kPluginDirectory + QStringLiteral("/libbitbutton_designer.so");

TEST(DesignerPlugin, LoadsAndDescribesBitButton) {
  QPluginLoader loader(kPlugin);
  QObject* instance = loader.instance();
  ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
  EXPECT_EQ(loader.metaData().value(QStringLiteral("IID")).toString(),
            QStringLiteral("org.qt-project.Qt.QDesignerCustomWidgetInterface"));
  auto* widget = qobject_cast<QDesignerCustomWidgetInterface*>(instance);
  ASSERT_NE(widget, nullptr);

  EXPECT_EQ(widget->name(), QStringLiteral("sonavine::BitButton"));
  EXPECT_EQ(widget->group(), QStringLiteral("Sonavine"));
  EXPECT_EQ(widget->includeFile(), QStringLiteral("bitbutton/bit_button.h"));
  EXPECT_FALSE(widget->isContainer());
  // The widget box shows picture 100.
  const QIcon icon = widget->icon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(testing::rgb(icon.pixmap(20, 20).toImage()), testing::committedPicture(100));
  const QString xml = widget->domXml();
  EXPECT_TRUE(xml.contains(QStringLiteral("<width>63</width><height>39</height>"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("class=\"sonavine::BitButton\"")));

  QWidget form;
  QWidget* button = widget->createWidget(&form);
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->metaObject()->className(), "sonavine::BitButton");
  EXPECT_EQ(button->size(), QSize(63, 39));
  // The properties Designer's property editor offers.
  for (const char* name : {"lit", "held", "controlId", "caption"}) {
    SCOPED_TRACE(name);
    const int index = button->metaObject()->indexOfProperty(name);
    ASSERT_GE(index, 0);
    const QMetaProperty property = button->metaObject()->property(index);
    EXPECT_TRUE(property.isWritable());
    EXPECT_TRUE(property.isDesignable());
  }
  // A new control id brings its pictures and their size.
  ASSERT_TRUE(button->setProperty("controlId", 13));
  EXPECT_EQ(button->size(), QSize(40, 39));
  EXPECT_EQ(testing::rgb(button->grab()), testing::committedPicture(1013));
  ASSERT_TRUE(button->setProperty("controlId", 101));
  ASSERT_TRUE(button->setProperty("caption", QStringLiteral(".07.")));
  EXPECT_EQ(button->size(), QSize(41, 17));
}

TEST(DesignerPlugin, FormMadeWithItLoadsAndPaintsItsButtons) {
  QUiLoader uiLoader;
  uiLoader.addPluginPath(kPluginDirectory);
  ASSERT_TRUE(uiLoader.availableWidgets().contains(QStringLiteral("sonavine::BitButton")));
  QFile file(QStringLiteral(SONAVINE_SOURCE_DIR "/tests/bitbutton/three_buttons.ui"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::unique_ptr<QWidget> form(uiLoader.load(&file));
  ASSERT_NE(form, nullptr) << uiLoader.errorString().toStdString();

  struct Placed {
    const char* name;
    int id;
    QPoint position;
    int picture;
  };
  const std::vector<Placed> placed = {
      {"okButton", 1, {4, 8}, 1001},
      {"cancelButton", 2, {75, 8}, 1002},
      {"playButton", 9, {146, 8}, 5009},  // lit in the form
      {"trackLight", 101, {4, 60}, 1100},
  };
  const QImage painted = testing::rgb(form->grab());
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.name);
    auto* button = form->findChild<QWidget*>(QLatin1String(p.name));
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->metaObject()->className(), "sonavine::BitButton");
    EXPECT_EQ(button->property("controlId").toInt(), p.id);
    EXPECT_EQ(button->pos(), p.position);
    const QImage picture = testing::committedPicture(p.picture);
    EXPECT_EQ(painted.copy(QRect(p.position, picture.size())), picture);
  }
  auto* light = form->findChild<QWidget*>(QStringLiteral("trackLight"));
  EXPECT_EQ(light->size(), QSize(41, 17));
  EXPECT_EQ(light->property("caption").toString(), QStringLiteral(".00."));

  // A form loader is no editor: the program's own pictures still count.
  QWidget* own = uiLoader.createWidget(QStringLiteral("sonavine::BitButton"), form.get());
  ASSERT_NE(own, nullptr);
  own->setProperty("controlId", 8);
  EXPECT_EQ(testing::rgb(own->grab()), testing::rgb(QImage(QStringLiteral(":/pictures/1008.png"))));
}

// Designer keeps the library in the editor for the rest of its process;
// this process goes on as a form loader, so the test that plays Designer
// hands the library back as a form loader finds it (the library the plugin
// loaded, found again by its path).
class LeavesTheEditor {
 public:
  LeavesTheEditor() = default;
  LeavesTheEditor(const LeavesTheEditor&) = delete;
  LeavesTheEditor& operator=(const LeavesTheEditor&) = delete;
  ~LeavesTheEditor() {
    void* library = dlopen(SONAVINE_BINARY_DIR "/bin/libavinedll.so", RTLD_NOW | RTLD_NOLOAD);
    if (!library) {
      ADD_FAILURE() << "the plugin's library is not loaded: " << dlerror();
      return;
    }
    if (auto* setInEditor = reinterpret_cast<decltype(&avineSetInEditor)>(dlsym(library, "avineSetInEditor")))
      setInEditor(0);
    else
      ADD_FAILURE() << "avineSetInEditor not exported";
    dlclose(library);
  }
};

// Only Designer initialises the plugin: from then on a picture the library
// lacks is not taken from the running program's resources (this test
// program carries a 1008 of its own), and with no editor loader recorded
// the generic picture shows.
TEST(DesignerPlugin, InsideDesignerTheProgramsOwnPicturesAreNotUsed) {
  QPluginLoader loader(kPlugin);
  const LeavesTheEditor leaves;
  auto* widget = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
  ASSERT_NE(widget, nullptr) << loader.errorString().toStdString();
  // The plugin's instance lives as long as the process, as in Designer.
  if (widget->isInitialized()) GTEST_SKIP() << "the plugin was initialised earlier in this process";
  const QImage programs = testing::rgb(QImage(QStringLiteral(":/pictures/1008.png")));
  ASSERT_FALSE(programs.isNull());
  QWidget form;
  QWidget* before = widget->createWidget(&form);
  before->setProperty("controlId", 8);
  EXPECT_EQ(testing::rgb(before->grab()), programs);

  EXPECT_FALSE(widget->isInitialized());
  widget->initialize(nullptr);
  EXPECT_TRUE(widget->isInitialized());
  QWidget* inside = widget->createWidget(&form);
  inside->setProperty("controlId", 8);
  EXPECT_EQ(testing::rgb(inside->grab()), testing::committedPicture(1000));
}

}  // namespace
}  // namespace sonavine
