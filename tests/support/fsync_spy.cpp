#include "support/fsync_spy.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace {

std::mutex gMutex;
std::vector<fsync_spy::TFlush> gFlushes;

}  // namespace

namespace fsync_spy {

void Start() {
  std::lock_guard lock(gMutex);
  gFlushes.clear();
}

std::vector<TFlush> Flushes() {
  std::lock_guard lock(gMutex);
  return gFlushes;
}

}  // namespace fsync_spy

// Takes the place of the C library's fsync for everything linked into the test binary.
extern "C" int fsync(int fd) {
  using TFsync = int (*)(int);
  static TFsync real = reinterpret_cast<TFsync>(dlsym(RTLD_NEXT, "fsync"));
  char path[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
  struct stat st {};
  const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  {
    std::lock_guard lock(gMutex);
    gFlushes.push_back({n > 0 ? std::string(path, static_cast<size_t>(n)) : "", folder});
  }
  return real(fd);
}
