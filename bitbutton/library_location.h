#pragma once
// Where the control library finds the pictures it carries.

#include <QString>

namespace sonavine {

// ":/avinedll/pictures": the pictures are compiled into libavinedll.so as Qt
// resources, so the library needs no file beside it. The prefix keeps them
// apart from an application's own ":/pictures".
Q_DECL_EXPORT QString libraryPicturesDirectory();

}  // namespace sonavine
