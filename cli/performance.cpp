/*
 * Plays a session's composition and supplies the start time and controller defaults for it.
 * startFrom moves the time line before play, which runs the engine and then puts the time line
 * back to 0, so another start point has to be set again before a further play.
 */
#include "cli/performance.h"

#include <cstdio>

#include "files/configuration_file.h"
#include "engine/time_line.h"

namespace sonavine {

Performance::Performance(CliSession& session, OutputList& outputs)
    : model(session.model),
      recorder(session.model, session.shell),
      output(session.model, session.shell, outputs, &recorder),
      engine(session.model, session.shell, output, recorder, random) {}

void Performance::startFrom(int32_t tenths) { moveTimeLine(model, timeLinePixelAt(model, tenths)); }

void Performance::play(PlaybackView& view, PlayClock& clock, bool record) {
  model.playingComposition = 1;
  // Recording has to begin before runPlayback, and takes the engine's current time as its start.
  if (record) recorder.beginRecording(engine.hundredths);
  engine.runPlayback(view, clock);
  model.playingComposition = 0;
  moveTimeLine(model, 0);
}

bool parsePlayTime(const std::string& text, int32_t& tenths) {
  int h = 0, m = 0, s = 0, t = 0, used = 0;
  // %n is not counted among the four conversions. It gives the characters read, so "0:01:30:5x"
  // fails with 9 of 10.
  if (std::sscanf(text.c_str(), "%d:%d:%d:%d%n", &h, &m, &s, &t, &used) != 4 ||
      used != static_cast<int>(text.size()))
    return false;
  // 127 is the most an int8_t can hold. On failure tenths keeps its old value.
  if (h < 0 || h > 127 || m < 0 || m > 59 || s < 0 || s > 59 || t < 0 || t > 9) return false;
  tenths = timeToTenths(EventTime{int8_t(h), int8_t(m), int8_t(s), int8_t(t)});
  return true;
}

void freshControllerDefaults(CompositionModel& model) {
  model.controllerDefaults = defaultConfiguration().controllerDefaults;
}

void readControllerDefaults(CompositionModel& model, const std::string& path) {
  const ConfigurationContent content = readConfigurationFile(path);
  // A file in another state is not decoded; the built-in defaults are used instead.
  if (content.status == ConfigurationContent::Status::Whole)
    model.controllerDefaults = decodeConfiguration(content.bytes).controllerDefaults;
  else
    freshControllerDefaults(model);
}

}  // namespace sonavine
