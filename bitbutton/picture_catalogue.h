#pragma once
// The pictures the control library carries, by number, with their sizes in
// pixels. The generator draws exactly these and the library looks them up as
// "<number>.png"; the build compiles every numbered PNG into the library.

#include <array>

namespace sonavine {

struct CataloguedPicture {
  int number;
  int width;
  int height;
};

// Normal pictures are numbered from 1000, pressed ones 2000 higher, lit ones
// 4000 higher; 100 is the dialog-editor palette picture and 101 the pattern of
// the disabled look.
inline constexpr std::array<CataloguedPicture, 34> kPictureCatalogue{{
    {100, 20, 20},   {101, 8, 8},
    {1000, 63, 39},  {3000, 63, 39},  {5000, 63, 39},
    {1001, 63, 39},  {3001, 63, 39},
    {1002, 63, 39},  {3002, 63, 39},
    {1003, 63, 39},  {3003, 63, 39},
    {1004, 63, 39},  {3004, 63, 39},
    {1005, 63, 39},  {3005, 63, 39},
    {1006, 63, 39},  {3006, 63, 39},
    {1007, 63, 39},  {3007, 63, 39},
    {1009, 63, 39},  {3009, 63, 39},  {5009, 63, 39},
    {1010, 63, 39},  {3010, 63, 39},
    {1011, 63, 39},  {3011, 63, 39},
    {1012, 63, 39},  {3012, 63, 39},
    {1013, 40, 39},  {3013, 40, 39},  {5013, 40, 39},
    {1100, 17, 17},  {3100, 17, 17},  {5100, 17, 17},
}};

}  // namespace sonavine
