/*
 * Walks UTF-8 text one code point at a time: the decoding, counting and cutting functions all step
 * an index through NextCodePoint, so they agree on how malformed bytes are counted. AppendUtf8
 * goes the other way and writes a code point as one to four bytes. HotKey searches the bytes
 * directly for the first `~`.
 */
#include "ui/text.h"

#include <cctype>
#include <cstdio>

std::string IntToStr(int32_t value, int width) {
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  std::string out;
  if (n < width) out.assign(static_cast<size_t>(width - n), ' ');
  out.append(digits, static_cast<size_t>(n));
  return out;
}

// The caller must keep i below s.size(), since the lead byte is read without a check.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || c > 0xF4) return U'\uFFFD';
  // The mask keeps the payload bits of the lead byte. For E2 96 88, extra is 2 and the mask 0x0F:
  // cp goes from 2 to 0x96 to 0x2588.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so the next call starts on it and a valid
    // character there survives.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return U'\uFFFD';
    cp = cp << 6 | (byte(i++) & 0x3F);
  }
  return cp;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out += NextCodePoint(s, i);
  return out;
}

int CodePointCount(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++n) NextCodePoint(s, i);
  return n;
}

std::string_view FirstCodePoints(std::string_view s, size_t count) {
  size_t i = 0;
  for (size_t n = 0; n < count && i < s.size(); ++n) NextCodePoint(s, i);
  return s.substr(0, i);
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int CStrLen(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    if (NextCodePoint(s, i) != U'~') ++n;
  }
  return n;
}

char HotKey(std::string_view s) {
  size_t p = s.find('~');
  if (p == std::string_view::npos || p + 1 >= s.size()) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(s[p + 1])));
}
