#pragma once
// Scale files: a notes filter saved as 128 raw bytes, byte i for MIDI note i,
// under the normalised name with ".SCA" in the current directory. The filter
// is the caller's (the notes-filter dialog passes filterEditCopy).

#include <initializer_list>
#include <string>

#include "files/file_result.h"

namespace sonavine {

struct NotesFilter;
class Shell;

// The filter that lets through every note whose pitch class (note % 12, C
// = 0) is listed, in every octave.
NotesFilter pitchClassFilter(std::initializer_list<int> pitchClasses);

// "my scale" -> "MY_SCALE.SCA".
std::string scaleFileName(const std::string& name);

// Writes the 128 bytes through the safe save; "File error " with the file
// name as caption when the file cannot be created, "Disk or file error " when
// the bytes do not all reach it. A failed save leaves the previous file.
FileResult saveScale(const NotesFilter& filter, const std::string& name, Shell& shell);

// The folder beside the compositions that holds the common scales.
inline constexpr const char* kCommonScalesFolder = "scales";

// Reads up to 128 bytes: a shorter file changes only the notes it holds.
// A name missing from the current directory is looked for in
// kCommonScalesFolder. "File error " with the file name as caption when
// neither opens.
FileResult loadScale(NotesFilter& filter, const std::string& name, Shell& shell);

}  // namespace sonavine
