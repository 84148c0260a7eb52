#pragma once
// The visual-sounds graph "FEN_GRAPH": working copy 0's value table as a
// curve with the random band, its value range and length, the piano
// keyboard, and play with a cursor line that follows the unit being played.
// The graph is painted from state (the cursor is a position and a flag).
// Works on the model, the output and the engine by reference; lives only
// while it runs modally and changes nothing in the loop.

#include <functional>
#include <memory>

#include "engine/playback_view.h"
#include "platform/qt/template_dialog.h"

namespace sonavine {

struct LoopEditing;
class PlaybackInputFilter;
class TPiano;
class GraphArea;

class TGraph : public TemplateDialog, public PlaybackView {
  Q_OBJECT

 public:
  // host's main window is the dialog's parent (the loop editor).
  TGraph(DialogHost& host, LoopEditing& editing);
  ~TGraph() override;

  void EvCommand(int id, int notifyCode) override;
  // Every way out (OK, Escape, the close box) silences the keyboard first.
  void done(int result) override;

  TPiano& piano() const { return *piano_; }
  GraphArea& area() const { return *area_; }

  // --- PlaybackView, while the loop plays here
  void drawTimeLine(int) override {}
  void setTrackLight(int, bool) override {}
  void setGraphCursor(int x, bool shown) override;
  void resetPlayTimeDisplay() override {}
  PlaybackInput pollInput(int& x, int& y) override;
  void pianoPress(int x, int y) override;

 protected:
  void SetupWindow() override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void play();

  LoopEditing& editing_;
  GraphArea* area_;
  TPiano* piano_;
  std::unique_ptr<PlaybackInputFilter> input_;
  int timerId_ = 0;
};

// The drawing area (control 104): black, the curve and band of working
// copy 0, and the play cursor when it shows. The first painting enables the
// keyboard.
class GraphArea : public QWidget {
 public:
  GraphArea(LoopEditing& editing, QWidget* parent);
  void setCursorLine(int x, bool shown);
  int cursorX() const { return cursorShown_ ? cursorX_ : -1; }
  // Called at every painting.
  std::function<void()> painted;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LoopEditing& editing_;
  int cursorX_ = 0;
  bool cursorShown_ = false;
};

// The editor's "Visual sounds -->" command once the table is computed: the
// graph over the editor, and the keyboard silenced when it closes.
void ShowVisualSounds(LoopEditing& editing, QWidget* editor);

}  // namespace sonavine
