// A fresh temporary folder for one test, removed with everything in it afterwards, and a
// variable of the environment set for one test and put back afterwards.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/getorde-test-XXXXXX";
    if (!mkdtemp(pattern)) abort();
    Path = pattern;
    Owner = getpid();
  }
  ~TempDir() {
    if (getpid() != Owner) return;
    std::error_code ignored;
    std::filesystem::permissions(Path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(Path, ignored);
  }
  std::string operator/(const std::string& name) const { return Path + "/" + name; }

  std::string Path;

 private:
  pid_t Owner;
};

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : Name(name) {
    if (const char* old = getenv(name)) Old = old;
    setenv(name, value.c_str(), 1);
  }
  // Unsets the variable when `value` is null.
  ScopedEnv(const char* name, const char* value) : Name(name) {
    if (const char* old = getenv(name)) Old = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (Old)
      setenv(Name, Old->c_str(), 1);
    else
      unsetenv(Name);
  }

 private:
  const char* Name;
  std::optional<std::string> Old;
};

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names in a folder, sorted.
inline std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& e : std::filesystem::directory_iterator(dir, ignored))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `body` in a child process whose files may grow to `maxFileBytes` at most (a full disk,
// as far as the child can tell); whether it returned true.
inline bool InChildWithFullDisk(rlim_t maxFileBytes, const std::function<bool()>& body) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG instead
    rlimit limit{maxFileBytes, maxFileBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether `name` is `base` + ".broken-YYYYMMDD-HHMMSS", the name a file is kept aside under
// (with "-N" after it when `numbered` allows).
inline bool IsKeptAsideName(const std::string& name, const std::string& base,
                            bool numbered = false) {
  const std::string prefix = base + ".broken-";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  std::string rest = name.substr(prefix.size());
  auto digits = [](const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (rest.size() < 15 || !digits(rest.substr(0, 8)) || rest[8] != '-' ||
      !digits(rest.substr(9, 6)))
    return false;
  if (rest.size() == 15) return true;
  return numbered && rest[15] == '-' && digits(rest.substr(16));
}
