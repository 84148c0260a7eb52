#pragma once
// A PulseAudio server of a test's (or benchmark's) own: Debian's pulseaudio
// in user mode with its runtime and state in a folder of its own, a null
// sink at 48 kHz as the default sink, and no other module. The process's
// clients (libpulse, pactl, parec) find it through PULSE_SERVER, so no
// other server is touched and none is started. Owns the server process and
// its folder; ends the server when it goes.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"

namespace sonavine::testing {

class PulseServer {
 public:
  static constexpr const char* kSink = "sonavine_test";
  static constexpr const char* kMonitor = "sonavine_test.monitor";
  static constexpr int kRate = 48000;

  static bool installed() { return access("/usr/bin/pulseaudio", X_OK) == 0; }

  explicit PulseServer(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / ("sonavine-pulse-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (dir_ / "pulse").c_str(), 1);
    setenv("PULSE_STATE_PATH", (dir_ / "state").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + (dir_ / "native").string()).c_str(), 1);
    setenv("PULSE_SINK", kSink, 1);
    process_.start(
        {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr", "-L",
         "module-native-protocol-unix auth-anonymous=1 socket=" + (dir_ / "native").string(), "-L",
         "module-null-sink sink_name=" + std::string(kSink) + " rate=" + std::to_string(kRate) +
             " format=float32le channels=2"},
        (dir_ / "server.log").string());
    running_ = waitUntil([] { return runToEnd({"pactl", "info"}) == 0; }, std::chrono::seconds(20));
  }
  ~PulseServer() {
    process_.stop();
    std::filesystem::remove_all(dir_);
  }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool running() const { return running_; }
  const std::filesystem::path& dir() const { return dir_; }
  // Ends the server at once, as a crash would.
  void kill() {
    if (process_.pid() > 0) ::kill(process_.pid(), SIGKILL);
    process_.stop();
    running_ = false;
  }

 private:
  std::filesystem::path dir_;
  ChildProcess process_;
  bool running_ = false;
};

}  // namespace sonavine::testing
