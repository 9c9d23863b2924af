// What the commands without a terminal (--help, --version, --scores, --solve) share for their
// input and output: untrusted text made safe to show, the standard streams checked, reads that
// tell an error from the end of the input, and one way to report a failed write.
#pragma once

#include <streambuf>
#include <string>
#include <string_view>

// `text` as it may be shown on a terminal: valid UTF-8 stays, while control characters (C0,
// DEL and C1) and bytes that are no UTF-8 are written as \xNN, so that no byte of a user's
// input can move the cursor, retitle or clear the terminal.
std::string EscapeControls(std::string_view text);

// Which of the standard descriptors 0, 1 and 2 were closed when the program started; each
// closed one is opened on /dev/null, so that no file the program opens later takes its number
// (and, say, the answers of --solve would go into a cache file).
struct TClosedStreams {
  bool In = false, Out = false, Err = false;
};
TClosedStreams ReopenClosedStreams();

// What the first ReopenClosedStreams found (nothing closed before it ran).
TClosedStreams ClosedAtStart();

// A stream buffer that reads a descriptor with read(2). A read error, unlike the end of the
// input, makes the istream that reads it bad (its badbit); Error() then tells the errno value.
class TDescriptorReadBuf : public std::streambuf {
 public:
  explicit TDescriptorReadBuf(int fd) : Fd(fd) {}
  int Error() const { return LastError; }

 protected:
  int_type underflow() override;

 private:
  int Fd;
  int LastError = 0;
  char Buffer[4096];
};

// The message, with its line end, for output that could not be written for the reason `error`
// (an errno value): "getorde: schrijven mislukt: ...". Empty for a closed pipe (EPIPE: the
// reader is gone, as with `| head`), which is no error to tell, only the end.
std::string WriteFailedMessage(int error);

// The message for input that could not be read: "getorde: lezen mislukt: ...".
std::string ReadFailedMessage(int error);
