#pragma once
// Dialog resource "FEN_NOM": the name prompt. Its layout is recomputed when
// it opens, from the caption and the length allowed.

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

inline const DialogTemplate kFenNom{
    "FEN_NOM", "", 100, 100, 84, 40, kTitleBar | kModalFrame, DialogFont::System,
    {
        {101, ControlKind::GrayRect, "", 2, 2, 75, 13},
        {102, ControlKind::Edit, "", 6, 3, 56, 11, kBorder | kTabStop | kAutoHScroll},
        {1, ControlKind::BitButton, "", 2, 18, 32, 20, kTabStop},
        {2, ControlKind::BitButton, "", 45, 18, 32, 20, kTabStop},
    }};

}  // namespace sonavine::templates
