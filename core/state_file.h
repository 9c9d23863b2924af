// The files the program keeps: where they live (the XDG base directories) and how they are
// written, so that a crash or a full disk at any moment leaves the old file or the new one,
// never a broken one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TXdgKind { Data, Cache, State };

// The program's own folder: $XDG_DATA_HOME/getorde, $XDG_CACHE_HOME/getorde or
// $XDG_STATE_HOME/getorde, falling back to ~/.local/share/getorde, ~/.cache/getorde and
// ~/.local/state/getorde. A relative XDG value is ignored, as the base directory rules
// require. Empty when neither the variable nor HOME gives an absolute path.
std::string StateDir(TXdgKind kind);
// Why StateDir is empty, in Dutch for the user: which variable is missing or not absolute.
std::string StateDirProblem(TXdgKind kind);

// Why a system call failed with errno `code`, in the program's language (Dutch). The error
// texts of the functions here are Dutch throughout, for the player to read.
std::string SystemErrorText(int code);

// Creates `dir` and its parents (mode 0700 for the folders made); false with `error` set when
// it cannot be made or is no folder.
bool MakeDirs(const std::string& dir, std::string* error);

// Reads a regular file of at most `maxBytes`. nullopt when it is missing (errno ENOENT) or
// cannot be read; `error` tells which. A file that is larger, or no regular file, is refused.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t maxBytes,
                                         std::string* error);

// Writes `bytes` to a new temporary file in the folder of `path` (named after `path`, with
// ".tmp-", the process id and six random characters added), flushes it to disk, and renames it
// over `path`; the folder is flushed too. On any failure the temporary file is removed, `path`
// is untouched, and `error` says what failed. Temporary files that a write killed part way
// left in the folder are removed first (see RemoveLeftoverTempFiles).
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error);
// The same with async-signal-safe calls only, for a signal handler: `bytes` go to the
// temporary file `tmp` (beside `path`, made anew), flushed, renamed over `path`, and the folder
// `dir` flushed. False, with `tmp` removed, on any failure.
bool WriteFileFromSignal(const char* path, const char* tmp, const char* dir, const char* bytes,
                         size_t n);
// The first half of that: the new temporary file beside `path`, written and flushed, and its
// name; empty with `error` set (and nothing left behind) when it cannot be written.
std::string WriteTempFile(const std::string& path, const std::string& bytes, std::string* error);

// Removes from `dir` the temporary files that no write is working on any more: their process
// is not alive, or they have not changed for over a minute. Returns how many.
int RemoveLeftoverTempFiles(const std::string& dir);

// Moves `path` aside to `path` + ".broken-YYYYMMDD-HHMMSS" (with a number added when that name
// is taken) and returns the new name; empty with `error` set when it cannot be moved.
std::string KeepAside(const std::string& path, std::string* error);

// A decimal number of digits only (no sign, no blank), at most 18 of them; nullopt when it is
// anything else or larger than `max`.
std::optional<int64_t> ParseDecimal(std::string_view text, int64_t max);

// The 64-bit FNV-1a hash of `bytes`: a change confined to one byte always changes it.
uint64_t Fnv1a64(std::string_view bytes);

// The frame of the program's text files: a first line "<magic><version>", lines of data, a
// line "end", every line ended by a newline, no control character anywhere.
enum class TFrameFault {
  TooLarge,     // more than the file's largest size
  CutShort,     // empty, no newline at the end, or no "end" line
  NotThisKind,  // the first line does not begin with the magic
  NoVersion,    // no version number after the magic
  Newer,        // a version newer than this program reads
  TooLong,      // a line longer than the file's longest
  ControlChar,  // a control character (tab, carriage return, NUL, ...) in a line
  AfterEnd,     // a line after the "end" line
};
struct TFrameError {
  TFrameFault Fault = TFrameFault::CutShort;
  int Line = 0;         // the line it is in, from 1; 0 for the file as a whole
  int64_t Version = 0;  // for Newer: the version found
};
struct TFramedLines {
  int64_t Version = 0;
  // The lines between the first one and "end"; Lines[i] is line i + 2 of the file.
  std::vector<std::string_view> Lines;
};
// Checks the frame of `text` and gives its data lines, which point into `text`.
std::optional<TFramedLines> SplitFramedLines(std::string_view text, std::string_view magic,
                                             int64_t newestVersion, size_t maxBytes, size_t maxLine,
                                             TFrameError* error);

// An flock'ed lock file: the lock is held while the object lives (closing the file lets go of
// it, also when the process dies). Locks of two objects exclude each other, also in one
// process.
class TFileLock {
 public:
  enum class TResult { Held, Busy, Failed };
  TFileLock() = default;
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  ~TFileLock();

  // Opens `path` (made when missing, mode 0600; never through a symbolic link) and takes the
  // lock, trying `tries` times `waitMicros` apart. Busy when another holder kept it all that
  // time, Failed when the file cannot be opened or locked; `error` says why.
  TResult Take(const std::string& path, int tries, unsigned waitMicros, std::string* error);
  bool Held() const { return Fd >= 0; }

 private:
  int Fd = -1;
};
