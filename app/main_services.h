#pragma once
// What the main window calls in the rest of the program: the MIDI output,
// the configuration and composition files, the composition window and the
// drag and drop. The application fills these from its objects; a step left
// empty is skipped, so the window also runs where a part is not built.

#include <functional>
#include <string>

class QWidget;

namespace sonavine {

class TMain;

struct MainServices {
  // Creates the toolbar and the composition window in the main window;
  // returns the toolbar's MENU button, under which the menu opens.
  std::function<QWidget*(TMain& main)> createWindows;

  // Start-up, in the order the main window calls them.
  std::function<void()> findOutputs;
  std::function<void()> readConfiguration;
  std::function<bool()> outputPresent;
  std::function<void()> openRememberedOutput;
  std::function<void()> sendControllerDefaults;
  std::function<void(const std::string& path)> loadComposition;

  // Menu commands.
  std::function<void()> selectInternalOutput;
  std::function<void()> selectMidiPort;
  std::function<void()> testControls;    // 104
  std::function<void()> nameControls;    // 105

  // The composition window and the carrying of an item to a track.
  std::function<void()> refreshComposition;
  std::function<void(int track)> drawTrack;
  std::function<bool()> placingMode;
  std::function<void()> cancelPlacing;
};

}  // namespace sonavine
