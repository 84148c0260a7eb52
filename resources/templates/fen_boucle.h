/*
 * Lays out a dialog as constant data, with no behaviour of its own: one template object holds the
 * window's place, size and style, then a list of controls. Each row gives an identifier, a kind, a
 * caption, then x, y, width and height, and in many rows style flags. Controls that share the
 * identifier -1 are fixed captions and group boxes, while the rest have unique numbers. Nothing
 * but position ties a caption to its field, so the two must be moved together.
 */
#pragma once
// Dialog resource "FEN_BOUCLE": the loop editor. The title is the loop's
// name, set when the dialog opens.

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

namespace fen_boucle {
// Shared by every edit box below, so a change here alters them all. Horizontal scrolling lets an
// entry run longer than its box, which matters for boxes only 20 units wide. The nested namespace
// keeps this short name from clashing with one in another template header.
constexpr unsigned kField = kBorder | kTabStop | kAutoHScroll;
}

// List order is not screen order: buttons 105 and 106 come late but close the formula row at x =
// 185 and 198. Spacing is tight, so check x + width before moving anything: "Y moving from" ends
// at 14 + 57 = 71, exactly where field 117 starts, and field 121 ends at 149 + 29 = 178, one unit
// before "units". An ampersand marks the next character as the shortcut, hence i, o, s and c for
// the four sine and cosine buttons; a new caption needs a character not yet taken.
inline const DialogTemplate kFenBoucle{
    "FEN_BOUCLE", "", 56, 8, 215, 196, kTitleBar | kModalFrame, DialogFont::System,
    {
        {1, ControlKind::BitButton, "", 2, 174, 32, 20, kTabStop},
        {9, ControlKind::BitButton, "", 78, 174, 32, 20, kTabStop},
        {101, ControlKind::Edit, "", 5, 15, 20, 12, fen_boucle::kField},
        {102, ControlKind::RadioButton, "Notes ->", 35, 14, 36, 12, kTabStop},
        {103, ControlKind::Edit, "", 94, 14, 20, 12, fen_boucle::kField},
        {104, ControlKind::RadioButton, "Control -->", 128, 14, 51, 12, kTabStop},
        {126, ControlKind::Edit, "", 190, 14, 20, 12, fen_boucle::kField},
        {127, ControlKind::Text, "", 7, 60, 201, 9, kCenter},
        {107, ControlKind::PushButton, "&Y", 7, 71, 11, 11, kTabStop},
        {108, ControlKind::PushButton, "&Z", 21, 71, 11, 11, kTabStop},
        {113, ControlKind::PushButton, "&+", 132, 71, 11, 11, kTabStop},
        {114, ControlKind::PushButton, "&---", 146, 71, 10, 11, kTabStop},
        {115, ControlKind::PushButton, "&x", 159, 71, 10, 11, kTabStop},
        {116, ControlKind::PushButton, "&/", 172, 71, 10, 11, kTabStop},
        {109, ControlKind::PushButton, "s&inY", 35, 71, 22, 11, kTabStop},
        {110, ControlKind::PushButton, "c&osY", 60, 71, 21, 11, kTabStop},
        {111, ControlKind::PushButton, "&sinZ", 84, 71, 22, 11, kTabStop},
        {112, ControlKind::PushButton, "&cosZ", 109, 71, 20, 11, kTabStop},
        {117, ControlKind::Edit, "", 71, 86, 28, 12, fen_boucle::kField},
        {118, ControlKind::Edit, "", 109, 85, 28, 12, fen_boucle::kField},
        {119, ControlKind::Edit, "", 71, 103, 28, 12, fen_boucle::kField},
        {120, ControlKind::Edit, "", 109, 102, 28, 12, fen_boucle::kField},
        {121, ControlKind::Edit, "", 149, 93, 29, 12, fen_boucle::kField},
        {122, ControlKind::Edit, "", 94, 136, 27, 12, fen_boucle::kField},
        {123, ControlKind::Edit, "", 135, 136, 28, 12, fen_boucle::kField},
        {124, ControlKind::PushButton, "Visual sounds -->", 116, 174, 96, 20, kTabStop},
        {125, ControlKind::Edit, "", 177, 155, 28, 12, fen_boucle::kField},
        {-1, ControlKind::Text, "Prog. :", 72, 16, 22, 8},  // clear of "Notes ->" and of field 103
        {-1, ControlKind::GroupBox, "Variation of the value", 2, 34, 211, 136},
        {-1, ControlKind::Text, "random space", 127, 157, 47, 8},
        {-1, ControlKind::Text, "to", 101, 105, 6, 8},
        {-1, ControlKind::Text, "in", 139, 95, 9, 8},
        {-1, ControlKind::Text, "and", 122, 138, 12, 8},
        {-1, ControlKind::Text, "between", 61, 138, 32, 8},
        {-1, ControlKind::Text, "N\u00b0:", 178, 16, 12, 8},
        {-1, ControlKind::GroupBox, "Chan.", 2, 3, 26, 27},
        {-1, ControlKind::GroupBox, "Type", 33, 3, 180, 27},
        {-1, ControlKind::Text, "to", 101, 88, 6, 8},
        {-1, ControlKind::Text, "Z moving from", 14, 105, 57, 8},
        {-1, ControlKind::Text, "Y moving from", 14, 88, 57, 8},
        {105, ControlKind::PushButton, "&(", 185, 71, 10, 11, kTabStop},
        {106, ControlKind::PushButton, "&)", 198, 71, 10, 11, kTabStop},
        {2, ControlKind::BitButton, "", 40, 174, 32, 20, kTabStop},
        {128, ControlKind::PushButton, "&<--- Correction", 149, 46, 59, 11, kTabStop},
        {129, ControlKind::PushButton, "--> Cancel <--", 7, 46, 59, 11, kTabStop},
        {-1, ControlKind::Text, "Formula", 88, 52, 39, 8},
        {132, ControlKind::RadioButton, "symetrical", 9, 137, 44, 11, kTabStop},
        {133, ControlKind::Edit, "", 66, 155, 28, 12, fen_boucle::kField},
        {-1, ControlKind::Text, "random time", 19, 157, 44, 8},
        {-1, ControlKind::Text, "units", 179, 96, 22, 8},  // clear of field 121
        {-1, ControlKind::Text, "1 unit moving from", 13, 122, 58, 8},
        {130, ControlKind::Edit, "", 71, 120, 28, 12, fen_boucle::kField},
        {-1, ControlKind::Text, "100th of seconds", 140, 121, 62, 8},
        {-1, ControlKind::Text, "to", 101, 122, 5, 8},
        {131, ControlKind::Edit, "", 109, 119, 28, 12, fen_boucle::kField},
        {134, ControlKind::PushButton, "Filter", 171, 136, 34, 12, kTabStop},
    }};

}  // namespace sonavine::templates
