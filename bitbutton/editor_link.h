#pragma once
// What the editor side told the library through editor_interface.h: whether
// its controls are shown inside a dialog editor, and the editor's loader of
// the edited project's resources. One of each per process.

#include <QPixmap>

#include "bitbutton/editor_interface.h"

namespace sonavine {

void recordEditorLoader(AvineResourceLoader loader);
void setRunsInEditor(bool inEditor);
bool runsInEditor();

// Picture N of the project being edited, asked of the editor's loader (which
// hands the block over; it is freed here). Null when no loader is recorded,
// the project has no such picture or its bitmap is malformed (dib_picture.h).
QPixmap editorPicture(int number);

}  // namespace sonavine
