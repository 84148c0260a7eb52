/*
 * Lays out the MIDI output settings as a constant table in three bands: message choices on top,
 * clock, tempo and time base in the middle, and the closing button below. The two edit fields
 * start empty and hold no limits here, so values and checks have to come from the code using the
 * dialog.
 */
#pragma once
// Dialog resource "FEN_CONFIG": the MIDI-out settings.

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

// The frames only 3 units high act as separator lines, at y 49 and 131. IDs don't follow the
// screen order: Tempo is 106 but stands above TimeBase, 105.
inline const DialogTemplate kFenConfig{
    "FEN_CONFIG", "MIDI OUT", 96, 16, 112, 181, kTitleBar | kModalFrame, DialogFont::System,
    {
        {101, ControlKind::RadioButton, "Program Change", 6, 4, 100, 12, kTabStop},
        {102, ControlKind::RadioButton, "Start", 6, 19, 100, 12, kTabStop},
        {103, ControlKind::RadioButton, "Stop", 6, 33, 95, 12, kTabStop},
        {104, ControlKind::RadioButton, "Timing Clock", 18, 56, 75, 12, kTabStop},
        {-1, ControlKind::Text, "Tempo :", 31, 73, 29, 8},
        {106, ControlKind::Edit, "", 61, 71, 20, 12, kBorder | kTabStop | kAutoHScroll},
        {1, ControlKind::BitButton, "", 41, 146, 32, 20, kTabStop},
        {-1, ControlKind::Text, "TimeBase :", 24, 116, 37, 8, kRight},
        {105, ControlKind::Edit, "", 62, 114, 20, 12, kBorder | kTabStop | kAutoHScroll},
        {-1, ControlKind::Text, "You can put a Timebase\n of 0 if you want millisecond based timestamps-record", 9, 85,
         94, 26, kCenter},
        {-1, ControlKind::BlackFrame, "", 2, 49, 109, 3},
        {-1, ControlKind::BlackFrame, "", 2, 131, 109, 3},
    }};

}  // namespace sonavine::templates
