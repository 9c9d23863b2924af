/*
 * Converts between letters or digits and their Alt key codes, which carry a scan code in the high
 * byte and zero in the low byte.
 */
#include "ui/event.h"

#include <cctype>

namespace {

// PC scan codes of the letter keys, A to Z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

uint16_t GetAltCode(char c) {
  unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
  // 'q' becomes 'Q', index 16, scan 0x10, giving 0x1000 (kbAltQ).
  if (u >= 'A' && u <= 'Z') return static_cast<uint16_t>(kLetterScan[u - 'A'] << 8);
  // '3' gives 0x78 + 2 = 0x7A, so 0x7A00; '0' needs its own case because its scan code follows
  // that of '9'.
  if (u >= '1' && u <= '9') return static_cast<uint16_t>((0x78 + (u - '1')) << 8);
  if (u == '0') return kbAlt0;
  return 0;
}

char GetAltChar(uint16_t keyCode) {
  // A nonzero low byte means the key carries a character, so it is no Alt code.
  if ((keyCode & 0xFF) != 0) return 0;
  uint8_t scan = static_cast<uint8_t>(keyCode >> 8);
  for (int i = 0; i < 26; ++i) {
    if (kLetterScan[i] == scan) return static_cast<char>('A' + i);
  }
  if (scan >= 0x78 && scan <= 0x80) return static_cast<char>('1' + (scan - 0x78));
  if (scan == 0x81) return '0';
  return 0;
}
