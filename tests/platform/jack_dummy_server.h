#pragma once
// A JACK dummy server of the test's own, under a server name no other test
// uses, so that tests can run side by side. Libjack and the JACK tools the
// test starts find it through JACK_DEFAULT_SERVER.

#include <unistd.h>

#include <string>

#include "platform/jack_port_device.h"
#include "tests/platform/child_process.h"

namespace sonavine::testing {

class JackDummyServer {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kPeriod = 256;

  explicit JackDummyServer(const std::string& tag) : name_("sonavine_" + tag + "_" + std::to_string(getpid())) {
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    running_ = process_.start({"jackd", "--no-realtime", "-n", name_, "-d", "dummy", "-r", std::to_string(kRate),
                               "-p", std::to_string(kPeriod)}) &&
               waitUntil([] { return JackPortDevice::serverRunning(); }, std::chrono::seconds(10));
  }
  ~JackDummyServer() { process_.stop(); }

  bool running() const { return running_; }
  const std::string& name() const { return name_; }
  void stop() { process_.stop(); }

 private:
  std::string name_;
  ChildProcess process_;
  bool running_ = false;
};

}  // namespace sonavine::testing
