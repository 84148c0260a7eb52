// render FILE.SON OUT.MID [--from H:M:S:T] [--wav OUT.WAV] [--soundfont SF2]:
// the whole composition on the virtual clock from a fresh program start,
// recorded into a MIDI file as the composition window records it.

#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/performance.h"
#include "engine/play_clock.h"

namespace sonavine {
namespace {

class QuietView : public PlaybackView {
 public:
  void drawTimeLine(int) override {}
  void setTrackLight(int, bool) override {}
  void setGraphCursor(int, bool) override {}
  void resetPlayTimeDisplay() override {}
  PlaybackInput pollInput(int&, int&) override { return PlaybackInput::None; }
};

struct RenderOptions {
  std::string composition;
  std::string midiFile;
  int32_t from = 0;
  std::string wavFile;
  std::string soundfont;
};

// 0 when the words make a render, else the exit code.
int parse(CommandArgs args, RenderOptions& o, std::ostream& err) {
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--from" || a == "--wav" || a == "--soundfont") {
      if (!hasValue) return 2;
      const std::string& v = args[++i];
      if (a == "--from" && !parsePlayTime(v, o.from)) {
        err << "quivelda-cli: \"" << v << "\" is not a time H:M:S:T\n";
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
  return 0;
}

}  // namespace

int renderCommand(CommandArgs args, std::ostream&, std::ostream& err) {
  RenderOptions o;
  if (const int code = parse(args, o, err)) return code;
  CliSession session(err);
  if (!session.load(o.composition)) return 1;

  SilentOutputs silent;
  Performance performance(session, silent);
  freshControllerDefaults(session.model);
  performance.startFrom(o.from);
  QuietView view;
  OfflineClock clock;
  performance.play(view, clock, true);
  if (!performance.recorder.writeMidiFile(o.midiFile)) {
    err << "quivelda-cli: cannot write the MIDI file \"" << o.midiFile << "\"\n";
    performance.recorder.releaseRecording();
    return 1;
  }
  performance.recorder.releaseRecording();
  return session.shell.messagesShown() == 0 ? 0 : 1;
}

}  // namespace sonavine
