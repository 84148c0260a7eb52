#pragma once
// Listening to the loop under edit, as the editor and the graph both do:
// working copy 0 alone on track 0 through runPlayback, the play button lit
// meanwhile, track 0 at velocity 127 for the play (its own velocity back
// afterwards) and left inactive at the end.

class QWidget;

namespace sonavine {

struct LoopEditing;
class PlaybackView;

// With graphCursor the engine moves the view's cursor columnStep pixels per
// unit. Nothing plays when the program has no clock to play on.
void playSingleLoop(LoopEditing& editing, QWidget* playButton, PlaybackView& view, bool graphCursor = false,
                    double columnStep = 0);

}  // namespace sonavine
