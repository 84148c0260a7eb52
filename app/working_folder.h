#pragma once
// The program works in its current directory: started from a terminal, the
// one it was started in. Started from the desktop menu (whose current
// directory is the home folder) it works in ~/Sonavine instead, so that its
// configuration, compositions, scales and MIDI files live together and not
// scattered over the home folder. The first such start makes the folder,
// with the demo composition (which the default configuration then loads) and
// a "scales" folder of common scales.

#include <QString>

namespace sonavine {

// Where the installed demo and scales are, beside the program's own folder
// (the build tree's share/sonavine, or the installed one); empty when none.
QString sharedDataFolder();

// Makes home/Sonavine when it is missing, filled from dataFolder (its
// CPPP1.SON and scales/*.SCA), and makes it the current directory. An
// existing folder is entered as it is. On failure the current directory
// stays and the returned text says why; empty on success.
QString enterDesktopFolder(const QString& home, const QString& dataFolder);

}  // namespace sonavine
