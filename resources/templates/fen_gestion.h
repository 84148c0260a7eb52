/*
 * Describes the loop manager as constant data: a list on the left, and on the right the button for
 * a new loop, the three actions on an existing one and the closing button. The list has no entries
 * here and must be filled at run time.
 */
#pragma once
// Dialog resource "FEN_GESTION": the loops-memory manager.

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

// "Use it", "Modify it" and "Delete it" are grouped apart from "New loop", which needs no entry
// picked in the list.
inline const DialogTemplate kFenGestion{
    "FEN_GESTION", "Loops present in memory", 37, 16, 176, 184, kTitleBar | kModalFrame, DialogFont::System,
    {
        {101, ControlKind::ListBox, "", 5, 14, 86, 167, kBorder | kTabStop},
        {-1, ControlKind::Text, "Loops", 6, 4, 76, 8, kCenter},
        {102, ControlKind::PushButton, "New loop", 106, 20, 58, 14, kTabStop},
        {-1, ControlKind::GroupBox, "Type of action", 99, 48, 70, 83},
        {103, ControlKind::PushButton, "Use it", 108, 60, 50, 14, kTabStop},
        {104, ControlKind::PushButton, "Modify it", 108, 86, 50, 14, kTabStop},
        {105, ControlKind::PushButton, "Delete it", 108, 112, 50, 14, kTabStop},
        {1, ControlKind::BitButton, "", 119, 148, 32, 20, kTabStop},
        {-1, ControlKind::GroupBox, "", 99, 9, 71, 32},
    }};

}  // namespace sonavine::templates
