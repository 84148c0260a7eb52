#pragma once
// A dialog resource as data: the dialog's caption, frame and font, and its
// controls with ids, kinds, texts, positions and sizes in dialog units.
// The tables themselves live in resources/templates/.

#include <string>
#include <vector>

namespace sonavine {

enum class ControlKind {
  Text,            // static text
  GrayRect,        // static filled grey rectangle
  BlackFrame,      // static black outline
  BlackRect,       // static filled black rectangle
  GroupBox,
  PushButton,      // a plain push button (not from the control library)
  DefaultPushButton,
  OwnerDrawButton,  // drawn by the dialog: always made by the dialog's own maker
  ListBox,         // single selection, not sorted; notifies double clicks
  Edit,
  RadioButton,     // not automatic: the dialog sets the check mark itself
  VerticalScrollBar,
  HorizontalScrollBar,
  BitButton,       // from the control library
};

// Style bits of a control, as the template names them.
enum ControlStyle : unsigned {
  kLeft = 0,
  kCenter = 1u << 0,
  kRight = 1u << 1,
  kBorder = 1u << 2,
  kTabStop = 1u << 3,
  kAutoHScroll = 1u << 4,
};

// The dialog's own style.
enum DialogStyle : unsigned {
  kTitleBar = 1u << 0,
  kModalFrame = 1u << 1,
  kThinBorder = 1u << 2,
};

// The font whose base units turn dialog units into pixels.
enum class DialogFont { System, SansSerif8 };

struct ControlTemplate {
  int id = -1;
  ControlKind kind = ControlKind::Text;
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  unsigned style = 0;
};

struct DialogTemplate {
  std::string name;     // "FEN_CONFIG"
  std::string caption;
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  unsigned style = kTitleBar | kModalFrame;
  DialogFont font = DialogFont::System;
  std::vector<ControlTemplate> controls;
};

}  // namespace sonavine
