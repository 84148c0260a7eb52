// play FILE.SON [--output internal|port] [--from H:M:S:T | --transport]: a
// live performance from the terminal on the real clock. Ctrl-C, or any other
// ending signal, stops it as a key release does; a lost output ends it with a
// message and exit code 1. With --transport the play waits for JACK
// transport to roll and follows it (relocates included) until it stops or
// the composition ends; Ctrl-C then stops the transport too.

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "cli/commands.h"
#include "cli/play_time.h"
#include "cli/session.h"
#include "engine/performance.h"
#include "files/configuration_file.h"
#include "cli/terminal_view.h"
#include "engine/time_line.h"
#include "platform/midi/jack_transport.h"
#include "platform/midi/live_clock.h"
#include "platform/midi/system_outputs.h"
#include "platform/midi/transport_clock.h"

namespace sonavine {
namespace {

constexpr const char* kConfigurationPath = "Sonavine.CFA";

struct PlayOptions {
  std::string composition;
  int16_t outputChoice = 0;
  int32_t from = 0;
  bool fromGiven = false;
  bool transport = false;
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
      o.fromGiven = o.fromGiven || a == "--from";
      if (a == "--output") {
        if (v != "internal" && v != "port") {
          err << "quivelda-cli: the output is \"internal\" or \"port\", not \"" << v << "\"\n";
          return 2;
        }
        o.outputChoice = v == "port" ? 1 : 0;
      }
    } else if (a == "--transport") {
      o.transport = true;
    } else if (a.starts_with("--")) {
      err << "quivelda-cli: unknown option \"" << a << "\"\n";
      return 2;
    } else if (files++ == 0) {
      o.composition = a;
    }
  }
  if (o.transport && o.fromGiven) {
    err << "quivelda-cli: with --transport the transport says where the play starts, not --from\n";
    return 2;
  }
  return files == 1 ? 0 : 2;
}

// The first start or relocate of the transport from now on, or none when
// Ctrl-C came first or the server went away.
JackTransport::Request awaitRoll(JackTransport& transport, TerminalView& view) {
  const uint64_t before = transport.request().serial;
  for (;;) {
    int x = 0;
    int y = 0;
    if (view.pollInput(x, y) == PlaybackInput::Stop || transport.lost()) return {};
    const JackTransport::Request r = transport.request();
    if (r.serial != before) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Plays each roll of the transport from where it rolls, until a play has
// run: a roll past the end plays nothing and the next one is waited for.
int followTransport(Performance& performance, TerminalView& view, std::ostream& err) {
  std::unique_ptr<JackTransport> transport = JackTransport::open();
  if (!transport) {
    err << "quivelda-cli: no JACK server runs, so there is no transport to follow\n";
    return 1;
  }
  CompositionModel& model = performance.model;
  bool played = false;
  for (;;) {
    const JackTransport::Request request = awaitRoll(*transport, view);
    if (request.serial == 0) break;
    TransportClock clock(*transport, request, &performance.output);
    if (clock.tenths() >= model.totalTenths) continue;
    placeTimeLineAt(model, clock.tenths());
    view.showStatus(model);
    performance.play(view, clock, false);
    view.endStatus();
    played = true;
    break;
  }
  if (played && view.interrupted()) transport->stop();
  if (transport->lost()) {
    err << "quivelda-cli: the JACK transport was lost\n";
    return 1;
  }
  return 0;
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

  int code = 0;
  if (o.transport) {
    code = followTransport(performance, view, err);
  } else {
    performance.startFrom(o.from);
    LiveClock clock;
    view.showStatus(model);
    performance.play(view, clock, false);
    view.endStatus();
  }
  performance.output.closeOutput();
  if (performance.output.wasLost()) {
    err << "quivelda-cli: the MIDI output was lost during the play\n";
    return 1;
  }
  return code;
}

}  // namespace sonavine
