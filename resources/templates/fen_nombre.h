#pragma once
// Dialog resource "FEN_NOMBRE": the number prompt. Its layout is recomputed
// when it opens, from the caption and the bounds.

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

inline const DialogTemplate kFenNombre{
    "FEN_NOMBRE", "", 100, 100, 84, 45, kTitleBar | kModalFrame, DialogFont::System,
    {
        {101, ControlKind::GrayRect, "", 20, 2, 30, 18},
        {103, ControlKind::VerticalScrollBar, "", 50, 2, 9, 18},
        {102, ControlKind::Edit, "", 21, 5, 27, 11, kBorder | kTabStop | kAutoHScroll},
        {1, ControlKind::BitButton, "", 2, 23, 32, 20, kTabStop},
        {2, ControlKind::BitButton, "", 45, 23, 32, 20, kTabStop},
    }};

}  // namespace sonavine::templates
