/*
 * Gives the layout data for the composition window as one constant table: a column of sixteen
 * numbered buttons, then the volume bar, the time readout, the total duration button and the
 * recording switch. No behaviour is attached here; code finds a control by its ID, so the IDs are
 * the contract with the window, while controls marked -1 share that value and can't be told apart
 * by it.
 */
#pragma once
// Dialog resource "FEN_COMPO": the composition window, a child of the main
// window. Its track views, time line and readout are placed in pixels by the
// window itself.

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

// Buttons 101 to 116 follow one rule: number n has ID 101 + n and y = 1 + 11 * n, so ".15." is 116
// at y 166. Keep the IDs consecutive if a row is changed.
inline const DialogTemplate kFenCompo{
    "FEN_COMPO", "", 5, 29, 307, 202, kThinBorder, DialogFont::System,
    {
        {9, ControlKind::BitButton, "", 6, 181, 32, 20},
        {101, ControlKind::BitButton, ".00.", 7, 1, 22, 9},
        {102, ControlKind::BitButton, ".01.", 7, 12, 22, 9},
        {103, ControlKind::BitButton, ".02.", 7, 23, 22, 9},
        {104, ControlKind::BitButton, ".03.", 7, 34, 22, 9},
        {105, ControlKind::BitButton, ".04.", 7, 45, 22, 9},
        {106, ControlKind::BitButton, ".05.", 7, 56, 22, 9},
        {107, ControlKind::BitButton, ".06.", 7, 67, 22, 9},
        {108, ControlKind::BitButton, ".07.", 7, 78, 22, 9},
        {109, ControlKind::BitButton, ".08.", 7, 89, 22, 9},
        {110, ControlKind::BitButton, ".09.", 7, 100, 22, 9},
        {111, ControlKind::BitButton, ".10.", 7, 111, 22, 9},
        {112, ControlKind::BitButton, ".11.", 7, 122, 22, 9},
        {113, ControlKind::BitButton, ".12.", 7, 133, 22, 9},
        {114, ControlKind::BitButton, ".13.", 7, 144, 22, 9},
        {115, ControlKind::BitButton, ".14.", 7, 155, 22, 9},
        {116, ControlKind::BitButton, ".15.", 7, 166, 22, 9},
        {135, ControlKind::Text, "00/00/00", 260, 186, 38, 9, kCenter},
        {144, ControlKind::PushButton, "", 25, 175, 7, 5},
        {143, ControlKind::VerticalScrollBar, "", 293, 48, 12, 91},
        {137, ControlKind::PushButton, "Total duration :", 193, 181, 65, 19},
        {-1, ControlKind::Text, "Vol", 293, 39, 12, 9, kCenter},
        {-1, ControlKind::BlackRect, "", 125, 182, 56, 17},
        {145, ControlKind::RadioButton, "Record MIDI file", 51, 183, 61, 16},
        {-1, ControlKind::BlackFrame, "", 49, 181, 64, 19},
    }};

}  // namespace sonavine::templates
