#include "app/main_window.h"

#include <cstring>

#include <QTimerEvent>

#include "app/background_clicks.h"
#include "app/composition_edits.h"
#include "app/program_cursors.h"
#include "controllers/midi_out_configuration.h"
#include "engine/composition_model.h"
#include "platform/qt/pump_messages.h"
#include "engine/shell.h"
#include "prompts/number_prompt.h"
#include "prompts/time_prompt.h"

namespace sonavine {

namespace {

constexpr int kMenuButtonId = 10;

}  // namespace

TMain::TMain(DialogHost& host, CompositionModel& model, MainServices& services)
    : host_(host), model_(model), services_(services) {
  setGeometry(0, 0, 635, 475);
  new BackgroundClicks(this, [this] { cancelPlacingIfAny(); });
}

TMain::~TMain() {
  model_.releaseComposition();
}

void TMain::buildMenu() {
  const struct {
    int id;
    const char* text;
  } items[] = {
      {kCmdQuit, "Quit Sonavine"},
      {kCmdInternalOutput, "Internal Output"},
      {kCmdMidiOutput, "MIDI Output"},
      {kCmdTestControls, "Test the controls"},
      {kCmdNameControls, "Add/Remove a control"},
      {kCmdConfigureMidiOut, "Configuration MIDI out"},
      {kCmdSynchronise, "Synchronise 2 tracks"},
  };
  for (const auto& item : items) {
    QAction* action = mainMenu_.addAction(QString::fromUtf8(item.text));
    action->setData(item.id);
    if (item.id == kCmdInternalOutput || item.id == kCmdMidiOutput) action->setCheckable(true);
    const int id = item.id;
    connect(action, &QAction::triggered, this, [this, id] {
      // A checkable item has just toggled its own mark; only the output
      // layer sets the marks, so the click's toggle is taken back first.
      showOutputMarks();
      EvCommand(id, 0);
    });
  }
}

// Undo, Redo and the sound export after the seven; the first two are named
// for what they would do. Their keys
// act in the main window; during a play the play takes every key.
void TMain::addEditItems() {
  mainMenu_.addSeparator();
  undo_ = mainMenu_.addAction(QStringLiteral("Undo"));
  undo_->setData(kCmdUndo);
  undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redo_ = mainMenu_.addAction(QStringLiteral("Redo"));
  redo_->setData(kCmdRedo);
  redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  for (QAction* action : {undo_, redo_}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    const int id = action->data().toInt();
    connect(action, &QAction::triggered, this, [this, id] { EvCommand(id, 0); });
  }
  QAction* exportSound = mainMenu_.addAction(QStringLiteral("Export sound (WAV)..."));
  exportSound->setData(kCmdExportSound);
  exportSound->setEnabled(services_.canExportSound());
  connect(exportSound, &QAction::triggered, this, [this] { EvCommand(kCmdExportSound, 0); });
  if (CompositionEdits* edits = services_.edits()) edits->historyChanged = [this] { showEditItems(); };
  showEditItems();
}

void TMain::showEditItems() {
  CompositionEdits* edits = services_.edits();
  undo_->setEnabled(edits && edits->canUndo());
  redo_->setEnabled(edits && edits->canRedo());
  undo_->setText(edits ? edits->undoText() : QStringLiteral("Undo"));
  redo_->setText(edits ? edits->redoText() : QStringLiteral("Redo"));
}

void TMain::checkOutputs(bool internalChecked, bool portChecked) {
  internalChecked_ = internalChecked;
  portChecked_ = portChecked;
  showOutputMarks();
}

void TMain::showOutputMarks() {
  for (QAction* action : mainMenu_.actions()) {
    if (action->data().toInt() == kCmdInternalOutput) action->setChecked(internalChecked_);
    if (action->data().toInt() == kCmdMidiOutput) action->setChecked(portChecked_);
  }
}

// The main toolbar and the composition window, as modeless child dialogs.
// Without them (a test of the window alone) a MENU button stands in their
// place so that the menu can be reached.
void TMain::createToolbar() {
  menuButton_ = services_.createWindows(*this);
  if (menuButton_) return;
  if (!host_.createButton) return;
  menuButton_ = host_.createButton(kMenuButtonId, "", this);
  if (!menuButton_) return;
  menuButton_->move(4, 4);
  connect(menuButton_, SIGNAL(clicked()), this, SLOT(showMainMenu()));
}

void TMain::showMainMenu() {
  const QWidget* anchor = menuButton_ ? menuButton_.data() : this;
  mainMenu_.popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void TMain::SetupWindow() {
  buildMenu();
  placeCursor_ = loadPlaceCursor();
  moveCursor_ = loadMoveCursor();
  host_.shell.waitCursor();
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0, 0, 128));
  setPalette(palette);
  // The platform's warning beep needs no switching on here.
  createToolbar();
  services_.findOutputs();
  services_.readConfiguration();
  if (services_.outputPresent()) {
    services_.openRememberedOutput();
    services_.sendControllerDefaults();
  }
  model_.initComposition();
  FileResult loaded = FileResult::Done;
  if (std::strlen(model_.compositionPath) > 3) {
    loaded = services_.loadComposition(model_.compositionPath);
  } else {
    model_.compositionPath[0] = '\0';
  }
  addEditItems();
  // A remembered file that is missing leaves an empty composition under its
  // name, with nothing to save.
  if (CompositionEdits* edits = services_.edits()) edits->startHistory(loaded != FileResult::Stopped);
  timerId_ = startTimer(1000);
}

