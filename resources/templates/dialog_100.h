#pragma once
// Dialog resource 100 of the control library: the style dialog a dialog
// editor opens on one BitButton (its identifier and its text).

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

inline const DialogTemplate kDialog100{
    "100", "Bouton VELDO", 120, 45, 95, 90, kTitleBar | kModalFrame, DialogFont::System,
    {
        {-1, ControlKind::BlackFrame, "", 4, 3, 87, 20},
        {-1, ControlKind::Text, "1 à 99 = Boutons Bitmaps", 5, 4, 86, 8},
        {-1, ControlKind::Text, "100 à 199 = Leds Rouges", 5, 14, 85, 8},
        {-1, ControlKind::Text, "ID du contrôle :", 9, 32, 60, 8},
        {101, ControlKind::Edit, "", 66, 30, 21, 12, kBorder | kTabStop | kAutoHScroll},
        {-1, ControlKind::Text, "Texte du contrôle :", 9, 47, 77, 8, kCenter},
        {102, ControlKind::Edit, "", 5, 56, 85, 12, kBorder | kTabStop | kAutoHScroll},
        {1, ControlKind::PushButton, "OK", 4, 73, 39, 14, kTabStop},
        {2, ControlKind::PushButton, "Annuler", 52, 73, 39, 14, kTabStop},
    }};

}  // namespace sonavine::templates
