#pragma once
// The main toolbar "FEN_PRINC": seven picture buttons at the top of the main
// window (MENU, Creation of LOOPS, Load, the dustbin, Save, New Composition,
// Help). A child of the main window, living as long as it; owns its buttons
// and the dustbin object; holds the model, the composition window, the
// placing state and the main window's services by reference.

#include <functional>
#include <memory>
#include <string>

#include <QHash>
#include <QWidget>

#include "platform/qt/dialog_host.h"

namespace sonavine {

class CompositionModel;
class MainServices;
class Placing;
class TCompo;
class TPoubelle;

enum PrincControl {
  kIdHelp = 3,
  kIdLoad = 4,
  kIdSave = 5,
  kIdMenu = 10,
  kIdLoops = 11,
  kIdNewComposition = 12,
  kIdDustbin = 13,
};

class TPrinc : public QWidget {
  Q_OBJECT

 public:
  TPrinc(DialogHost& host, CompositionModel& model, TCompo& compo, Placing& placing, MainServices& services,
         QWidget* parent);
  ~TPrinc() override;

  void SetupWindow();
  void EvCommand(int id, int notifyCode);

  QWidget* control(int id) const;
  TPoubelle& dustbin() { return *dustbin_; }

  // Hooks the owner fills. Each is skipped when left empty.
  std::function<void()> showMenu;
  // The help window at its index, the toolbar its owner, by default.
  std::function<void()> openHelp;
  // Asks for a composition file name (for loading, or for saving); empty
  // when the user gave none. The file dialog by default.
  std::function<std::string(bool save)> askFileName;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void creationOfLoops();
  void openLoopEditor();
  void newComposition();
  void cancelPlacingIfAny();

  DialogHost& host_;
  CompositionModel& model_;
  TCompo& compo_;
  Placing& placing_;
  MainServices& services_;
  QHash<int, QWidget*> controls_;
  std::unique_ptr<TPoubelle> dustbin_;
};

// The file dialog of Load and Save: the current directory, "*.SON", the
// current composition proposed; a file inside the current directory comes
// back as its relative path.
std::string askCompositionFileName(QWidget* parent, const char* currentPath, bool save);
std::string compositionPathFor(const QString& chosen);

}  // namespace sonavine
