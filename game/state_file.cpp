#include "game/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::string Describe(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string StateDir(TXdgKind kind) {
  const char* xdg = std::getenv(kind == TXdgKind::Data ? "XDG_DATA_HOME" : "XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/getorde";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return "";
  return std::string(home) + (kind == TXdgKind::Data ? "/.local/share/getorde" : "/.cache/getorde");
}

bool MakeDirs(const std::string& dir, std::string* error) {
  if (dir.empty()) {
    if (error) *error = "no folder";
    return false;
  }
  // Each prefix in turn; a part that exists already is fine as long as it is a folder.
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    if (error) *error = Describe("cannot create", part);
    return false;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = dir + ": not a folder";
    return false;
  }
  return true;
}

std::optional<std::string> ReadSmallFile(const std::string& path, size_t maxBytes,
                                         std::string* error) {
  // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (error) *error = Describe("cannot open", path);
    return std::nullopt;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = path + ": not a regular file";
    close(fd);
    errno = EINVAL;
    return std::nullopt;
  }
  std::string bytes;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = Describe("cannot read", path);
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      if (error) *error = path + ": too large";
      close(fd);
      errno = EFBIG;
      return std::nullopt;
    }
    bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) {
    if (error) *error = Describe("cannot create a file beside", path);
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = Describe("cannot write", tmp);
      ok = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (ok && fsync(fd) != 0) {
    if (error) *error = Describe("cannot flush", tmp);
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    if (error) *error = Describe("cannot close", tmp);
    ok = false;
  }
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = Describe("cannot rename over", path);
    ok = false;
  }
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  // The rename itself is on disk once the folder is flushed.
  int dir = open(DirName(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

std::string KeepAside(const std::string& path, std::string* error) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = path + ".broken-" + stamp;
  for (int n = 0; n < 1000; ++n) {
    std::string target = n == 0 ? base : base + "-" + std::to_string(n);
    // A name that is taken is passed over, so that nothing kept aside earlier is replaced.
    struct stat st;
    if (lstat(target.c_str(), &st) == 0) continue;
    if (rename(path.c_str(), target.c_str()) == 0) return target;
    if (error) *error = Describe("cannot move aside", path);
    return "";
  }
  if (error) *error = path + ": no free name to move it aside to";
  return "";
}
