// play FILE.SON [--output internal|port] [--from H:M:S:T]: a live performance
// from the terminal on the real clock. Ctrl-C, or any other ending signal,
// stops it as a key release does; a lost output ends it with a message and
// exit code 1.

#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/play_time.h"
#include "cli/session.h"
#include "engine/performance.h"
#include "files/configuration_file.h"
#include "cli/terminal_view.h"
#include "platform/midi/live_clock.h"
#include "platform/midi/system_outputs.h"

namespace sonavine {
namespace {

constexpr const char* kConfigurationPath = "Sonavine.CFA";

struct PlayOptions {
  std::string composition;
  int16_t outputChoice = 0;
  int32_t from = 0;
};

int parse(CommandArgs args, PlayOptions& o, std::ostream& err) {
  size_t files = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--output" || a == "--from") {
      if (i + 1 >= args.size()) return 2;
      const std::string& v = args[++i];
      if (a == "--from" && !parsePlayTime(v, o.from)) {
        err << "quivelda-cli: \"" << v << "\" is not a time H:M:S:T\n";
        return 2;
      }
      if (a == "--output") {
        if (v != "internal" && v != "port") {
          err << "quivelda-cli: the output is \"internal\" or \"port\", not \"" << v << "\"\n";
          return 2;
        }
        o.outputChoice = v == "port" ? 1 : 0;
      }
    } else if (a.starts_with("--")) {
      err << "quivelda-cli: unknown option \"" << a << "\"\n";
      return 2;
    } else if (files++ == 0) {
      o.composition = a;
    }
  }
  return files == 1 ? 0 : 2;
}

}  // namespace

int playCommand(CommandArgs args, std::ostream&, std::ostream& err) {
  PlayOptions o;
  if (const int code = parse(args, o, err)) return code;
  // Before any device starts a thread of its own: threads inherit the
  // blocked interrupt, so only the play loop ever sees it.
  TerminalView view;
  CliSession session(err);
  if (!session.load(o.composition)) return 1;

  SystemOutputs outputs;
  Performance performance(session.model, session.shell, outputs);
  CompositionModel& model = session.model;
  // The program's start-up, without a configuration file of its own making:
  // the chosen output opens (falling back as the menu commands do) and the
  // controllers get their defaults.
  readControllerDefaults(model, kConfigurationPath);
  performance.output.findOutputs();
  if (!performance.output.midiPortPresent && !performance.output.synthPresent) return 1;
  model.outputChoice = o.outputChoice;
  performance.output.openRememberedOutput();
  if (!performance.output.isOpen()) return 1;
  performance.output.sendControllerDefaults(kNow, Recorded::Yes);

  performance.startFrom(o.from);
  LiveClock clock;
  view.showStatus(model);
  performance.play(view, clock, false);
  view.endStatus();
  performance.output.closeOutput();
  if (performance.output.wasLost()) {
    err << "quivelda-cli: the MIDI output was lost during the play\n";
    return 1;
  }
  return 0;
}

}  // namespace sonavine
