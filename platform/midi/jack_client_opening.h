#pragma once
// Opening and closing a JACK client. Libjack binds a new client's
// notification socket at a path made of the client's name and the user id
// alone, whatever server the client opens on, and first removes whatever
// socket is there: two processes of one user opening clients of one name at
// the same moment take each other's socket, and one open fails or is left
// half done. Every JACK client of the program opens through here, under a
// lock per user and client name held across the open. libjack is done with
// the socket by the time the open returns: the server answers the open only
// after the new client's notification thread has answered its first notice,
// and that thread closes and removes the listening socket before it reads any.

#include <jack/types.h>

#include <chrono>
#include <string>
#include <string_view>

namespace sonavine {

// jack_client_open under the lock. A lock that cannot be had within two
// seconds (or a lock file that is not safely ours) is logged and the client
// opens all the same.
jack_client_t* openJackClient(const char* name, jack_options_t options, jack_status_t* status);

// jack_client_close; for a client whose server went away, on a thread of its
// own that is left to finish: libjack can block in that close for good (seen
// on a busy machine, waiting in its metadata store), and nobody may wait on it.
void closeJackClient(jack_client_t* client, bool serverGone);

// The lock file for a client name: in $XDG_RUNTIME_DIR, else /tmp, named for
// the user id and the name (characters other than letters, digits, '-' and
// '_' written as %XX).
std::string jackClientLockPath(std::string_view clientName);

// The lock itself: an exclusive flock on the lock file, released when the
// object goes. Never follows a symbolic link planted at the path, and takes
// no file another user owns.
class JackClientOpenLock {
 public:
  JackClientOpenLock(std::string_view clientName, std::chrono::milliseconds wait);
  ~JackClientOpenLock();
  JackClientOpenLock(const JackClientOpenLock&) = delete;
  JackClientOpenLock& operator=(const JackClientOpenLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace sonavine
