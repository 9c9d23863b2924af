// The frame differ: turns screen buffers into the bytes that make a terminal show them.
//
// Pure: it writes nothing itself. It remembers what the terminal is believed to show, and for
// each new frame produces only what differs: the changed cells, with a cursor move only where
// the cursor is not already on the cell and an SGR colour change only where the colour differs
// from the current one. A non-empty frame is wrapped in synchronized-output markers so that the
// terminal shows it at once. A frame identical to the last one produces no bytes at all.
//
// Assumes the terminal has auto-wrap off and its cursor hidden (the driver sets both up).
// Characters the terminal cannot show in one cell (control and zero-width characters, wide
// characters) are written as '?'. In ASCII mode, for terminals not in a UTF-8 locale, every
// character outside ASCII is written as the ASCII character that looks most like it.
#pragma once

#include <functional>
#include <string>

#include "ui/driver.h"
#include "ui/terminal_caps.h"

class TTerminalOutput {
 public:
  static constexpr const char* kSyncBegin = "\x1b[?2026h";
  static constexpr const char* kSyncEnd = "\x1b[?2026l";

  explicit TTerminalOutput(bool utf8 = true) : utf8_(utf8) {}

  // Switching the character mode repaints everything on the next Render.
  void SetUtf8(bool utf8);
  bool Utf8() const { return utf8_; }
  // How colour attributes are written, for a terminal with `caps`. A change repaints
  // everything on the next Render.
  void SetColours(TColourMode mode, const TTerminalCaps& caps);
  TColourMode Colours() const { return mode_; }

  // The SGR parameters that draw `attr` in `mode` on a terminal with `caps`, e.g. "0;1;37;44".
  // Sixteen: ANSI colours 30-37/40-47 and their bright forms 90-97/100-107. Eight: the dark
  // forms only, a bright foreground as bold, and a foreground of the background's colour as
  // black or white, whichever stands out. Mono, for the monochrome palette: a background
  // other than black is reverse video, a dark grey foreground dim, any other bright
  // foreground bold, and a blue one (or bright blue) underlined; no colour at all.
  static std::string Sgr(uint8_t attr, TColourMode mode, const TTerminalCaps& caps);

  // The bytes that bring the terminal from what it shows to `screen` (empty when it already
  // shows it). From then on the terminal is believed to show `screen`.
  std::string Render(const TScreenBuffer& screen);
  // Forgets what the terminal shows: the next Render clears the screen and writes every cell.
  void Invalidate() { valid_ = false; }
  // Renders `screen` and hands the bytes to `write`, which returns whether it wrote them all.
  // When it did not, what the terminal shows is unknown, perhaps with an escape sequence cut
  // off: the next frame is written in full, after a CAN that ends such a sequence.
  bool Present(const TScreenBuffer& screen, const std::function<bool(const std::string&)>& write);

  // The ASCII character written in place of `ch` in ASCII mode.
  static char AsciiFor(char32_t ch);
  // The character actually written for `ch`: `ch` itself, or '?' when it would not occupy
  // exactly one cell.
  static char32_t Printable(char32_t ch);

 private:
  void MoveTo(std::string& out, int x, int y);
  void SetAttr(std::string& out, uint8_t attr);
  void PutChar(std::string& out, char32_t ch);

  bool utf8_;
  TColourMode mode_ = TColourMode::Sixteen;
  TTerminalCaps caps_;
  bool valid_ = false;
  // The last frame was not written completely.
  bool cut_ = false;
  TScreenBuffer shown_;
  // Where the terminal's cursor is, or -1 when unknown.
  int cursorX_ = -1;
  int cursorY_ = -1;
  // The attribute the terminal currently draws with, or -1 when unknown.
  int attr_ = -1;
};
