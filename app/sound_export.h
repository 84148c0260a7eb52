#pragma once
// "Export sound (WAV)...": the composition rendered to a WAV file by the
// renderer of quivelda-cli render --wav, on a worker thread behind a
// progress dialog that shows the time done and can cancel. The worker plays
// a copy of the composition, so the windows stay live and nothing they do
// reaches the render. Borrows the host and the model for the call.

#include <string>

#include "platform/midi/composition_render.h"
#include "platform/qt/dialog_host.h"

class QWidget;

namespace sonavine {

class CompositionModel;

// The file dialog for the WAV, in the current directory, proposing the
// composition's name with ".wav"; empty when the user gave none.
std::string askSoundFileName(QWidget* parent, const char* compositionPath);

// Renders to wavPath with the soundfont (the one the command-line tool
// finds, by default) and tells the user what went wrong, if anything. A
// cancelled export writes nothing and leaves an older file of that name.
RenderOutcome exportSound(DialogHost& host, const CompositionModel& model, const std::string& wavPath,
                          QWidget* parent, const std::string& soundfont = {});

}  // namespace sonavine
