// Turns the bytes a terminal sends into key and mouse events.
//
// Pure: it never touches the terminal. The caller feeds it bytes together with the time they
// arrived (milliseconds on any monotonic clock) and calls Tick when time passes without input,
// so that a lone ESC can be told apart from the start of an escape sequence.
//
// Every event it emits is evKeyDown (KeyCode never 0), evMouseDown, evMouseUp or evMouseMove
// (Where inside 0..32766, Buttons a subset of the three mouse buttons). Anything it does not
// understand (unknown or overlong escape sequences, malformed UTF-8, wheel events) is swallowed
// whole. It holds back at most kMaxSequence bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "ui/event.h"

class TInputDecoder {
 public:
  // A lone ESC is the Esc key once this long has passed without more input.
  static constexpr int64_t kEscTimeoutMs = 50;
  // A second left press on the same cell within this time is a double click.
  static constexpr int64_t kDoubleClickMs = 300;
  // An escape sequence longer than this is swallowed up to its final byte, unread.
  static constexpr size_t kMaxSequence = 40;

  // In UTF-8 mode (the default) multi-byte characters are decoded; otherwise every byte from
  // 0x80 up is a character of its own.
  explicit TInputDecoder(bool utf8 = true) : utf8_(utf8) {}

  void SetUtf8(bool utf8) { utf8_ = utf8; }
  bool Utf8() const { return utf8_; }

  // Decodes `n` bytes that arrived at `nowMs`. A pending partial sequence whose deadline has
  // passed by then is resolved first, as if Tick(nowMs) had been called.
  void Feed(const char* data, size_t n, int64_t nowMs);
  // Time has passed without input: once the deadline of a pending partial sequence has come,
  // resolves it (a lone ESC becomes kbEsc, ESC O becomes kbAltO, anything else is dropped).
  void Tick(int64_t nowMs);
  // Takes the oldest decoded event; false when there is none.
  bool Next(TEvent& event);
  // The time at which Tick must be called to resolve a pending partial sequence, or -1 when
  // nothing is pending.
  int64_t Deadline() const;
  // Bytes held back as the beginning of an unfinished sequence.
  size_t PendingBytes() const { return pending_.size(); }
  // Forgets pending bytes, queued events and the mouse state.
  void Reset();

 private:
  size_t ParseOne(const uint8_t* p, size_t n);
  size_t ParseEscape(const uint8_t* p, size_t n);
  size_t ParseCsi(const uint8_t* p, size_t n);
  size_t ParseSs3(const uint8_t* p, size_t n);
  size_t ParseUtf8(const uint8_t* p, size_t n);
  void DecodeCsi(const uint8_t* params, size_t len, uint8_t final);
  void EmitKey(uint16_t code);
  void EmitMouse(int code, int x, int y, bool release);

  bool utf8_;
  std::string pending_;
  std::deque<TEvent> events_;
  // Inside an overlong escape sequence: swallowing bytes up to its final byte.
  bool discarding_ = false;
  int64_t lastInputMs_ = 0;
  int64_t nowMs_ = 0;
  // Buttons held down, as far as press and release reports tell.
  uint8_t held_ = 0;
  // The last left press, for double clicks.
  bool haveClick_ = false;
  TPoint clickWhere_;
  int64_t clickMs_ = 0;
};
