// What the commands without a terminal share: untrusted text shown escaped, the messages of a
// failed write or read.
#include "app/command_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

TEST(CommandIo, ControlCharactersAndBytesThatAreNoUtf8AreEscaped) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text 123", "plain text 123"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"\x1b[2J", "\\x1b[2J"},
      {"tab\tline\nreturn\r", "tab\\x09line\\x0areturn\\x0d"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"del\x7f", "del\\x7f"},
      // C1 controls: U+009B (CSI) as UTF-8, and the raw byte an 8-bit terminal reads as CSI.
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},
      {"\x9b"
       "2J",
       "\\x9b2J"},
      // Letters beyond ASCII stay as they are.
      {"één ½ → 🙂", "één ½ → 🙂"},
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},
      // An overlong form of '/', a cut sequence, a stray continuation byte, a byte never UTF-8.
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"ab\xc3", "ab\\xc3"},
      {"\xe2\x82"
       "x",
       "\\xe2\\x82x"},
      {"\x80x", "\\x80x"},
      {"\xff", "\\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.in), c.out) << c.out;
}

TEST(CommandIo, WriteAndReadFailuresSayWhyButAClosedPipeIsQuiet) {
  EXPECT_EQ(WriteFailedMessage(ENOSPC),
            std::string("getorde: schrijven mislukt: ") + std::strerror(ENOSPC) + "\n");
  EXPECT_EQ(WriteFailedMessage(EPIPE), "");
  EXPECT_EQ(ReadFailedMessage(EBADF),
            std::string("getorde: lezen mislukt: ") + std::strerror(EBADF) + "\n");
}

// In a child: closes standard input, calls ReopenClosedStreams twice with errno already EBADF,
// and reports by its exit status what it found: 0 when all was as it should be.
int ClosedStandardInputIsReopened() {
  close(0);
  errno = EBADF;
  TClosedStreams first = ReopenClosedStreams();
  if (!first.In || first.Out || first.Err) return 1;
  // Descriptor 0 is taken now (by /dev/null, read-only), so a new file gets another number.
  if (fcntl(0, F_GETFD) == -1) return 2;
  if ((fcntl(0, F_GETFL) & O_ACCMODE) != O_RDONLY) return 3;
  int file = open("/dev/null", O_RDONLY);
  if (file <= 2) return 4;
  close(file);
  errno = EBADF;
  TClosedStreams second = ReopenClosedStreams();
  if (second.In || second.Out || second.Err) return 5;
  // What the first call found is kept.
  if (!ClosedAtStart().In || ClosedAtStart().Out) return 6;
  return 0;
}

TEST(CommandIo, AClosedStandardDescriptorIsOpenedOnDevNullAndRemembered) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(ClosedStandardInputIsReopened());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
