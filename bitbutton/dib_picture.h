#pragma once
// Pictures as a dialog editor's resource loader hands them over: a
// device-independent bitmap (40-byte header, colour table, pixel bits).

#include <QImage>
#include <cstddef>

namespace sonavine {

// The bitmap held in the size bytes at data, or a null image when it is not
// one this library can show: a header size other than 40, a depth other than
// 1, 4, 8, 16, 24 or 32 bits, compressed bits, more than 256 colours, or a
// colour table or pixel rows that reach past size. The colour count is the
// header's colours-used field when non-zero, else 2, 16 or 256 for 1, 4 or
// 8 bits per pixel and none above; the bits follow the colour table.
QImage imageFromDib(const unsigned char* data, std::size_t size);

}  // namespace sonavine
