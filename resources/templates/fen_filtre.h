/*
 * Builds the note filter's layout in code when the constant is initialised, since its 128 note
 * buttons follow a regular grid. A loop adds each octave row between its two labels, then the
 * command buttons are appended.
 */
#pragma once
// Dialog resource "FEN_FILTRE": the notes filter. One radio button per MIDI
// note (ID 101 + note) in eleven octave rows labelled on both sides.

#include <iterator>
#include <string>

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

inline const DialogTemplate kFenFiltre = [] {
  DialogTemplate t{"FEN_FILTRE", "NOTES FILTER", 26, 23, 300, 225, kTitleBar | kModalFrame, DialogFont::SansSerif8, {}};
  static const char* const kNames[12] = {"C", "C+", "D", "D+", "E", "F", "F+", "G", "G+", "A", "A+", "B"};
  for (int row = 0; row < 11; ++row) {
    // The last row sits at 183, one unit below the regular step of 18, which would give 182.
    const int y = row < 10 ? 2 + 18 * row : 183;
    const std::string octave = std::to_string(row - 2);
    t.controls.push_back({-1, ControlKind::Text, octave, 8, y + 1, 16, 9, kCenter});
    // Row 10 stops after G, note 127, ID 228. A full twelve columns would run on to IDs 229 to
    // 232, which the command buttons below use. Note 60 is row 5, column 0: ID 161, labelled
    // octave 3.
    for (int column = 0; column < 12 && 12 * row + column < 128; ++column)
      t.controls.push_back(
          {101 + 12 * row + column, ControlKind::RadioButton, kNames[column], 28 + 21 * column, y, 18, 12, kTabStop});
    t.controls.push_back({-1, ControlKind::Text, octave, 276, y + 1, 16, 9, kCenter});
  }
  const ControlTemplate buttons[] = {
      {1, ControlKind::DefaultPushButton, "OK", 8, 205, 32, 14, kTabStop},
      {229, ControlKind::PushButton, "Save Scale", 47, 205, 45, 14, kTabStop},
      {231, ControlKind::PushButton, "Clear all", 99, 205, 45, 14, kTabStop},
      {232, ControlKind::PushButton, "Set all", 151, 205, 45, 14, kTabStop},
      {230, ControlKind::PushButton, "Load Scale", 203, 205, 50, 14, kTabStop},
      {2, ControlKind::PushButton, "Cancel", 260, 205, 32, 14, kTabStop},
  };
  t.controls.insert(t.controls.end(), std::begin(buttons), std::end(buttons));
  return t;
}();

}  // namespace sonavine::templates
