#pragma once
// The composition file (".SON"): the file-name rule, loading and saving.
// Works on the model by reference; owns nothing.

#include <string>

#include "files/file_result.h"

namespace sonavine {

class CompositionModel;
class ConfigurationFile;

// The file-name rule, checked on an upper-cased copy; the name itself is
// left as typed. Shows "Bad file name" and returns false on rejection.
bool checkFileName(CompositionModel& model, const std::string& name);

// Replaces the composition in memory by the file's content, slot by slot
// and track by track: a load that stops on a short read keeps what arrived.
// A load that stopped keeps the new path in compositionPath. When config is
// given, a successful load records the path in it (the command-line tool
// passes none).
FileResult loadComposition(CompositionModel& model, const std::string& path, ConfigurationFile* config);

// Writes the composition through the safe save, so a failed save leaves the
// previous file as it was. A successful save makes path the composition's,
// as a load does: compositionPath, and the configuration when given.
FileResult saveComposition(CompositionModel& model, const std::string& path, ConfigurationFile* config = nullptr);

}  // namespace sonavine
