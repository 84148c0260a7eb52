/*
 * Holds the layout of the controller test as a constant table. Three framed areas split the work:
 * choosing a controller by number or from the list, moving its value with the scroll bar, and
 * setting the note, channel and program to try it on. Two picture buttons sit below the last two
 * areas.
 */
#pragma once
// Dialog resource "FEN_TEST": the live test of a controller on a test note.

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

// Frames and captions share ID -1, so only position ties a caption to its field: "Chan. n°" at y
// 26 belongs to edit 106 at y 26. Move both together.
inline const DialogTemplate kFenTest{
    "FEN_TEST", "Test of the controllers", 79, 86, 213, 98, kTitleBar | kModalFrame, DialogFont::SansSerif8,
    {
        {102, ControlKind::Edit, "", 44, 7, 20, 12, kBorder | kTabStop | kAutoHScroll},
        {103, ControlKind::HorizontalScrollBar, "", 73, 34, 74, 9, kTabStop},
        {-1, ControlKind::Text, "Control", 8, 7, 36, 12},
        {-1, ControlKind::BlackFrame, "", 70, 4, 80, 54},
        {105, ControlKind::Edit, "", 187, 8, 20, 12, kBorder | kTabStop | kAutoHScroll},
        {-1, ControlKind::Text, "Note n°", 156, 8, 31, 12},
        {-1, ControlKind::BlackFrame, "", 154, 4, 55, 54},
        {-1, ControlKind::Text, "Chan. n°", 156, 26, 31, 12},
        {106, ControlKind::Edit, "", 187, 26, 20, 12, kBorder | kTabStop | kAutoHScroll},
        {107, ControlKind::Text, "", 73, 15, 74, 8, kCenter},
        {108, ControlKind::Edit, "", 187, 43, 20, 12, kBorder | kTabStop | kAutoHScroll},
        {-1, ControlKind::Text, "Prog. n°", 156, 43, 31, 12},
        {9, ControlKind::BitButton, "", 92, 67, 36, 23, kTabStop},
        {1, ControlKind::BitButton, "", 165, 67, 36, 24, kTabStop},
        {101, ControlKind::ListBox, "", 8, 23, 55, 68, kBorder | kTabStop},
        {-1, ControlKind::BlackFrame, "", 4, 4, 63, 91},
    }};

}  // namespace sonavine::templates
