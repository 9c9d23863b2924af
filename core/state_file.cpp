/*
 * Reads, replaces, locks and parses the small files the program keeps between runs. A write goes
 * to a temporary file in the target's own folder, is flushed and then renamed over the target, so
 * a reader finds the old bytes or the new ones, not a mixture. Before making a temporary file, the
 * normal write path clears out those left by processes that ended early. Failures travel as a
 * return value plus a Dutch text built from errno, which is why messages are made before any
 * cleaning up. The framing code checks size, line lengths, characters, version and end mark before
 * a caller looks at the data lines.
 */
#include "core/state_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// `what` with the path in place of its "%s", then why errno says it failed.
std::string Describe(const std::string& what, const std::string& path) {
  // Reads errno at the end, so it must be called before a close or unlink that could change it.
  std::string text = what;
  if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  return text + ": " + SystemErrorText(errno);
}

// "/a/scores" gives "/a", "/scores" gives "/" and a bare "scores" gives ".", so the result can
// always be opened as a folder.
std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr char kTempMark[] = ".tmp-";
// sizeof counts the closing zero byte, hence the minus one: 5 characters.
constexpr size_t kTempMarkLength = sizeof kTempMark - 1;
constexpr time_t kTempMaxAgeSeconds = 60;

// For the name of a temporary file (`base` + ".tmp-" + pid + "-" + six characters, or without
// the pid as older versions made them): the pid, 0 when the name has none, -1 for a name of
// another kind.
long TempFilePid(const std::string& name) {
  // The last mark counts, so a base name that contains the mark itself is still taken apart
  // correctly. "scores.tmp-4711-a1B2c3" gives 4711, "scores.tmp-a1B2c3" gives 0 and
  // "scores.tmp-abc" gives -1.
  size_t mark = name.rfind(kTempMark);
  if (mark == std::string::npos || mark == 0) return -1;
  std::string rest = name.substr(mark + kTempMarkLength);
  size_t dash = rest.find('-');
  std::string suffix = dash == std::string::npos ? rest : rest.substr(dash + 1);
  if (suffix.size() != 6) return -1;
  for (char c : suffix)
    if (!std::isalnum(static_cast<unsigned char>(c))) return -1;
  if (dash == std::string::npos) return 0;
  // At most nine digits, which fit a long of any width in the conversion below.
  if (dash == 0 || dash > 9) return -1;
  for (size_t i = 0; i < dash; ++i)
    if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return -1;
  return std::atol(rest.substr(0, dash).c_str());
}

}  // namespace

// Deletes regular files only, and only those whose name has the form of a temporary file. Returns
// how many went; a folder that cannot be opened counts as none.
int RemoveLeftoverTempFiles(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  const time_t now = std::time(nullptr);
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    long pid = TempFilePid(name);
    if (pid < 0) continue;
    struct stat st;
    // Looks at the entry itself and not at what a symbolic link points to, so links are passed
    // over.
    if (fstatat(dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    // A process that is alive (or not ours to signal) may still be writing it.
    const bool alive = pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    const bool stale = now - st.st_mtime > kTempMaxAgeSeconds;
    // A file of a process that is gone goes at once. One whose process lives, or whose name has no
    // pid, goes only when older than 60 seconds: at 5 seconds it stays, at 61 it is removed. The
    // age limit also covers a pid that has been given to another process.
    if (!stale && (alive || pid == 0)) continue;
    if (unlinkat(dirfd(d), name.c_str(), 0) == 0) ++removed;
  }
  closedir(d);
  return removed;
}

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
    // On Linux this is the same value as EAGAIN, so that needs no case of its own and adding one
    // would not compile.
    case EWOULDBLOCK:
      return "bezet door een ander programma";
    default:
      return "systeemfout " + std::to_string(code);
  }
}

std::string StateDir(TXdgKind kind) {
  struct TPlace {
    const char* Variable;
    const char* UnderHome;
  };
  // Indexed by the value of the enum, so the rows must keep the order of TXdgKind.
  static constexpr TPlace kPlaces[] = {{"XDG_DATA_HOME", "/.local/share/getorde"},
                                       {"XDG_CACHE_HOME", "/.cache/getorde"},
                                       {"XDG_STATE_HOME", "/.local/state/getorde"}};
  const TPlace& place = kPlaces[static_cast<int>(kind)];
  const char* xdg = std::getenv(place.Variable);
  // A relative or empty value is passed over and HOME decides. Without an absolute HOME either,
  // the answer is empty, which means there is no place to keep files.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/getorde";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return "";
  return std::string(home) + place.UnderHome;
}

