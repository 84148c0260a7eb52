/*
 * Presents BitButton to Qt Designer: the text methods describe it in the widget box, createWidget
 * makes the instances, and domXml gives a dropped button its starting properties. Designer calls
 * initialize when it loads the plugin, so the control library knows it is in an editor before a
 * button looks up its pictures. The class name and header path given here reach the code generated
 * from a form.
 */
#include "bitbutton/designer/bit_button_plugin.h"

#include <QIcon>
#include <QPixmap>

#include "bitbutton/bit_button.h"
#include "bitbutton/editor_interface.h"
#include "bitbutton/library_location.h"

namespace sonavine {

// Must match the class attribute in domXml, by which Designer finds this plugin.
QString BitButtonPlugin::name() const { return QStringLiteral("sonavine::BitButton"); }

QString BitButtonPlugin::group() const { return QStringLiteral("Sonavine"); }

QString BitButtonPlugin::toolTip() const {
  return QStringLiteral("Bitmap push button or red light, pictures chosen by control id");
}

QString BitButtonPlugin::whatsThis() const {
  return QStringLiteral(
      "A push button drawn from pictures: control ids below 100 are buttons, "
      "100 to 199 red lights with a caption. Set controlId to choose the pictures; "
      "lit and held show the lit and pressed pictures.");
}

QString BitButtonPlugin::includeFile() const { return QStringLiteral("bitbutton/bit_button.h"); }

// Picture 100, drawn for the dialog editor's palette; QIcon finds its 2x twin.
QIcon BitButtonPlugin::icon() const { return QIcon(libraryPicturesDirectory() + QStringLiteral("/100.png")); }

// Starts as id 0 without a caption; setting controlId to another id reloads the pictures and
// resizes the button.
QWidget* BitButtonPlugin::createWidget(QWidget* parent) { return new BitButton(parent); }

void BitButtonPlugin::initialize(QDesignerFormEditorInterface*) {
  if (initialized_) return;
  initialized_ = true;
  avineSetInEditor(1);  // only Designer initialises a plugin; a form loader does not
}

QString BitButtonPlugin::domXml() const {
  return QStringLiteral(
      "<ui language=\"c++\">\n"
      " <widget class=\"sonavine::BitButton\" name=\"bitButton\">\n"
      "  <property name=\"geometry\">\n"
      "   <rect><x>0</x><y>0</y><width>63</width><height>39</height></rect>\n"
      "  </property>\n"
      "  <property name=\"controlId\"><number>0</number></property>\n"
      " </widget>\n"
      "</ui>\n");
}

}  // namespace sonavine
