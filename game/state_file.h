// The files the program keeps: where they live (the XDG base directories) and how they are
// written, so that a crash or a full disk at any moment leaves the old file or the new one,
// never a broken one.
#pragma once

#include <optional>
#include <string>

enum class TXdgKind { Data, Cache };

// The program's own folder: $XDG_DATA_HOME/getorde or $XDG_CACHE_HOME/getorde, falling back
// to ~/.local/share/getorde and ~/.cache/getorde. A relative XDG value is ignored, as the base
// directory rules require. Empty when neither the variable nor HOME gives an absolute path.
std::string StateDir(TXdgKind kind);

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

// Writes `bytes` to a new temporary file in the folder of `path`, flushes it to disk, and
// renames it over `path`; the folder is flushed too. On any failure the temporary file is
// removed, `path` is untouched, and `error` says what failed.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error);
// The first half of that: the new temporary file beside `path`, written and flushed, and its
// name; empty with `error` set (and nothing left behind) when it cannot be written.
std::string WriteTempFile(const std::string& path, const std::string& bytes, std::string* error);

// Moves `path` aside to `path` + ".broken-YYYYMMDD-HHMMSS" (with a number added when that name
// is taken) and returns the new name; empty with `error` set when it cannot be moved.
std::string KeepAside(const std::string& path, std::string* error);
