#pragma once
// JACK keeps eight server slots per user in a shared registry. A server that
// dies without unregistering (killed, or held past its stop) keeps its slot,
// and JACK reclaims it only for a server of the same name; since every test
// server has a name of its own, a few such deaths leave no slot for the
// next test ("Too many servers already active"). This frees the slots of
// servers whose process is gone, as JACK does for a same-named one.

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace sonavine::testing {

inline void reclaimDeadJackServerSlots() {
  constexpr int kSlots = 8;
  constexpr uint32_t kMagic = 0x4A41434B;  // "JACK"
  constexpr size_t kHeader = 24;           // magic, protocol, type, size, header and entry lengths
  const int fd = ::open("/dev/shm/jack-shm-registry", O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || size_t(st.st_size) < kHeader) {
    ::close(fd);
    return;
  }
  void* mapped = ::mmap(nullptr, kHeader, PROT_READ, MAP_SHARED, fd, 0);
  uint32_t magic = 0, headerLength = 0;
  if (mapped != MAP_FAILED) {
    std::memcpy(&magic, mapped, 4);
    std::memcpy(&headerLength, static_cast<char*>(mapped) + 16, 4);
    ::munmap(mapped, kHeader);
  }
  const size_t slotLength = headerLength > kHeader ? (headerLength - kHeader) / kSlots : 0;
  if (magic != kMagic || slotLength < sizeof(int32_t) || size_t(st.st_size) < headerLength) {
    ::close(fd);
    return;
  }
  mapped = ::mmap(nullptr, headerLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return;
  for (int i = 0; i < kSlots; ++i) {
    char* slot = static_cast<char*>(mapped) + kHeader + i * slotLength;
    int32_t pid = 0;
    std::memcpy(&pid, slot, sizeof pid);
    if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) std::memset(slot, 0, slotLength);
  }
  ::munmap(mapped, headerLength);
}

}  // namespace sonavine::testing
