#pragma once
// Dialog resource "QUES_TIME": the time prompt, used as laid out here.
// The seconds field comes first so that it has the focus when it opens.

#include "platform/qt/dialog_template.h"

namespace sonavine::templates {

inline const DialogTemplate kQuesTime{
    "QUES_TIME", "", 118, 72, 83, 63, kThinBorder | kModalFrame, DialogFont::System,
    {
        {-1, ControlKind::GrayRect, "", 2, 2, 80, 35},
        {104, ControlKind::Edit, "", 45, 23, 12, 12, kCenter | kBorder | kTabStop},
        {102, ControlKind::Edit, "", 60, 23, 8, 12, kCenter | kBorder | kTabStop},
        {103, ControlKind::Edit, "", 30, 23, 12, 12, kCenter | kBorder | kTabStop},
        {105, ControlKind::Edit, "", 15, 23, 12, 12, kCenter | kBorder | kTabStop},
        {101, ControlKind::Text, "", 4, 4, 76, 8, kCenter},
        {1, ControlKind::BitButton, "", 2, 41, 32, 20, kTabStop},
        {2, ControlKind::BitButton, "", 50, 41, 32, 20, kTabStop},
        {-1, ControlKind::Text, "h", 15, 15, 12, 8, kCenter},
        {-1, ControlKind::Text, "m", 30, 15, 12, 8, kCenter},
        {-1, ControlKind::Text, "s", 45, 15, 12, 8, kCenter},
        {-1, ControlKind::Text, "d", 60, 15, 8, 8, kCenter},
    }};

}  // namespace sonavine::templates
