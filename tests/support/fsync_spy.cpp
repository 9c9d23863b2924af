#include "support/fsync_spy.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

using TFsync = int (*)(int);
// Looked up when the binary loads, never from inside a call that may run in a signal handler.
const TFsync gRealFsync = reinterpret_cast<TFsync>(dlsym(RTLD_NEXT, "fsync"));
std::atomic<bool> gNoting{false};
std::mutex gMutex;
std::vector<fsync_spy::TFlush> gFlushes;

}  // namespace

namespace fsync_spy {

void Start() {
  std::lock_guard lock(gMutex);
  gFlushes.clear();
  gNoting = true;
}

std::vector<TFlush> Flushes() {
  std::lock_guard lock(gMutex);
  gNoting = false;
  return gFlushes;
}

}  // namespace fsync_spy

// Takes the place of the C library's fsync for everything linked into the test binary.
extern "C" int fsync(int fd) {
  if (!gNoting) return gRealFsync(fd);
  char path[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
  struct stat st {};
  const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  {
    std::lock_guard lock(gMutex);
    gFlushes.push_back({n > 0 ? std::string(path, static_cast<size_t>(n)) : "", folder});
  }
  return gRealFsync(fd);
}
