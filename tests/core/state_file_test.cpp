// The kept files: where they live, bounded reads, writes that leave the old file or the new
// one whatever happens, and moving an unreadable file aside.
#include "core/state_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "support/fsync_spy.h"
#include "support/temp_dir.h"

namespace {

TEST(StateDir, FollowsTheXdgVariablesAndFallsBackToHome) {
  struct Case {
    const char* dataHome;  // nullptr: unset
    const char* cacheHome;
    const char* stateHome;
    const char* home;
    std::string data, cache, state;
  } cases[] = {
      {"/x/data", "/x/cache", "/x/state", "/h", "/x/data/getorde", "/x/cache/getorde",
       "/x/state/getorde"},
      // Relative or empty values are ignored, as the base directory rules say.
      {"rel/data", "", "rel/state", "/h", "/h/.local/share/getorde", "/h/.cache/getorde",
       "/h/.local/state/getorde"},
      {nullptr, nullptr, nullptr, "/h", "/h/.local/share/getorde", "/h/.cache/getorde",
       "/h/.local/state/getorde"},
      {nullptr, nullptr, "", "relative-home", "", "", ""},
      {nullptr, nullptr, nullptr, nullptr, "", "", ""},
      {"/x/data", nullptr, "/x/state", nullptr, "/x/data/getorde", "", "/x/state/getorde"},
  };
  for (const Case& c : cases) {
    ScopedEnv data("XDG_DATA_HOME", ""), cache("XDG_CACHE_HOME", ""), state("XDG_STATE_HOME", ""),
        home("HOME", "");
    auto set = [](const char* name, const char* value) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    };
    set("XDG_DATA_HOME", c.dataHome);
    set("XDG_CACHE_HOME", c.cacheHome);
    set("XDG_STATE_HOME", c.stateHome);
    set("HOME", c.home);
    EXPECT_EQ(StateDir(TXdgKind::Data), c.data) << (c.dataHome ? c.dataHome : "(unset)");
    EXPECT_EQ(StateDir(TXdgKind::Cache), c.cache) << (c.cacheHome ? c.cacheHome : "(unset)");
    EXPECT_EQ(StateDir(TXdgKind::State), c.state) << (c.stateHome ? c.stateHome : "(unset)");
  }
}

TEST(ParseDecimal, TakesPlainDigitsUpToTheLimit) {
  struct Case {
    const char* text;
    int64_t max;
    std::optional<int64_t> value;
  } cases[] = {
      {"0", 5, 0},
      {"5", 5, 5},
      {"6", 5, std::nullopt},
      {"2147483647000", int64_t{INT32_MAX} * 1000, int64_t{INT32_MAX} * 1000},
      {"2147483647001", int64_t{INT32_MAX} * 1000, std::nullopt},
      {"999999999999999999", INT64_MAX, 999999999999999999},
      // Nineteen digits could overflow: refused, whatever the limit.
      {"1000000000000000000", INT64_MAX, std::nullopt},
      {"99999999999999999999999", INT64_MAX, std::nullopt},
      {"", 5, std::nullopt},
      {"-1", 5, std::nullopt},
      {"+1", 5, std::nullopt},
      {" 1", 5, std::nullopt},
      {"1 ", 5, std::nullopt},
      {"1a", 5, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text, c.max), c.value) << c.text;
}

TEST(Fnv1a64, HasTheKnownValues) {
  EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
}

TEST(FileLock, OneHolderAtATimeAndLetGoWhenItGoes) {
  TempDir t;
  std::string error;
  auto first = std::make_unique<TFileLock>();
  ASSERT_EQ(first->Take(t / "x.lock", 1, 0, &error), TFileLock::TResult::Held) << error;
  EXPECT_TRUE(first->Held());
  TFileLock second;
  // Two tries 1 ms apart, both refused while the first holds it.
  EXPECT_EQ(second.Take(t / "x.lock", 2, 1000, &error), TFileLock::TResult::Busy);
  EXPECT_FALSE(second.Held());
  EXPECT_NE(error.find("x.lock"), std::string::npos) << error;
  first.reset();
  EXPECT_EQ(second.Take(t / "x.lock", 1, 0, &error), TFileLock::TResult::Held) << error;
  // A lock file that is a symbolic link is not followed.
  ASSERT_EQ(symlink((t / "x.lock").c_str(), (t / "link.lock").c_str()), 0);
  TFileLock third;
  EXPECT_EQ(third.Take(t / "link.lock", 1, 0, &error), TFileLock::TResult::Failed);
  EXPECT_EQ(third.Take(t / "no/such/folder.lock", 1, 0, &error), TFileLock::TResult::Failed);
}

