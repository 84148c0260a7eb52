#pragma once
// Where the control library finds the pictures it carries.

#include <QString>

namespace sonavine {

// The directory holding libavinedll.so itself (found with dladdr), so the
// pictures travel with the library wherever it is installed or built.
Q_DECL_EXPORT QString libraryDirectory();

// "<libraryDirectory()>/pictures": the build copies resources/pictures there.
Q_DECL_EXPORT QString libraryPicturesDirectory();

}  // namespace sonavine
