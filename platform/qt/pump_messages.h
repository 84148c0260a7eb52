#pragma once
// Lets the windows uncovered by a closed dialog or a long operation repaint
// at once, without waiting for the caller to return to the event loop.

namespace sonavine {

// Handles every event waiting now (at most 333 rounds) and returns as soon
// as none is left.
void pumpMessages();

}  // namespace sonavine
