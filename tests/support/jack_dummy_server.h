#pragma once
// A JACK dummy server of the test's own, under a server name no other test
// uses, so that tests can run side by side. Libjack and the JACK tools the
// test starts find it through JACK_DEFAULT_SERVER.
//
// The server runs synchronously: a cycle ends only when every client has
// run it. A server without real-time scheduling on a busy machine would
// otherwise skip the clients it finds unfinished, and a receiver skipped
// would lose the messages of that cycle. Held up, the server falls behind
// and catches up as a real one does after an overrun.

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/midi/jack_port_device.h"
#include "tests/support/child_process.h"
#include "tests/support/jack_server_slots.h"

namespace sonavine::testing {

class JackDummyServer {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kPeriod = 256;

  explicit JackDummyServer(const std::string& tag, int period = kPeriod)
      : name_("sonavine_" + tag + "_" + std::to_string(getpid())) {
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    // Other programs on the machine may hold every server slot for a while.
    for (int attempt = 0; attempt < 30 && !running_; ++attempt) {
      if (attempt) std::this_thread::sleep_for(std::chrono::seconds(1));
      process_.stop();
      reclaimDeadJackServerSlots();
      running_ = process_.start({"jackd", "--no-realtime", "--sync", "-n", name_, "-d", "dummy", "-r", std::to_string(kRate),
                                 "-p", std::to_string(period)},
                                name_ + ".log") &&
                 waitUntil([this] { return process_.exited() || JackPortDevice::serverRunning(); }, std::chrono::seconds(10)) &&
                 !process_.exited();
    }
  }
  ~JackDummyServer() {
    process_.stop();
    removeLeftovers();
  }

  bool running() const { return running_; }
  // For holding the server up (SIGSTOP) as a busy machine would.
  pid_t pid() const { return process_.pid(); }
  const std::string& name() const { return name_; }
  void stop() { process_.stop(); }
  // Ends the server at once, as a crash would.
  void kill() {
    if (process_.pid() > 0) ::kill(process_.pid(), SIGKILL);
    process_.stop();
  }

 private:
  std::string name_;
  ChildProcess process_;
  bool running_ = false;

  // What a server stopped under its clients or killed leaves behind (its
  // shared memory, its clients' semaphores, its slot), once the test's
  // clients have closed: the name is the test's own.
  void removeLeftovers() const {
    std::error_code error;
    const std::string ours = "_" + name_ + "_";
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error))
      if (entry.path().filename().string().find(ours) != std::string::npos) std::filesystem::remove(entry.path(), error);
    reclaimDeadJackServerSlots();
  }
};

}  // namespace sonavine::testing