TEST(MakeDirs, MakesEveryMissingFolderPrivately) {
  TempDir t;
  std::string dir = t / "a/b/c";
  std::string error;
  ASSERT_TRUE(MakeDirs(dir, &error)) << error;
  struct stat st;
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Again: an existing folder is fine, also with a slash at the end.
  EXPECT_TRUE(MakeDirs(dir, &error)) << error;
  EXPECT_TRUE(MakeDirs(dir + "/", &error)) << error;
}

TEST(MakeDirs, FailsWhereAFileIsInTheWayOrThereIsNoFolder) {
  TempDir t;
  WriteText(t / "file", "x");
  for (const std::string& dir :
       {t / "file", t / "file/sub", std::string(), std::string("/proc/x")}) {
    std::string error;
    EXPECT_FALSE(MakeDirs(dir, &error)) << dir;
    EXPECT_FALSE(error.empty()) << dir;
  }
}

TEST(ReadSmallFile, ReadsARegularFileUpToItsLimit) {
  TempDir t;
  std::string path = t / "f";
  WriteText(path, std::string(5000, 'x'));
  std::string error;
  auto bytes = ReadSmallFile(path, 5000, &error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_EQ(*bytes, std::string(5000, 'x'));
  errno = 0;
  EXPECT_FALSE(ReadSmallFile(path, 4999, &error));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_NE(error.find("te groot"), std::string::npos);
  WriteText(path, "");
  EXPECT_EQ(ReadSmallFile(path, 10, &error), std::string());
}

TEST(ReadSmallFile, TellsAMissingFileFromOneThatIsNoRegularFile) {
  TempDir t;
  std::string error;
  errno = 0;
  EXPECT_FALSE(ReadSmallFile(t / "missing", 100, &error));
  EXPECT_EQ(errno, ENOENT);

  ASSERT_EQ(mkdir((t / "dir").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((t / "fifo").c_str(), 0600), 0);
  for (const std::string& path : {t / "dir", t / "fifo", std::string("/dev/null")}) {
    // A FIFO with no writer must not hang the read.
    auto start = std::chrono::steady_clock::now();
    errno = 0;
    EXPECT_FALSE(ReadSmallFile(path, 100, &error)) << path;
    EXPECT_NE(errno, ENOENT) << path;
    EXPECT_NE(error.find("geen gewoon bestand"), std::string::npos) << path << ": " << error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingBeside) {
  TempDir t;
  std::string path = t / "f", error;
  ASSERT_TRUE(WriteFileAtomically(path, "first\n", &error)) << error;
  EXPECT_EQ(ReadText(path), "first\n");
  ASSERT_TRUE(WriteFileAtomically(path, "second\n", &error)) << error;
  EXPECT_EQ(ReadText(path), "second\n");
  EXPECT_EQ(Names(t.Path), std::vector<std::string>{"f"});
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The new file reaches the disk before it takes the old one's name, and the rename does too.
TEST(WriteFileAtomically, FlushesTheFileBeforeTheRenameAndThenTheFolder) {
  TempDir t;
  const std::string dir = std::filesystem::canonical(t.Path).string();
  std::string error;
  fsync_spy::Start();
  ASSERT_TRUE(WriteFileAtomically(t / "f", "new\n", &error)) << error;
  std::vector<fsync_spy::TFlush> flushes = fsync_spy::Flushes();
  ASSERT_EQ(flushes.size(), 2u);
  // Flushed under its temporary name: before the rename.
  EXPECT_EQ(flushes[0].Path.rfind(dir + "/f.tmp-", 0), 0u) << flushes[0].Path;
  EXPECT_FALSE(flushes[0].Folder);
  EXPECT_EQ(flushes[1].Path, dir);
  EXPECT_TRUE(flushes[1].Folder);
}

TEST(WriteFileAtomically, ACrashBeforeTheRenameLeavesTheOldFile) {
  TempDir t;
  std::string path = t / "f", error;
  WriteText(path, "old\n");
  // The program dies right after the new file is written and flushed: the rename never comes.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string ignored;
    WriteTempFile(path, "new\n", &ignored);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(ReadText(path), "old\n");
  // What was left beside is whole and has a name of its own.
  std::vector<std::string> names = Names(t.Path);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "f");
  const std::string mark = "f.tmp-" + std::to_string(child) + "-";
  EXPECT_EQ(names[1].substr(0, mark.size()), mark) << names[1];
  EXPECT_EQ(names[1].size(), mark.size() + 6) << names[1];
  EXPECT_EQ(ReadText(t / names[1]), "new\n");
  // The next write is not disturbed by it, and removes it: its process is gone.
  ASSERT_TRUE(WriteFileAtomically(path, "newer\n", &error)) << error;
  EXPECT_EQ(ReadText(path), "newer\n");
  EXPECT_EQ(Names(t.Path), std::vector<std::string>{"f"});
}

TEST(WriteFileAtomically, RemovesTemporaryFilesThatNoWriteWorksOnAnyMore) {
  TempDir t;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child), mine = std::to_string(getpid());
  struct TCase {
    std::string Name;
    bool Old;  // unchanged for two minutes
    bool Folder;
    bool Stays;
  } cases[] = {
      {"scores.tmp-" + dead + "-a1B2c3", false, false, false},  // its process has ended
      {"scores.tmp-" + mine + "-a1B2c3", false, false, true},   // a write under way
      {"scores.tmp-" + mine + "-z9Y8x7", true, false, false},   // a write stuck for minutes
      {"tables.tmp-Qw3rTy", false, false, true},  // no pid in the name: only its age tells
      {"tables.tmp-Qw3rTz", true, false, false},
      {"notes.tmp-" + dead + "-toolong", true, false, true},  // names of other kinds stay
      {"notes.tmp-1234567", true, false, true},
      {".tmp-" + dead + "-a1B2c3", true, false, true},
      {"scores.broken-20260101-000000", true, false, true},
      {"keep.tmp-" + dead + "-a1B2c3", true, true, true},  // a folder is never removed
  };
  for (const TCase& c : cases) {
    const std::string path = t / c.Name;
    if (c.Folder)
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    else
      WriteText(path, "x");
    if (c.Old) {
      timespec times[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
  }
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(t / "scores", "new\n", &error)) << error;
  std::vector<std::string> names = Names(t.Path);
  for (const TCase& c : cases)
    EXPECT_EQ(std::count(names.begin(), names.end(), c.Name), c.Stays ? 1 : 0) << c.Name;
  EXPECT_EQ(std::count(names.begin(), names.end(), "scores"), 1);
  EXPECT_EQ(names.size(), 8u);
}

TEST(WriteFileAtomically, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  TempDir t;
  std::string path = t / "f";
  WriteText(path, "old\n");
  // The write fails part-way.
  EXPECT_TRUE(InChildWithFullDisk(10, [&] {
    std::string error;
    bool written = WriteFileAtomically(path, std::string(1000, 'n'), &error);
    return !written && error.find("niet schrijven") != std::string::npos;
  })) << "the write did not fail as it should";
  EXPECT_EQ(ReadText(path), "old\n");
  EXPECT_EQ(Names(t.Path), std::vector<std::string>{"f"});
}

TEST(WriteFileAtomically, FailsWithoutHarmWhereItCannotWrite) {
  TempDir t;
  ASSERT_EQ(mkdir((t / "dir").c_str(), 0700), 0);
  struct Case {
    std::string path, error;
  } cases[] = {
      {"/proc/self/getorde-test", "geen bestand maken"},  // no files can be made there
      {t / "missing/f", "geen bestand maken"},
      {t / "dir", "niet vervangen"},  // a folder in the file's place
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(c.path, "x", &error)) << c.path;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
  }
  EXPECT_EQ(Names(t.Path), std::vector<std::string>{"dir"});
  EXPECT_TRUE(Names(t / "dir").empty());
}

TEST(KeepAside, MovesTheFileToAStampedNameAndNeverReplacesOne) {
  TempDir t;
  std::string path = t / "scores", error;
  std::vector<std::string> kept;
  for (int i = 0; i < 3; ++i) {
    WriteText(path, "content " + std::to_string(i));
    kept.push_back(KeepAside(path, &error));
    ASSERT_FALSE(kept.back().empty()) << error;
    EXPECT_NE(access(path.c_str(), F_OK), 0);
  }
  EXPECT_TRUE(IsKeptAsideName(kept[0], path)) << kept[0];
  // Within one second the names differ by a number; each keeps what it was given.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(IsKeptAsideName(kept[i], path, true)) << kept[i];
    EXPECT_EQ(ReadText(kept[i]), "content " + std::to_string(i));
  }
  EXPECT_EQ(Names(t.Path).size(), 3u);

  // A folder can be kept aside too; a missing file cannot.
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  EXPECT_FALSE(KeepAside(path, &error).empty()) << error;
  error.clear();
  EXPECT_EQ(KeepAside(path, &error), "");
  EXPECT_NE(error.find("niet opzij zetten"), std::string::npos) << error;
}

}  // namespace
