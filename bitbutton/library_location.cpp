/*
 * Names the Qt resource folder that holds the library's own pictures.
 */
#include "bitbutton/library_location.h"

namespace sonavine {

QString libraryPicturesDirectory() { return QStringLiteral(":/avinedll/pictures"); }

}  // namespace sonavine
