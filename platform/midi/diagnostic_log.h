#pragma once
// The program's one diagnostic log. Quiet unless the environment variable
// SONAVINE_LOG is set: "1" writes to standard error, any other value names a
// file the lines are appended to ("0" or empty: quiet). It receives what the
// MIDI libraries (FluidSynth, alsa-lib, libjack) would print and the reason
// each device failed to open. Any thread may write to it; a line is written
// whole. The log is process-wide and owns the file it opened.

#include <string_view>

namespace sonavine {

inline constexpr const char* kLogVariable = "SONAVINE_LOG";

// Sets the log as the variable's value would (tests call it directly);
// without a call, the variable is read at the first line.
void configureLog(const char* setting);
bool logEnabled();

// One line "sonavine: SOURCE: TEXT"; a trailing newline of the text is dropped.
void logLine(std::string_view source, std::string_view text);
void logFormat(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Hands FluidSynth's, alsa-lib's and libjack's messages to the log instead
// of standard error; when the log is off they go nowhere. Called before
// each library is used.
void routeLibraryLogs();

}  // namespace sonavine
