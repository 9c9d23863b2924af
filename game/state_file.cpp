/*
 * Works out where the program keeps its files, makes the folders, and reads, replaces and sets
 * aside single files through POSIX calls. A failed call's errno is turned into Dutch text that
 * goes to the caller's `error`, which may be null. Saving goes in a fixed order: write a temporary
 * file beside the target, flush it, rename it over the target, flush the folder. No state is
 * shared between calls except errno, which a failed read leaves set for its caller.
 */
#include "game/state_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// `what` with the path in place of its "%s", then why errno says it failed.
std::string Describe(const std::string& what, const std::string& path) {
  // "kan %s niet openen" with path /a/b and ENOENT gives "kan /a/b niet openen: bestaat niet".
  std::string text = what;
  if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  return text + ": " + SystemErrorText(errno);
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", so the result can always be opened as
// a folder name.
std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string SystemErrorText(int code) {
  switch (code) {
    case ENOENT:
      return "bestaat niet";
    case EACCES:
    case EPERM:
      return "geen toestemming";
    case EISDIR:
      return "is een map";
    case ENOTDIR:
      return "een deel van het pad is geen map";
    case ENOSPC:
      return "geen ruimte meer op de schijf";
    case EDQUOT:
      return "schijfquotum bereikt";
    case EROFS:
      return "alleen te lezen";
    case EEXIST:
      return "bestaat al";
    case EIO:
      return "lees- of schrijffout";
    case ELOOP:
      return "te veel symbolische koppelingen";
    case ENAMETOOLONG:
      return "naam te lang";
    case EMFILE:
    case ENFILE:
      return "te veel open bestanden";
    case ENOMEM:
      return "geen geheugen meer";
    case EBUSY:
      return "in gebruik";
    case EXDEV:
      return "op een ander bestandssysteem";
    // On Linux this is the same number as EAGAIN, so a separate case for that would not compile.
    case EWOULDBLOCK:
      return "bezet door een ander programma";
    default:
      return "systeemfout " + std::to_string(code);
  }
}

std::string StateDir(TXdgKind kind) {
  const char* xdg = std::getenv(kind == TXdgKind::Data ? "XDG_DATA_HOME" : "XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/getorde";
  const char* home = std::getenv("HOME");
  // MakeDirs refuses this empty result with "geen map".
  if (!home || home[0] != '/') return "";
  return std::string(home) + (kind == TXdgKind::Data ? "/.local/share/getorde" : "/.cache/getorde");
}

bool MakeDirs(const std::string& dir, std::string* error) {
  if (dir.empty()) {
    if (error) *error = "geen map";
    return false;
  }
  // Each prefix in turn; a part that exists already is fine as long as it is a folder.
  for (size_t at = 1; at <= dir.size(); ++at) {
    // Cuts only at a slash or at the end: "/a/b" tries "/a", then "/a/b". Starting at 1 keeps a
    // leading slash from giving an empty prefix.
    if (at != dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    if (error) *error = Describe("kan %s niet maken", part);
    return false;
  }
  struct stat st;
  // EEXIST also comes from a plain file of that name, hence this last look. stat follows links, so
  // a link to a folder will do.
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = dir + ": geen map";
    return false;
  }
  return true;
}

std::optional<std::string> ReadSmallFile(const std::string& path, size_t maxBytes,
                                         std::string* error) {
  // Closes the file and fails with `code` left in errno, which callers test for ENOENT.
  auto fail = [&](int fd, int code, const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    if (fd >= 0) close(fd);
    // Set last, because close may overwrite errno.
    errno = code;
    return std::nullopt;
  };
  // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(-1, errno, Describe("kan %s niet openen", path));
  struct stat st;
  // Asks the open descriptor, not the path, so the answer holds for the very file that is read
  // below.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return fail(fd, EINVAL, path + ": geen gewoon bestand");
  std::string bytes;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(fd, errno, Describe("kan %s niet lezen", path));
    if (n == 0) break;
    // Counts the bytes really read, so a file that grows meanwhile is bounded too. With a limit of
    // 10, 10 bytes pass and an 11th fails with EFBIG.
    if (bytes.size() + static_cast<size_t>(n) > maxBytes)
      return fail(fd, EFBIG, path + ": te groot");
    bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

std::string WriteTempFile(const std::string& path, const std::string& bytes, std::string* error) {
  // mkstemp needs the six X's at the end and fills them in within `tmp` itself. The same folder
  // means the same file system, which rename requires.
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) {
    if (error) *error = Describe("kan naast %s geen bestand maken", path);
    return "";
  }
  bool ok = true;
  // write may take less than asked: if 4096 of 10000 bytes went, the next round offers the
  // remaining 5904.
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = Describe("kan %s niet schrijven", tmp);
      ok = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  // Must come before the caller's rename, or a crash could leave the new name pointing at data
  // that never reached the disk.
  if (ok && fsync(fd) != 0) {
    if (error) *error = Describe("kan %s niet wegschrijven", tmp);
    ok = false;
  }
  // Closes after an earlier failure too, but then keeps that first error text.
  if (close(fd) != 0 && ok) {
    if (error) *error = Describe("kan %s niet sluiten", tmp);
    ok = false;
  }
  if (!ok) {
    unlink(tmp.c_str());
    return "";
  }
  return tmp;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  std::string tmp = WriteTempFile(path, bytes, error);
  if (tmp.empty()) return false;
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = Describe("kan %s niet vervangen", path);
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
  // Tries the bare name, then "-1" up to "-999".
  for (int n = 0; n < 1000; ++n) {
    std::string target = n == 0 ? base : base + "-" + std::to_string(n);
    // A name that is taken is passed over, so that nothing kept aside earlier is replaced,
    // also not one that another program creates meanwhile.
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return target;
    if (errno == EEXIST) continue;
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without the no-replace rename: look first, then rename.
      struct stat st;
      // lstat, so that even a dangling link counts as a taken name.
      if (lstat(target.c_str(), &st) == 0) continue;
      if (rename(path.c_str(), target.c_str()) == 0) return target;
    }
    if (error) *error = Describe("kan %s niet opzij zetten", path);
    return "";
  }
  if (error) *error = path + ": geen vrije naam om het opzij te zetten";
  return "";
}
