// Opens, activates and closes a JACK client of one name on the server
// JACK_DEFAULT_SERVER names, round after round, as the program's devices do
// ("locked") or with libjack's bare open ("bare"). Prints each failed round;
// the exit status is the number of failed rounds (at most 100).
//   jack_open_rounds locked|bare NAME ROUNDS

#include <jack/jack.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/midi/jack_client_opening.h"

int main(int argc, char** argv) {
  if (argc != 4) return 125;
  const bool locked = std::strcmp(argv[1], "locked") == 0;
  const char* name = argv[2];
  const int rounds = std::atoi(argv[3]);
  int failed = 0;
  for (int round = 0; round < rounds; ++round) {
    jack_status_t status{};
    jack_client_t* client = locked ? sonavine::openJackClient(name, JackNoStartServer, &status)
                                   : jack_client_open(name, JackNoStartServer, &status);
    if (!client) {
      std::printf("round %d: no client (status 0x%x)\n", round, unsigned(status));
      ++failed;
      continue;
    }
    // A client whose notification socket went to another process opens but
    // cannot be activated: the server's notice of it goes nowhere.
    if (jack_activate(client) != 0) {
      std::printf("round %d: cannot activate\n", round);
      ++failed;
    }
    jack_client_close(client);
  }
  std::printf("%d of %d rounds failed\n", failed, rounds);
  return failed > 100 ? 100 : failed;
}
