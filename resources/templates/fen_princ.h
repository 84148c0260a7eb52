#pragma once
// Dialog resource "FEN_PRINC": the main toolbar, a child of the main window.
// The buttons take the size of their pictures.

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

inline const DialogTemplate kFenPrinc{
    "FEN_PRINC", "", 5, 2, 307, 25, kThinBorder, DialogFont::System,
    {
        {10, ControlKind::BitButton, "", 3, 2, 32, 20},
        {11, ControlKind::BitButton, "", 49, 2, 32, 20},
        {4, ControlKind::BitButton, "", 95, 2, 32, 20},
        {13, ControlKind::BitButton, "", 144, 2, 20, 20},
        {5, ControlKind::BitButton, "", 181, 2, 32, 20},
        {12, ControlKind::BitButton, "", 227, 2, 32, 20},
        {3, ControlKind::BitButton, "", 273, 2, 32, 20},
    }};

}  // namespace sonavine::templates