std::string StateDirProblem(TXdgKind kind) {
  const char* name = kind == TXdgKind::Data ? "XDG_DATA_HOME" : "XDG_CACHE_HOME";
  const char* xdg = std::getenv(name);
  const char* home = std::getenv("HOME");
  const bool noXdg = !xdg || !*xdg;
  const bool noHome = !home || !*home;
  if (noXdg && noHome) return std::string("HOME en ") + name + " ontbreken";
  auto relative = [](const std::string& var, const char* value) {
    return var + " (\"" + value + "\") is geen absoluut pad";
  };
  std::string why = noHome ? "HOME ontbreekt" : relative("HOME", home);
  if (!noXdg) why += "; " + relative(name, xdg) + " en telt niet mee";
  return why;
}

bool MakeDirs(const std::string& dir, std::string* error) {
  if (dir.empty()) {
    if (error) *error = "geen map";
    return false;
  }
  // Each prefix in turn; a part that exists already is fine as long as it is a folder.
  for (size_t at = 1; at <= dir.size(); ++at) {
    // Starting at 1 keeps the leading slash from becoming an empty part. "/a/b" is cut at 2 and at
    // 4, giving "/a" and then "/a/b".
    if (at != dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    // Mode 0700 makes new folders private to the user; folders that exist keep their mode.
    if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    if (error) *error = Describe("kan %s niet maken", part);
    return false;
  }
  struct stat st;
  // EEXIST also comes for a plain file of that name, so the end result is checked. stat follows
  // links, so a link to a folder is accepted.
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
    // Set last, because close may change errno.
    errno = code;
    return std::nullopt;
  };
  // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(-1, errno, Describe("kan %s niet openen", path));
  struct stat st;
  // Checked on the open descriptor, so it is the very file that will be read. EINVAL keeps a
  // folder or FIFO apart from a missing file, which callers treat as empty.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return fail(fd, EINVAL, path + ": geen gewoon bestand");
  std::string bytes;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(fd, errno, Describe("kan %s niet lezen", path));
    if (n == 0) break;
    // Counted while reading, not taken from the size in st, so a file that grows meanwhile is
    // bounded too. Exactly maxBytes is still accepted.
    if (bytes.size() + static_cast<size_t>(n) > maxBytes)
      return fail(fd, EFBIG, path + ": te groot");
    bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

// Returns the name of a complete, flushed file, which the caller must rename or remove; empty on
// failure, with nothing left behind.
std::string WriteTempFile(const std::string& path, const std::string& bytes, std::string* error) {
  RemoveLeftoverTempFiles(DirName(path));
  // In the same folder as the target, since rename cannot cross file systems. The pid in the name
  // lets RemoveLeftoverTempFiles see whether the writer still lives. mkstemp fills in the six X's
  // and creates the file with mode 0600.
  std::string tmp = path + kTempMark + std::to_string(getpid()) + "-XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) {
    if (error) *error = Describe("kan naast %s geen bestand maken", path);
    return "";
  }
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    // A write may take fewer bytes than asked, so the loop goes on from what has been done.
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = Describe("kan %s niet schrijven", tmp);
      ok = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  // The data must be on disk before the rename; otherwise a crash could leave the new name with
  // incomplete contents.
  if (ok && fsync(fd) != 0) {
    if (error) *error = Describe("kan %s niet wegschrijven", tmp);
    ok = false;
  }
  // close comes first in the condition so that it runs after an earlier failure too, while `ok`
  // keeps the first error text from being replaced.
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
  // A failure to flush the folder is not reported: the file has been replaced by then.
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// For use in a signal handler: it allocates nothing, builds no strings and makes only calls that
// POSIX lists as async-signal-safe. The caller therefore has the names ready beforehand, with
// `tmp` on the same file system as `path` and `dir` the folder that holds them.
bool WriteFileFromSignal(const char* path, const char* tmp, const char* dir, const char* bytes,
                         size_t n) {
  // The interrupted code may be about to look at its own errno, so it is put back at the end.
  const int savedErrno = errno;
  int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  while (ok && n > 0) {
    ssize_t w = write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    ok = w > 0;
    if (ok) {
      bytes += w;
      n -= static_cast<size_t>(w);
    }
  }
  if (fd >= 0) {
    ok = ok && fsync(fd) == 0;
    // close stands on the left so that it runs even when an earlier step failed.
    ok = close(fd) == 0 && ok;
  }
  ok = ok && rename(tmp, path) == 0;
  if (!ok) {
    // Only a file that was opened here is removed; if the open failed, whatever bears that name is
    // left alone.
    if (fd >= 0) unlink(tmp);
  } else if (int d = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    fsync(d);
    close(d);
  }
  errno = savedErrno;
  return ok;
}

// Returns the new name, or empty with `error` set when the file could not be moved. For "scores"
// the names tried look like "scores.broken-20261222-101500", then the same with "-1" and so on up
// to "-999", for files set aside within one second.
std::string KeepAside(const std::string& path, std::string* error) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = path + ".broken-" + stamp;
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
      if (lstat(target.c_str(), &st) == 0) continue;
      if (rename(path.c_str(), target.c_str()) == 0) return target;
    }
    // Reached on a cause that another name would not cure, such as no permission, so the loop
    // stops at once.
    if (error) *error = Describe("kan %s niet opzij zetten", path);
    return "";
  }
  if (error) *error = path + ": geen vrije naam om het opzij te zetten";
  return "";
}

