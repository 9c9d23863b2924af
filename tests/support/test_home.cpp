// Every test run keeps its files in a folder of its own, never in the real home: the data,
// cache and state folders point into a new temporary folder, removed when the run ends.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

struct TTestHome {
  TTestHome() {
    char pattern[] = "/tmp/getorde-tests-XXXXXX";
    if (!mkdtemp(pattern)) abort();
    Dir = pattern;
    Owner = getpid();
    setenv("XDG_DATA_HOME", (Dir + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (Dir + "/cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (Dir + "/state").c_str(), 1);
    setenv("HOME", (Dir + "/home").c_str(), 1);
  }
  ~TTestHome() {
    // A child process made by a test leaves the folder to the run that made it.
    if (getpid() != Owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
  }
  std::string Dir;
  pid_t Owner;
} TestHome;

}  // namespace
