#include "app/command_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ios>

#include "ui/text.h"

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  };
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    char32_t cp = NextCodePoint(text, i);
    std::string_view bytes = text.substr(start, i - start);
    // Only the shortest encoding of a code point counts as UTF-8; anything else (a stray byte,
    // an overlong form, U+FFFD standing for a malformed sequence) is shown byte by byte from
    // its first byte on.
    std::string canonical;
    AppendUtf8(canonical, cp);
    bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
    if (canonical != bytes) {
      escape(static_cast<unsigned char>(text[start]));
      i = start + 1;
    } else if (control) {
      for (char c : bytes) escape(static_cast<unsigned char>(c));
    } else {
      out += bytes;
    }
  }
  return out;
}

namespace {
TClosedStreams FoundClosed;
bool Checked = false;
}  // namespace

TClosedStreams ClosedAtStart() {
  return FoundClosed;
}

TClosedStreams ReopenClosedStreams() {
  TClosedStreams closed;
  bool* flags[] = {&closed.In, &closed.Out, &closed.Err};
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *flags[fd] = true;
    // open takes the lowest free number, which is `fd`: the ones below it are open by now.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) close(opened);
  }
  if (!Checked) FoundClosed = closed;
  Checked = true;
  return closed;
}

TDescriptorReadBuf::int_type TDescriptorReadBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t n;
  do {
    n = read(Fd, Buffer, sizeof Buffer);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return traits_type::eof();
  if (n < 0) {
    // The istream catches this and sets its badbit: how a stream buffer tells an error.
    LastError = errno;
    throw std::ios_base::failure("read");
  }
  setg(Buffer, Buffer, Buffer + n);
  return traits_type::to_int_type(*gptr());
}

std::string WriteFailedMessage(int error) {
  if (error == EPIPE) return "";
  return std::string("getorde: schrijven mislukt: ") + std::strerror(error) + "\n";
}

std::string ReadFailedMessage(int error) {
  return std::string("getorde: lezen mislukt: ") + std::strerror(error) + "\n";
}
