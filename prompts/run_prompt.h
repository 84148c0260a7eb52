#pragma once
// The way all three prompts run: the window active at the call is disabled
// while the prompt is open and enabled again afterwards, if it still exists.

namespace sonavine {

class TemplateDialog;

// Runs the dialog modally; true unless it ended with Cancel (2).
bool runPrompt(TemplateDialog& dialog);

}  // namespace sonavine
