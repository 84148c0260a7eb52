/*
 * Builds, saves and loads notes filters as named files. Saving and loading both pass the name
 * through scaleFileName, so what was saved under a name is found again under it.
 */
#include "files/scale_file.h"

#include "engine/file_names.h"
#include "engine/loop_record.h"
#include "engine/program_file.h"
#include "engine/reports.h"
#include "engine/safe_write.h"

namespace sonavine {

NotesFilter pitchClassFilter(std::initializer_list<int> pitchClasses) {
  NotesFilter f;
  // Pitch class 0 sets notes 0, 12, 24 and so on up to 120. A number outside 0 to 11 matches no
  // note.
  for (int note = 0; note < kNotesFilterSize; ++note)
    for (int pc : pitchClasses)
      if (note % 12 == pc) f.allowed[note] = 1;
  return f;
}

std::string scaleFileName(const std::string& name) { return normaliseFileName(name) + ".SCA"; }

FileResult saveScale(const NotesFilter& filter, const std::string& name, Shell& shell) {
  const std::string fileName = scaleFileName(name);
  const FilterBytes bytes = encodeFilter(filter);
  switch (saveFileSafely(fileName, bytes)) {
    case SaveResult::Saved: return FileResult::Done;
    case SaveResult::NotCreated: reportFileError(shell, fileName); break;
    case SaveResult::NotWritten: reportDiskError(shell); break;
  }
  return FileResult::Failed;
}

FileResult loadScale(NotesFilter& filter, const std::string& name, Shell& shell) {
  const std::string fileName = scaleFileName(name);
  // The working folder's own scales come first; the common scales wait in
  // its "scales" folder, out of the way of the user's files.
  ProgramFile file;
  if (!file.open(fileName, ProgramFile::Mode::Read) &&
      !file.open(std::string(kCommonScalesFolder) + "/" + fileName, ProgramFile::Mode::Read)) {
    reportFileError(shell, fileName);
    return FileResult::Failed;
  }
  // The buffer starts as the current filter, not as zeros, because the read may deliver fewer
  // bytes: after a 60-byte file, notes 60 to 127 keep their present setting.
  FilterBytes bytes = encodeFilter(filter);
  file.read(bytes.data(), bytes.size());
  file.close();
  filter = decodeFilter(bytes);
  return FileResult::Done;
}

}  // namespace sonavine