// Fires once: the composition window draws its tracks only after it.
void TMain::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timerId_ || !refreshPending_) return;
  refreshPending_ = false;
  killTimer(timerId_);
  timerId_ = 0;
  host_.shell.arrowCursor();
  services_.refreshComposition();
  // A copy an earlier run left is offered once the composition shows.
  if (CompositionEdits* edits = services_.edits()) edits->offerRecovery();
}

void TMain::cancelPlacingIfAny() {
  if (services_.placingMode()) services_.cancelPlacing();
}

void TMain::EvCommand(int id, int notifyCode) {
  cancelPlacingIfAny();
  if (notifyCode != 0) return;
  switch (id) {
    case kCmdQuit:
      if (CanClose()) {
        closeConfirmed_ = true;
        window()->close();
      }
      break;
    case kCmdInternalOutput: services_.selectInternalOutput(); break;
    case kCmdMidiOutput: services_.selectMidiPort(); break;
    case kCmdTestControls: services_.testControls(); break;
    case kCmdNameControls: services_.nameControls(); break;
    case kCmdConfigureMidiOut:
      ConfigureMidiOut(host_, model_);
      pumpMessages();
      model_.noteChange("MIDI out configuration");
      break;
    case kCmdSynchronise: synchroniseTracks(); break;
    case kCmdUndo:
      if (CompositionEdits* edits = services_.edits()) edits->undo();
      break;
    case kCmdRedo:
      if (CompositionEdits* edits = services_.edits()) edits->redo();
      break;
    case kCmdExportSound: services_.exportSound(); break;
    default: break;
  }
}

void TMain::synchroniseTracks() {
  model_.timePrompt.promptTime = {};
  int16_t first = 0;
  if (!QuesNum(host_, first, "Synchronise track", 15, 0) || first < 0) return;
  int16_t second = first + 1 > 15 ? 0 : static_cast<int16_t>(first + 1);
  if (!QuesNum(host_, second, "On track", 15, 0) || second < 0) return;
  if (!QuesTime(host_, model_.timePrompt.promptTime, "From") || model_.timePrompt.promptTime.tenths < 0) return;
  model_.insertSyncTop(first, second);
  services_.drawTrack(first);
  services_.drawTrack(second);
  model_.noteChange("synchronisation of track " + std::to_string(first));
}

bool TMain::CanClose() {
  CompositionEdits* edits = services_.edits();
  if (edits && edits->unsavedChanges()) return edits->saveChangesFirst();
  return host_.shell.message({"Quit Sonavine ?", kAppTitle, MessageIcon::None, MessageButtons::OkCancel,
                              MessageOwner::ActiveWindow}) == MessageAnswer::Ok;
}

}  // namespace sonavine
