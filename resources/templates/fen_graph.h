#pragma once
// Dialog resource "FEN_GRAPH": the visual-sounds graph with its drawing
// area (104, 496 x 294 pixels) and the piano keyboard (106).

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

inline const DialogTemplate kFenGraph{
    "FEN_GRAPH", "Visual sounds", 4, 19, 306, 165, kTitleBar | kModalFrame, DialogFont::System,
    {
        {1, ControlKind::BitButton, "", 11, 108, 32, 20, kTabStop},
        {104, ControlKind::BlackRect, "", 54, 5, 248, 147},
        {101, ControlKind::Text, "", 17, 144, 34, 8, kCenter},
        {102, ControlKind::Text, "", 17, 5, 34, 8, kCenter},
        {103, ControlKind::Text, "", 225, 155, 22, 8, kCenter},
        {105, ControlKind::Text, "units of time", 249, 155, 53, 8},
        {-1, ControlKind::Text, "on", 211, 155, 13, 8},
        {9, ControlKind::BitButton, "", 11, 26, 32, 20, kTabStop},
        {106, ControlKind::OwnerDrawButton, "", 3, 59, 49, 35},
    }};

}  // namespace sonavine::templates