uint64_t Fnv1a64(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    // The cast keeps bytes from 0x80 up the same where char is signed; without it sign extension
    // would change the hash. The product wraps modulo 2^64, which is defined for unsigned types
    // and part of the algorithm.
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::optional<int64_t> ParseDecimal(std::string_view text, int64_t max) {
  // Eighteen digits stay below 2^63, so the sum below cannot overflow and `max` can be checked
  // once at the end. Signs and blanks are refused; leading zeros are not, so "007" gives 7.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

std::optional<TFramedLines> SplitFramedLines(std::string_view text, std::string_view magic,
                                             int64_t newestVersion, size_t maxBytes, size_t maxLine,
                                             TFrameError* error) {
  auto fail = [&](TFrameFault fault, int line, int64_t version = 0) -> std::optional<TFramedLines> {
    if (error) *error = {fault, line, version};
    return std::nullopt;
  };
  if (text.size() > maxBytes) return fail(TFrameFault::TooLarge, 0);
  // With a newline as last byte, each search below finds one, and a file cut off in the middle of
  // a line is refused at once.
  if (text.empty() || text.back() != '\n') return fail(TFrameFault::CutShort, 0);
  TFramedLines framed;
  bool ended = false;
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    std::string_view line = text.substr(at, nl - at);
    at = nl + 1;
    // Counts from 1 for the messages; faults of the whole text use 0.
    ++number;
    if (line.size() > maxLine) return fail(TFrameFault::TooLong, number);
    for (char c : line) {
      // Tabs and carriage returns are refused as well, so a file with CRLF line ends does not
      // pass. Bytes from 0x80 up do.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        return fail(TFrameFault::ControlChar, number);
    }
    // Even an empty line after "end" is too much.
    if (ended) return fail(TFrameFault::AfterEnd, number);
    if (number == 1) {
      if (line.substr(0, magic.size()) != magic) return fail(TFrameFault::NotThisKind, number);
      auto version = ParseDecimal(line.substr(magic.size()), INT32_MAX);
      if (!version || *version < 1) return fail(TFrameFault::NoVersion, number);
      // Versions from 1 up to the newest pass, and the caller learns which one from Version.
      if (*version > newestVersion) return fail(TFrameFault::Newer, number, *version);
      framed.Version = *version;
    } else if (line == "end") {
      ended = true;
    } else {
      framed.Lines.push_back(line);
    }
  }
  if (!ended) return fail(TFrameFault::CutShort, 0);
  return framed;
}

TFileLock::~TFileLock() {
  // Closing the descriptor gives up the lock. The lock file itself stays, and a leftover one
  // blocks nobody, since the lock belongs to the open descriptor and not to the file's existence.
  if (Fd >= 0) close(Fd);
}

TFileLock::TResult TFileLock::Take(const std::string& path, int tries, unsigned waitMicros,
                                   std::string* error) {
  // A lock already held is kept and `path` is not looked at, so one object serves one lock file.
  if (Fd >= 0) return TResult::Held;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) {
    if (error) *error = Describe("kan %s niet openen", path);
    return TResult::Failed;
  }
  for (int i = 0; i < tries; ++i) {
    if (i > 0) usleep(waitMicros);
    // Does not block, so the total wait is bounded by the tries: no wait before the first, then
    // waitMicros before each further one.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      Fd = fd;
      return TResult::Held;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
  }
  // Taken from errno before close can change it: busy means the tries ran out, anything else is a
  // real failure.
  bool busy = errno == EWOULDBLOCK || errno == EINTR;
  if (error)
    *error = busy ? path + ": in gebruik door een ander programma"
                  : Describe("kan %s niet vergrendelen", path);
  close(fd);
  return busy ? TResult::Busy : TResult::Failed;
}
