#pragma once
// BitButton in Qt Designer's widget box. Designer creates the plugin and
// owns it; the plugin owns nothing. Inside Designer it tells the control
// library that it runs in an editor, so pictures the library lacks are asked
// of an editor's loader and never of Designer's own resources.

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace sonavine {

class BitButtonPlugin : public QObject, public QDesignerCustomWidgetInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
  Q_INTERFACES(QDesignerCustomWidgetInterface)

 public:
  explicit BitButtonPlugin(QObject* parent = nullptr) : QObject(parent) {}

  QString name() const override;
  QString group() const override;
  QString toolTip() const override;
  QString whatsThis() const override;
  QString includeFile() const override;
  QIcon icon() const override;
  bool isContainer() const override { return false; }
  QWidget* createWidget(QWidget* parent) override;
  bool isInitialized() const override { return initialized_; }
  void initialize(QDesignerFormEditorInterface* core) override;
  QString domXml() const override;

 private:
  bool initialized_ = false;
};

}  // namespace sonavine
