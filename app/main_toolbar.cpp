/*
 * Turns clicks on the toolbar's picture buttons into commands on the composition. ClickRelay
 * passes a click's id to EvCommand, which ends a carrying in progress and then loads, saves,
 * clears, opens a window or works the dustbin. The commands share the model, the placing state and
 * the edit history, and the history may be null, in which case its questions and records are
 * skipped. Replacing the composition follows a fixed order: the unsaved-changes question, the
 * model, the dustbin's loop, the redraw, and last the history.
 */
#include "app/main_toolbar.h"

#include <cstring>

#include <QDir>
#include <QFileDialog>
#include <QPainter>

#include "app/background_clicks.h"
#include "app/composition_edits.h"
#include "app/placing.h"
#include "app/composition_window.h"
#include "app/loops_manager.h"
#include "app/dustbin.h"
#include "engine/code_page_1252.h"
#include "engine/composition_model.h"
#include "engine/shell.h"
#include "app/main_services.h"
#include "platform/qt/click_relay.h"
#include "platform/qt/dialog_frame.h"
#include "platform/qt/dialog_builder.h"
#include "platform/qt/help_window.h"
#include "platform/qt/pump_messages.h"
#include "resources/templates/fen_princ.h"

namespace sonavine {

namespace {

// Names here are case-sensitive; the old system's were not.
constexpr char kCompositionFilter[] = "Compositions (*.SON *.son)";

// Calling an empty std::function throws std::bad_function_call, so a hook nobody filled is passed
// over here.
void call(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

std::string askCompositionFileName(QWidget* parent, const char* currentPath, bool save) {
  QFileDialog dialog(parent, save ? QStringLiteral("Save a Composition") : QStringLiteral("Load a Composition"));
  // Qt's own dialog, not the desktop's, so that it takes the frame of every
  // other dialog of the program.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowFlags(dialogWindowFlags(true));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile lets Save name a file that does not exist yet; ExistingFile makes Load accept only one
  // that does.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(QString::fromLatin1(kCompositionFilter));
  dialog.setDirectory(QDir::current());
  // strnlen stops at kPathBytes, so a path that fills its whole buffer without a terminating zero
  // is not read past its end.
  const QString proposed = QString::fromStdString(pathToUtf8({currentPath, strnlen(currentPath, kPathBytes)}));
  if (!proposed.isEmpty()) dialog.selectFile(proposed);
  // Cancelling gives an empty string, which the callers take as "do nothing".
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return compositionPathFor(dialog.selectedFiles().constFirst());
}

// A file of the current directory goes by its relative name, so that it
// fits the 77 characters of a composition path.
std::string compositionPathFor(const QString& chosen) {
  if (chosen.isEmpty()) return {};
  const QString relative = QDir::current().relativeFilePath(chosen);
  // With /home/u/songs current, /home/u/songs/a.son becomes "a.son"; /home/u/b.son would become
  // "../b.son", so the full path is kept instead.
  return (relative.startsWith(QStringLiteral("..")) ? chosen : relative).toStdString();
}

TPrinc::TPrinc(DialogHost& host, CompositionModel& model, TCompo& compo, Placing& placing, MainServices& services,
               QWidget* parent)
    : QWidget(parent), host_(host), model_(model), compo_(compo), placing_(placing), services_(services) {
  const DialogTemplate& t = templates::kFenPrinc;
  setGeometry(toPixels(t.font, t.x, t.y, t.width, t.height));
  new BackgroundClicks(this, [this] { cancelPlacingIfAny(); });
  auto* clicks = new ClickRelay(this, [this](int id) { EvCommand(id, 0); });
  for (const BuiltControl& c : buildControls(t, this, host.createButton, {})) {
    controls_.insert(c.id, c.widget);
    clicks->relay(c.widget, c.id);
  }
  // The dustbin wraps a button that buildControls has just made, so this must follow the loop.
  // placing_ gets only a plain pointer; the toolbar keeps ownership.
  dustbin_ = std::make_unique<TPoubelle>(control(kIdDustbin), placing_);
  placing_.setDustbin(dustbin_.get());
  openHelp = [this] { HelpWindow::showIndex(host_.shell, this); };
  // The path is read when the dialog is asked for, not here, so the proposal follows later loads
  // and saves.
  askFileName = [this](bool save) { return askCompositionFileName(this, model_.compositionPath, save); };
}

// This body runs before the members are destroyed, so placing_ drops its pointer while the dustbin
// still exists. placing_ must therefore outlive the toolbar.
TPrinc::~TPrinc() { placing_.setDustbin(nullptr); }

QWidget* TPrinc::control(int id) const { return controls_.value(id, nullptr); }

void TPrinc::SetupWindow() {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(128, 128, 128));
  setPalette(palette);
}

void TPrinc::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  // A one-pixel outline reaches one pixel beyond the rectangle's width and height. For a widget
  // 100 wide the rectangle is made 99 wide, and the line covers columns 0 to 99.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TPrinc::cancelPlacingIfAny() {
  if (placing_.carrying()) placing_.cancelPlacing();
}

void TPrinc::EvCommand(int id, int notifyCode) {
  // The dustbin is excepted because dustbinClick needs the carrying still in progress to know what
  // is being dropped. A non-zero notify code also cancels, but goes no further.
  if (id != kIdDustbin) cancelPlacingIfAny();
  if (notifyCode != 0) return;
  switch (id) {
    case kIdHelp: call(openHelp); break;
    case kIdLoad: {
      // Asked before the file dialog: a false answer leaves the present composition in place.
      if (edits_ && !edits_->saveChangesFirst()) break;
      const std::string path = askFileName ? askFileName(false) : std::string();
      if (path.empty()) break;
      const FileResult loaded = services_.loadComposition(path);
      placing_.forgetLoops();
      compo_.refreshComposition();
      // After Failed the history is left as it was. Any other result restarts it, with true only
      // when the load was Done.
      if (edits_ && loaded != FileResult::Failed) edits_->startHistory(loaded == FileResult::Done);
      break;
    }
    case kIdSave: save(); break;
    case kIdMenu: call(showMenu); break;
    case kIdLoops: creationOfLoops(); break;
    case kIdNewComposition: newComposition(); break;
    case kIdDustbin: placing_.dustbinClick(); break;
    default: break;
  }
}

void TPrinc::setEdits(CompositionEdits* edits) {
  edits_ = edits;
  // Lends the history this toolbar's save(), so a save made through the hook uses the same dialog,
  // caption and bookkeeping as the Save button.
  if (edits_) edits_->save = [this] { return save(); };
}

// Returns true only when the file was written. A cancelled dialog or any result but Done leaves
// the caption and the history untouched, so a caller can stop before discarding work.
bool TPrinc::save() {
  const std::string path = askFileName ? askFileName(true) : std::string();
  if (path.empty()) return false;
  if (services_.saveComposition(path) != FileResult::Done) return false;
  compo_.showCaption();
  if (edits_) edits_->saved(path);
  return true;
}

// With unsaved changes the question is whether to save them; without, the
// usual one.
void TPrinc::newComposition() {
  if (edits_ && edits_->unsavedChanges()) {
    if (!edits_->saveChangesFirst()) return;
  } else if (host_.shell.message({"New Composition ?", kAppTitle, MessageIcon::Question, MessageButtons::OkCancel,
                                  MessageOwner::Dialog}) != MessageAnswer::Ok) {
    return;
  }
  model_.clearComposition();
  // With the path emptied, the next file dialog proposes no name.
  model_.compositionPath[0] = '\0';
  placing_.forgetLoops();
  compo_.refreshComposition();
  if (edits_) edits_->newComposition();
}

// Acts on the manager's result after it has closed; the close button's 1 matches no branch and
// changes nothing.
void TPrinc::creationOfLoops() {
  const int result = TGestion::run(host_, model_, compo_, placing_);
  pumpMessages();
  if (result == kIdNewLoop) {
    model_.newLoop();
    const int16_t free = static_cast<int16_t>(model_.firstFreeSlot());
    // A negative slot means that none is free; currentSlot is then left alone and no editor opens.
    if (free < 0) {
      host_.shell.message({"The maximum number of loops for each composition is 99.", kAppTitle,
                           MessageIcon::Information, MessageButtons::Ok, MessageOwner::Dialog});
      return;
    }
    model_.currentSlot = free;
    openLoopEditor();
  } else if (result == kIdUseIt) {
    // Using an item accepts codes up to and including kSilenceCode, while modifying stops below
    // kSlots. The range is tested before loadLoop, so an invalid slot never reaches it.
    if (model_.currentSlot >= 0 && model_.currentSlot <= kSilenceCode) placing_.startPlacing(model_.currentSlot);
  } else if (result == kIdModifyIt) {
    if (model_.currentSlot >= 0 && model_.currentSlot < kSlots && model_.loadLoop(model_.currentSlot, 0))
      openLoopEditor();
  }
  pumpMessages();
}

void TPrinc::openLoopEditor() {
  if (!placing_.openLoopEditor) return;
  placing_.openLoopEditor(this);
  pumpMessages();
  // The tracks are redrawn once the editor returns, as the loops they show may have changed.
  compo_.refreshTracks();
}

}  // namespace sonavine
