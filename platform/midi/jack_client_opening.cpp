/*
 * Serialises the opening of JACK clients of one name with an flock on a file per user and name,
 * and closes clients without letting a dead server hold up the caller. openJackClient keeps a
 * JackClientOpenLock alive just for the open. Each way of failing to get the lock is logged and
 * leaves fd_ at -1, and the open goes ahead regardless.
 */
#include "platform/midi/jack_client_opening.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/midi/diagnostic_log.h"

namespace sonavine {

namespace {

constexpr std::chrono::milliseconds kLockWait{2000};
constexpr std::chrono::milliseconds kLockPoll{2};

std::string lockDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
  return "/tmp";
}

std::string escaped(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_') {
      out += c;
    } else {
      char hex[4];
      // '%' is escaped as well, so different names never share a path, and '/' becomes %2F, which
      // keeps the name a single path component.
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::string jackClientLockPath(std::string_view clientName) {
  return lockDirectory() + "/sonavine-jack-" + std::to_string(::getuid()) + "-" + escaped(clientName) + ".lock";
}

JackClientOpenLock::JackClientOpenLock(std::string_view clientName, std::chrono::milliseconds wait) {
  const std::string path = jackClientLockPath(clientName);
  // A flock belongs to the open file description, so without O_CLOEXEC a program started meanwhile
  // could inherit it and keep the lock held.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    logFormat("JACK client", "cannot open the lock %s (%s): opening unlocked", path.c_str(), std::strerror(errno));
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    logFormat("JACK client", "the lock %s is not a file of ours: opening unlocked", path.c_str());
    ::close(fd);
    return;
  }
  const auto end = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Tried before the deadline is looked at, so even a wait of zero gets one attempt.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      logFormat("JACK client", "cannot take the lock %s (%s): opening unlocked", path.c_str(), std::strerror(errno));
      break;
    }
    if (std::chrono::steady_clock::now() >= end) {
      logFormat("JACK client", "the lock %s stayed taken: opening unlocked", path.c_str());
      break;
    }
    std::this_thread::sleep_for(kLockPoll);
  }
  ::close(fd);
}

JackClientOpenLock::~JackClientOpenLock() {
  // Closing drops the flock. The file stays: were it removed, a waiter could lock the old inode
  // while another process locks a new file.
  if (fd_ >= 0) ::close(fd_);
}

jack_client_t* openJackClient(const char* name, jack_options_t options, jack_status_t* status) {
  const JackClientOpenLock lock(name, kLockWait);
  return jack_client_open(name, options, status);
}

void closeJackClient(jack_client_t* client, bool serverGone) {
  if (!client) return;
  if (!serverGone) {
    jack_client_close(client);
    return;
  }
  std::thread([client] { jack_client_close(client); }).detach();
}

}  // namespace sonavine
