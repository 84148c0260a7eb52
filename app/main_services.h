#pragma once
// What the main window calls in the rest of the program: the MIDI output,
// the configuration and composition files, the composition window and the
// drag and drop. The application implements them; the window holds them by
// reference and the application owns them.

#include <string>

#include "files/file_result.h"

class QWidget;

namespace sonavine {

class CompositionEdits;
class TMain;

class MainServices {
 public:
  virtual ~MainServices() = default;

  // Creates the toolbar and the composition window in the main window and
  // returns the toolbar's MENU button, under which the menu opens; null when
  // the main window stands alone.
  virtual QWidget* createWindows(TMain& main) = 0;

  // Start-up, in the order the main window calls them.
  virtual void findOutputs() = 0;
  virtual void readConfiguration() = 0;
  virtual bool outputPresent() = 0;
  virtual void openRememberedOutput() = 0;
  virtual void sendControllerDefaults() = 0;
  // The window's one way to load and to save a composition (at start-up and
  // from the toolbar): what succeeds becomes compositionPath and is
  // recorded in the configuration file.
  virtual FileResult loadComposition(const std::string& path) = 0;
  virtual FileResult saveComposition(const std::string& path) = 0;

  // Menu commands.
  virtual void selectInternalOutput() = 0;
  virtual void selectMidiPort() = 0;
  virtual void testControls() = 0;  // 104
  virtual void nameControls() = 0;  // 105

  // The composition window and the carrying of an item to a track.
  virtual void refreshComposition() = 0;
  virtual void drawTrack(int track) = 0;
  virtual bool placingMode() = 0;
  virtual void cancelPlacing() = 0;

  // Undo and redo, and the unsaved-changes guard; none (the items greyed,
  // no guard) where the main window stands alone.
  virtual CompositionEdits* edits() { return nullptr; }
  // "Export sound (WAV)...": asks for the file and renders the composition
  // into it. Where the program has no synthesiser it cannot, and its item
  // is greyed.
  virtual bool canExportSound() const { return false; }
  virtual void exportSound() {}
};

}  // namespace sonavine
