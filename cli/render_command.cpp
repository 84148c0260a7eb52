// render FILE.SON OUT.MID [--from H:M:S:T] [--wav OUT.WAV] [--soundfont SF2] [--threads N]:
// the whole composition on the virtual clock from a fresh program start,
// recorded into a MIDI file as the composition window records it.

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/play_time.h"
#include "cli/progress_line.h"
#include "cli/session.h"
#include "engine/regular_file.h"
#include "engine/safe_write.h"
#include "platform/midi/composition_render.h"
#include "platform/midi/fluidsynth_synth.h"

namespace sonavine {
namespace {

struct RenderOptions {
  std::string composition;
  std::string midiFile;
  int32_t from = 0;
  std::string wavFile;
  std::string soundfont;
  int threads = 0;
};

bool parseThreads(const std::string& text, int& threads) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  threads = std::stoi(text);
  return threads >= 1 && threads <= kMostRenderThreads;
}

// 0 when the words make a render, else the exit code.
int parse(CommandArgs args, RenderOptions& o, std::ostream& err) {
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--from" || a == "--wav" || a == "--soundfont" || a == "--threads") {
      if (!hasValue) return 2;
      const std::string& v = args[++i];
      if (a == "--from" && !parsePlayTime(v, o.from)) {
        err << "quivelda-cli: \"" << v << "\" is not a time H:M:S:T\n";
        return 2;
      }
      if (a == "--threads" && !parseThreads(v, o.threads)) {
        err << "quivelda-cli: \"" << v << "\" is not a thread count (1 to " << kMostRenderThreads << ")\n";
        return 2;
      }
      if (a == "--wav") o.wavFile = v;
      if (a == "--soundfont") o.soundfont = v;
    } else if (a.starts_with("--")) {
      err << "quivelda-cli: unknown option \"" << a << "\"\n";
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return 2;
  o.composition = files[0];
  o.midiFile = files[1];
  if (!o.soundfont.empty() && o.wavFile.empty()) {
    err << "quivelda-cli: --soundfont goes with --wav\n";
    return 2;
  }
  if (o.threads && o.wavFile.empty()) {
    err << "quivelda-cli: --threads goes with --wav\n";
    return 2;
  }
  return 0;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return a == b;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A target is replaced whole at the end of the render: it must be a regular
// file its user may write (or none yet), and neither the composition nor
// the other target.
bool targetRefused(const std::string& target, const std::string& composition, const std::string& other,
                   std::ostream& err) {
  const char* why = nullptr;
  if (namesNoRegularFile(target))
    why = "is not a regular file";
  else if (writeProtected(target))
    why = "is write-protected";
  else if (sameFile(target, composition))
    why = "is the composition itself";
  else if (!other.empty() && sameFile(target, other))
    why = "is both the MIDI and the WAV file";
  if (why) err << "quivelda-cli: \"" << target << "\" " << why << "\n";
  return why != nullptr;
}

}  // namespace

int renderCommand(CommandArgs args, std::ostream&, std::ostream& err) {
  RenderOptions o;
  if (const int code = parse(args, o, err)) return code;
  if (targetRefused(o.midiFile, o.composition, o.wavFile, err) ||
      (!o.wavFile.empty() && targetRefused(o.wavFile, o.composition, "", err)))
    return 1;
  CliSession session(err);
  if (!session.load(o.composition)) return 1;

  RenderRequest request;
  request.from = o.from;
  request.midiFile = o.midiFile;
  request.wavFile = o.wavFile;
  request.threads = o.threads;
  if (!o.wavFile.empty()) request.soundfont = o.soundfont.empty() ? findSoundfont() : o.soundfont;
  if (namesNoRegularFile(request.soundfont)) {
    err << "quivelda-cli: the soundfont \"" << request.soundfont << "\" is not a regular file\n";
    return 1;
  }
  // The WAV takes its time (most of a minute for an hour of music): say how far it is.
  std::unique_ptr<ProgressLine> progress;
  std::function<void(const RenderProgress&)> showProgress;
  if (!o.wavFile.empty()) {
    progress = std::make_unique<ProgressLine>();
    showProgress = [&progress](const RenderProgress& p) {
      const int32_t total = std::max<int32_t>(p.totalTenths, 1);
      progress->update("rendering " + formatTenths(p.doneTenths) + " / " + formatTenths(p.totalTenths) + "  " +
                           std::to_string(std::min<int64_t>(int64_t(p.doneTenths) * 100 / total, 100)) + " %",
                       p.finished);
      if (p.finished) progress->finish();
    };
  }
  switch (renderComposition(session.model, session.shell, request, showProgress)) {
    case RenderOutcome::Rendered:
    case RenderOutcome::Cancelled:
      break;
    case RenderOutcome::RenderedWithFault:
      // The play told the user what went wrong; the exit code says it too.
      return 1;
    case RenderOutcome::SoundfontNotLoaded:
      err << "quivelda-cli: cannot load the soundfont \"" << (request.soundfont.empty() ? "(none found)" : request.soundfont)
          << "\"\n";
      return 1;
    case RenderOutcome::MidiNotWritten:
      err << "quivelda-cli: cannot write the MIDI file \"" << o.midiFile << "\"\n";
      return 1;
    case RenderOutcome::WavNotWritten:
      err << "quivelda-cli: cannot write the WAV file \"" << o.wavFile << "\"\n";
      return 1;
    case RenderOutcome::WavAtLimit:
      err << "quivelda-cli: the WAV file \"" << o.wavFile << "\" stops at its limit of 1 GiB\n";
      return 1;
  }
  return 0;
}

}  // namespace sonavine
