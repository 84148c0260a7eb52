/*
 * Writes diagnostic lines to standard error or to a file, and brings the messages of ALSA,
 * FluidSynth and JACK into the same log. The environment is read at the first question whether the
 * log is on, unless configureLog has already settled it. Output then goes through logLine, which
 * holds the mutex only while writing.
 */
#include "platform/midi/diagnostic_log.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace sonavine {

namespace {

enum class State { Unset, Off, On };

// The state is read without the lock, so that a library calling in from a
// real-time thread pays nothing while the log is off.
std::atomic<State> state{State::Unset};
std::mutex mutex;
FILE* out = nullptr;
// True only for a file opened here, so standard error is never closed.
bool ownsFile = false;

// The caller holds the mutex. Null, empty or "0" turns the log off, "1" means standard error, and
// anything else is a path to append to.
void configureLocked(const char* setting) {
  if (ownsFile) std::fclose(out);
  out = nullptr;
  ownsFile = false;
  if (!setting || !*setting || std::strcmp(setting, "0") == 0) {
    state = State::Off;
    return;
  }
  out = stderr;
  if (std::strcmp(setting, "1") != 0) {
    const int fd = ::open(setting, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    FILE* file = fd >= 0 ? fdopen(fd, "a") : nullptr;
    if (file) {
      out = file;
      ownsFile = true;
    } else {
      // Kept before close, which may overwrite errno.
      const int error = errno;
      if (fd >= 0) ::close(fd);
      // Printed directly: logLine would lock the mutex this thread already holds.
      std::fprintf(stderr, "sonavine: log: cannot open \"%s\" (%s); the log goes to standard error\n", setting,
                   std::strerror(error));
    }
  }
  // Set last, once out is ready for writers that see On.
  state = State::On;
}

bool on() {
  if (state.load(std::memory_order_acquire) == State::Unset) {
    std::lock_guard<std::mutex> lock(mutex);
    // Asked again under the lock, as another thread may have configured the log meanwhile.
    if (state == State::Unset) configureLocked(std::getenv(kLogVariable));
  }
  return state.load(std::memory_order_acquire) == State::On;
}

void logVa(const char* source, const char* format, va_list args) {
  // Longer messages are cut to 1023 characters.
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  logLine(source, text);
}

const char* fluidLevel(int level) {
  switch (level) {
    case FLUID_PANIC: return "panic";
    case FLUID_ERR: return "error";
    case FLUID_WARN: return "warning";
    case FLUID_INFO: return "info";
    default: return "debug";
  }
}

void fromFluidSynth(int level, const char* message, void*) {
  if (on()) logFormat("fluidsynth", "%s: %s", fluidLevel(level), message ? message : "");
}

void fromAlsa(const char*, int, const char* function, int err, const char* format, ...) {
  if (!on()) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (err)
    logFormat("alsa-lib", "%s: %s: %s", function ? function : "?", text, snd_strerror(err));
  else
    logFormat("alsa-lib", "%s: %s", function ? function : "?", text);
}

void fromJack(const char* message) {
  if (on()) logLine("libjack", message ? message : "");
}

}  // namespace

void configureLog(const char* setting) {
  std::lock_guard<std::mutex> lock(mutex);
  configureLocked(setting);
}

bool logEnabled() { return on(); }

void logLine(std::string_view source, std::string_view text) {
  if (!on()) return;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  // The whole line is built first and written in one call under the lock, so lines from different
  // threads don't mix.
  std::string line = "sonavine: ";
  line.append(source).append(": ").append(text).append("\n");
  std::lock_guard<std::mutex> lock(mutex);
  // The log may have been switched off between the check above and the lock.
  if (!out) return;
  std::fputs(line.c_str(), out);
  std::fflush(out);
}

void logFormat(const char* source, const char* format, ...) {
  if (!on()) return;
  va_list args;
  va_start(args, format);
  logVa(source, format, args);
  va_end(args);
}

// Installing the same handlers again changes nothing, so each sequencer opening can call this.
void routeLibraryLogs() {
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, fromFluidSynth, nullptr);
  snd_lib_error_set_handler(fromAlsa);
  jack_set_error_function(fromJack);
  jack_set_info_function(fromJack);
}

}  // namespace sonavine
