/*
 * Feeds terminal input bytes to a TInputDecoder and compares the key and mouse events it emits
 * with lists of expected ones. Time is a plain number handed to Feed and Tick, so the tests reach
 * the timeouts without waiting. Events come out through Next, are turned into small comparable
 * records and, on failure, printed next to the escaped bytes. One shared table of complete inputs
 * serves four tests: fed whole, fed byte by byte, joined into randomly split streams, and as raw
 * material for mutation. The others use their own cases for cut-off sequences, timeouts, double
 * clicks, 8-bit mode and reset.
 */
#include "ui/input_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// What an event is expected to be; only the fields that belong to its kind are compared.
struct Ev {
  uint16_t What = evNothing;
  uint16_t Key = 0;
  int X = 0;
  int Y = 0;
  uint8_t Buttons = 0;
  bool Double = false;
};

// The mouse fields keep their zero defaults, which does no harm because Same looks only at Key for
// a key event.
Ev K(uint16_t key) {
  return {evKeyDown, key};
}
// x and y are zero-based cells, while the terminal's reports count from 1: the report
// "\033[<0;10;5m" is expected as M(evMouseUp, 9, 4, mbLeftButton).
Ev M(uint16_t what, int x, int y, uint8_t buttons, bool dbl = false) {
  return {what, 0, x, y, buttons, dbl};
}

// Makes a byte string readable in a failure message: "\033[A" becomes "ESC [ A ". Space itself is
// not above 0x20, so it prints as "20 " and can't be mistaken for the separator.
std::string Show(const std::string& bytes) {
  std::string out;
  // Reading the bytes as unsigned char keeps 0x80 to 0xFF positive; a signed char would be widened
  // to a negative int and print as FFFFFFE9 instead of E9.
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "ESC ";
    } else if (c > 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      out += ' ';
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%02X ", c);
      out += buf;
    }
  }
  return out;
}

std::string Show(const Ev& e) {
  char buf[80];
  if (e.What == evKeyDown) {
    std::snprintf(buf, sizeof buf, "key %04X", e.Key);
  } else {
    std::snprintf(buf, sizeof buf, "mouse what=%u at %d,%d buttons=%u%s", e.What, e.X, e.Y,
                  e.Buttons, e.Double ? " double" : "");
  }
  return buf;
}

// Reduces an event to the fields that Same compares. Whatever is not a key press is read as a
// mouse event, so a new kind of event needs its own branch here before its results mean anything.
Ev FromEvent(const TEvent& e) {
  if (e.What == evKeyDown) return K(e.KeyCode);
  return M(e.What, e.Mouse.Where.X, e.Mouse.Where.Y, e.Mouse.Buttons, e.Mouse.Double);
}

// Takes out the events that are ready now and so empties the queue: a second call returns only
// what later Feed or Tick calls produced. It lets no time pass, so an unfinished sequence stays
// unseen.
std::vector<Ev> Drain(TInputDecoder& d) {
  std::vector<Ev> out;
  TEvent e;
  while (d.Next(e)) out.push_back(FromEvent(e));
  return out;
}

// One key 'a' prints as "[ key 0061; ]" and no events as "[ ]", so a swallowed input is still
// visible in the message.
std::string ShowAll(const std::vector<Ev>& events) {
  std::string out = "[";
  for (const Ev& e : events) out += " " + Show(e) + ";";
  return out + " ]";
}

// compareDouble = false is for streams fed at random times, where two presses on one cell may or
// may not count as a double click.
bool Same(const Ev& a, const Ev& b, bool compareDouble = true) {
  if (a.What != b.What) return false;
  if (a.What == evKeyDown) return a.Key == b.Key;
  return a.X == b.X && a.Y == b.Y && a.Buttons == b.Buttons &&
         (!compareDouble || a.Double == b.Double);
}

bool SameAll(const std::vector<Ev>& a, const std::vector<Ev>& b, bool compareDouble = true) {
  // Lists of different length differ at once; this check also keeps b[i] below within range.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!Same(a[i], b[i], compareDouble)) return false;
  }
  return true;
}

// Feeds everything at one moment and never calls Tick. Input that ends in the middle of a sequence
// therefore gives no event for that part, and the pending bytes vanish with the local decoder.
std::vector<Ev> Decode(const std::string& bytes, int64_t now = 1000, bool utf8 = true) {
  TInputDecoder d(utf8);
  d.Feed(bytes.data(), bytes.size(), now);
  return Drain(d);
}

struct Case {
  // A std::string rather than a char pointer, because its length is stored: the table has an input
  // that is a single NUL byte.
  std::string Bytes;
  std::vector<Ev> Expected;  // empty: swallowed
};

// Complete inputs that decode without waiting for a timeout.
const std::vector<Case>& Table() {
  // Built once, on the first call, and shared by the tests through a const reference. Code that
  // wants to alter an input has to copy it first, as the mutation test does.
  static const std::vector<Case> table = [] {
    // Entries must stand on their own: no event before the last byte, nothing pending after it,
    // and no dependence on earlier input. A legacy release breaks the last rule, since its button
    // is the one held before, so it is tested in Sequences. Worked values: in "\033[M\"**" the
    // quote is 34 - 32 = 2, the right button, and '*' is 42 - 32 = 10, so column and row 9. '@'
    // gives 32, a move with the left button. In UTF-8, C3 A9 is (3 << 6) + 0x29 = 0xE9.
    std::vector<Case> t = {
        // Plain keys.
        {"a", {K('a')}},
        {"Z", {K('Z')}},
        {"~", {K('~')}},
        {"0", {K('0')}},
        {" ", {K(kbSpace)}},
        {"\r", {K(kbEnter)}},
        {"\n", {K(kbEnter)}},
        {"\t", {K(kbTab)}},
        {"\x7f", {K(kbBack)}},
        {"\x08", {K(kbBack)}},
        {"\x01", {K(kbCtrlA)}},
        {"\x0c", {K(kbCtrlL)}},
        {"\x1a", {K(kbCtrlZ)}},
        {std::string(1, '\0'), {}},
        {"\x1c", {}},
        {"\x1f", {}},
        {"\033[Z", {K(kbShiftTab)}},
        // Cursor keys, CSI and SS3, with and without modifiers.
        {"\033[A", {K(kbUp)}},
        {"\033[B", {K(kbDown)}},
        {"\033[C", {K(kbRight)}},
        {"\033[D", {K(kbLeft)}},
        {"\033OA", {K(kbUp)}},
        {"\033OB", {K(kbDown)}},
        {"\033OC", {K(kbRight)}},
        {"\033OD", {K(kbLeft)}},
        {"\033[1;5A", {K(kbUp)}},
        {"\033[1;2D", {K(kbLeft)}},
        {"\033[1;3C", {K(kbRight)}},
        {"\033Oa", {K(kbUp)}},
        {"\033[H", {K(kbHome)}},
        {"\033[F", {K(kbEnd)}},
        {"\033OH", {K(kbHome)}},
        {"\033OF", {K(kbEnd)}},
        {"\033[1;5H", {K(kbHome)}},
        {"\033[1~", {K(kbHome)}},
        {"\033[7~", {K(kbHome)}},
        {"\033[4~", {K(kbEnd)}},
        {"\033[8~", {K(kbEnd)}},
        {"\033[2~", {K(kbIns)}},
        {"\033[3~", {K(kbDel)}},
        {"\033[3;5~", {K(kbDel)}},
        {"\033[5~", {K(kbPgUp)}},
        {"\033[6~", {K(kbPgDn)}},
        {"\033OM", {K(kbEnter)}},
        // Function keys: xterm, VT220 and Linux console forms.
        {"\033OP", {K(kbF1)}},
        {"\033OQ", {K(kbF2)}},
        {"\033OR", {K(kbF3)}},
        {"\033OS", {K(kbF4)}},
        {"\033[11~", {K(kbF1)}},
        {"\033[12~", {K(kbF2)}},
        {"\033[13~", {K(kbF3)}},
        {"\033[14~", {K(kbF4)}},
        {"\033[15~", {K(kbF5)}},
        {"\033[17~", {K(kbF6)}},
        {"\033[18~", {K(kbF7)}},
        {"\033[19~", {K(kbF8)}},
        {"\033[20~", {K(kbF9)}},
        {"\033[21~", {K(kbF10)}},
        {"\033[[A", {K(kbF1)}},
        {"\033[[B", {K(kbF2)}},
        {"\033[[C", {K(kbF3)}},
        {"\033[[D", {K(kbF4)}},
        {"\033[[E", {K(kbF5)}},
        {"\033[1;3R", {K(kbAltF3)}},
        {"\033[13;3~", {K(kbAltF3)}},
        {"\033O3R", {K(kbAltF3)}},
        {"\033[15;5~", {K(kbCtrlF5)}},
        {"\033[17;2~", {K(kbShiftF6)}},
        // Modified keys without a PC code of their own are the plain key.
        {"\033[1;2P", {K(kbF1)}},
        {"\033[1;5R", {K(kbF3)}},
        {"\033[1;7R", {K(kbF3)}},
        {"\033[15;2~", {K(kbF5)}},
        {"\033[17;5~", {K(kbF6)}},
        {"\033[21;3~", {K(kbF10)}},
        // ESC as Alt prefix.
        {"\033\r", {K(kbEnter)}},
        {"\033.", {K('.')}},
        {"\033 ", {K(kbSpace)}},
        // UTF-8: Latin-1 code points are their byte value, others are dropped.
        {"\xc3\xa9", {K(0x00E9)}},
        {"\xc2\xa0", {K(0x00A0)}},
        {"\xc2\x80", {K(0x0080)}},
        {"\xc3\xbf", {K(0x00FF)}},
        {"\xe2\x82\xac", {}},
        {"\xf0\x9f\x98\x80", {}},
        {"\xc0\xaf", {}},
        {"\xc1\xbf", {}},
        {"\xe0\x80\x80", {}},
        {"\xe0\x9f\xbf", {}},
        {"\xed\xa0\x80", {}},
        {"\xf0\x80\x80\x80", {}},
        {"\xf4\x90\x80\x80", {}},
        {"\xf5", {}},
        {"\xff", {}},
        {"\x80", {}},
        {"\xbf", {}},
        // SGR mouse reports.
        {"\033[<0;1;1M", {M(evMouseDown, 0, 0, mbLeftButton)}},
        {"\033[<0;10;5m", {M(evMouseUp, 9, 4, mbLeftButton)}},
        {"\033[<1;3;4M", {M(evMouseDown, 2, 3, mbMiddleButton)}},
        {"\033[<2;3;4M", {M(evMouseDown, 2, 3, mbRightButton)}},
        {"\033[<2;3;4m", {M(evMouseUp, 2, 3, mbRightButton)}},
        {"\033[<32;7;8M", {M(evMouseMove, 6, 7, mbLeftButton)}},
        {"\033[<34;7;8M", {M(evMouseMove, 6, 7, mbRightButton)}},
        {"\033[<35;7;8M", {M(evMouseMove, 6, 7, 0)}},
        {"\033[<16;2;2M", {M(evMouseDown, 1, 1, mbLeftButton)}},
        {"\033[<0;32767;32767M", {M(evMouseDown, 32766, 32766, mbLeftButton)}},
        {"\033[<64;1;1M", {}},
        {"\033[<65;1;1M", {}},
        {"\033[<128;1;1M", {}},
        {"\033[<0;0;1M", {}},
        {"\033[<0;1;0M", {}},
        {"\033[<0;32768;1M", {}},
        {"\033[<0;1;99999999999999M", {}},
        {"\033[<0;1M", {}},
        {"\033[<0;1;1;1M", {}},
        {"\033[<;1;1M", {}},
        {"\033[<0;1;1~", {}},
        // Legacy mouse reports: button, column and row offset by 32.
        {"\033[M !!", {M(evMouseDown, 0, 0, mbLeftButton)}},
        {"\033[M\"**", {M(evMouseDown, 9, 9, mbRightButton)}},
        {"\033[M!**", {M(evMouseDown, 9, 9, mbMiddleButton)}},
        {"\033[M@++", {M(evMouseMove, 10, 10, mbLeftButton)}},
        {"\033[M \xff\xff", {M(evMouseDown, 222, 222, mbLeftButton)}},
        {"\033[M`!!", {}},
        {"\033[M\xff!!", {}},
        {"\033[M\x1f!!", {}},
        // Unknown sequences are swallowed whole.
        {"\033[99~", {}},
        {"\033[24~", {}},
        {"\033[200~", {}},
        {"\033[?1;2c", {}},
        {"\033[>0;1;2c", {}},
        {"\033[1 q", {}},
        {"\033[1:2A", {}},
        {"\033[I", {}},
        {"\033[1M", {}},
        {"\033[[Z", {}},
        {"\033Ox", {}},
        {"\033[" + std::string(100, '1') + "A", {}},
        {"\033[" + std::string(300, ';') + "~", {}},
        {"\033O" + std::string(100, '5') + "P", {}},
    };
    // Alt with every letter and digit, checked against the named key codes.
    const std::vector<std::pair<char, uint16_t>> alt = {
        {'a', kbAltA}, {'b', kbAltB}, {'c', kbAltC}, {'d', kbAltD}, {'e', kbAltE}, {'f', kbAltF},
        {'g', kbAltG}, {'h', kbAltH}, {'i', kbAltI}, {'j', kbAltJ}, {'k', kbAltK}, {'l', kbAltL},
        {'m', kbAltM}, {'n', kbAltN}, {'o', kbAltO}, {'p', kbAltP}, {'q', kbAltQ}, {'r', kbAltR},
        {'s', kbAltS}, {'t', kbAltT}, {'u', kbAltU}, {'v', kbAltV}, {'w', kbAltW}, {'x', kbAltX},
        {'y', kbAltY}, {'z', kbAltZ}, {'0', kbAlt0}, {'1', kbAlt1}, {'2', kbAlt2}, {'3', kbAlt3},
        {'4', kbAlt4}, {'5', kbAlt5}, {'6', kbAlt6}, {'7', kbAlt7}, {'8', kbAlt8}, {'9', kbAlt9},
    };
    for (auto [c, code] : alt) {
      // Wrapping the prefix in std::string makes + append the character; on the bare literal it
      // would be pointer arithmetic.
      t.push_back({std::string("\033") + c, {K(code)}});
      // ESC O is the start of an SS3 sequence, so Alt+Shift+O only resolves by timeout.
      if (c >= 'a' && c <= 'z' && c != 'o') {
        // Capital letters share the code of the small ones, so 'q' also adds ESC 'Q' with kbAltQ.
        // The subtraction yields an int, which has to become a char again before it can be
        // appended.
        t.push_back({std::string("\033") + static_cast<char>(c - 'a' + 'A'), {K(code)}});
      }
    }
    return t;
  }();
  return table;
}

TEST(InputDecoder, TableFedWhole) {
  for (const Case& c : Table()) {
    std::vector<Ev> got = Decode(c.Bytes);
    EXPECT_TRUE(SameAll(got, c.Expected))
        << Show(c.Bytes) << "\n  got " << ShowAll(got) << "\n  want " << ShowAll(c.Expected);
  }
}

// Every proper prefix must wait; only the last byte yields the event. Afterwards the decoder
// is back in its ground state: nothing pending and the next key decodes as itself.
TEST(InputDecoder, TableFedOneByteAtATime) {
  for (const Case& c : Table()) {
    // A new decoder for each entry, so that a failure in one input can't spill over into the next.
    TInputDecoder d;
    // Stops before the last byte. Writing i + 1 on the left avoids size() - 1, which would wrap
    // around for an empty string; one-byte inputs skip the loop.
    for (size_t i = 0; i + 1 < c.Bytes.size(); ++i) {
      d.Feed(&c.Bytes[i], 1, 1000);
      std::vector<Ev> early = Drain(d);
      EXPECT_TRUE(early.empty()) << Show(c.Bytes) << " after " << i + 1 << " bytes gave "
                                 << ShowAll(early);
    }
    d.Feed(&c.Bytes.back(), 1, 1000);
    std::vector<Ev> got = Drain(d);
    EXPECT_TRUE(SameAll(got, c.Expected))
        << Show(c.Bytes) << "\n  got " << ShowAll(got) << "\n  want " << ShowAll(c.Expected);
    EXPECT_EQ(d.PendingBytes(), 0u) << Show(c.Bytes);
    EXPECT_EQ(d.Deadline(), -1) << Show(c.Bytes);
    // Matters most for swallowed inputs, whose empty result looks the same whether the sequence
    // has ended or is still eating bytes. Only a decoder that has finished "\033[99~" returns this
    // z as a key.
    d.Feed("z", 1, 1001);
    EXPECT_TRUE(SameAll(Drain(d), {K('z')})) << Show(c.Bytes);
  }
}

TEST(InputDecoder, Sequences) {
  // ESC O followed by Enter is read as Alt+O and Enter, but once a parameter has arrived, as in
  // "\033O5", the cut-off sequence is dropped. Literals such as "\xc3" "a" are written in two
  // parts because a hex escape takes in every hex digit after it, and 'a' is one.
  const std::vector<Case> cases = {
      {"ab\033[Ac", {K('a'), K('b'), K(kbUp), K('c')}},
      {"\033[A\033[B\033OP", {K(kbUp), K(kbDown), K(kbF1)}},
      // A byte that cannot continue a sequence cuts it off and is read on its own.
      {"\033[1\033[B", {K(kbDown)}},
      {"\033[12\r", {K(kbEnter)}},
      {"\033[<0;1\033[A", {K(kbUp)}},
      {"\033O5\033[C", {K(kbRight)}},
      {"\033Oq", {}},
      {"\033O\r", {K(kbAltO), K(kbEnter)}},
      {"\033[[\r", {K(kbEnter)}},
      {"\033\xc3\xa9", {K(0x00E9)}},
      {"\xc3"
       "a",
       {K('a')}},
      {"\xe2\x82"
       "a",
       {K('a')}},
      {"\xf0\x9f\x98"
       "\033[D",
       {K(kbLeft)}},
      {"\033[" + std::string(100, '1') + "Ab", {K('b')}},
      {"\033[" + std::string(100, '1') + "\rb", {K(kbEnter), K('b')}},
      // The legacy release does not say which button; it releases what was held.
      {"\033[M\"!!\033[M#!!",
       {M(evMouseDown, 0, 0, mbRightButton), M(evMouseUp, 0, 0, mbRightButton)}},
      {"\033[M#!!", {M(evMouseUp, 0, 0, 0)}},
  };
  for (const Case& c : cases) {
    std::vector<Ev> got = Decode(c.Bytes);
    EXPECT_TRUE(SameAll(got, c.Expected))
        << Show(c.Bytes) << "\n  got " << ShowAll(got) << "\n  want " << ShowAll(c.Expected);
  }
}

// An Esc press right before another key arrives in the same read as that key's bytes; each ESC
// that another ESC follows is an Esc press of its own. Fed whole and one byte at a time (all at
// the same moment), then the escape timeout passes.
TEST(InputDecoder, EscRightBeforeAnotherKey) {
  const std::vector<Case> cases = {
      {"\033\033", {K(kbEsc), K(kbEsc)}},
      {"\033\033\033", {K(kbEsc), K(kbEsc), K(kbEsc)}},
      {"\033\033[A", {K(kbEsc), K(kbUp)}},
      {"\033\033\033[A", {K(kbEsc), K(kbEsc), K(kbUp)}},
      {"\033\033OP", {K(kbEsc), K(kbF1)}},
      {"\033\033[15~", {K(kbEsc), K(kbF5)}},
      {"\033\033[<0;3;4M", {K(kbEsc), M(evMouseDown, 2, 3, mbLeftButton)}},
      {"\033\033x", {K(kbEsc), K(kbAltX)}},
      {"\033\033\r", {K(kbEsc), K(kbEnter)}},
      {"\033\033\xc3\xa9", {K(kbEsc), K(0x00E9)}},
      {"a\033\033[Bb", {K('a'), K(kbEsc), K(kbDown), K('b')}},
  };
  for (const Case& c : cases) {
    for (bool whole : {true, false}) {
      TInputDecoder d;
      if (whole) {
        d.Feed(c.Bytes.data(), c.Bytes.size(), 1000);
      } else {
        for (char b : c.Bytes) d.Feed(&b, 1, 1000);
      }
      // Events that need no timeout are collected first and those released by Tick are added
      // behind them, so the order of the presses is kept. For "\033\033" the last ESC is still
      // waiting here, as it could begin another key.
      std::vector<Ev> got = Drain(d);
      // Exactly the timeout after the last byte, the earliest moment at which a lone ESC counts as
      // a key press.
      d.Tick(1000 + TInputDecoder::kEscTimeoutMs);
      for (const Ev& e : Drain(d)) got.push_back(e);
      EXPECT_TRUE(SameAll(got, c.Expected))
          << Show(c.Bytes) << (whole ? " whole" : " byte by byte") << "\n  got " << ShowAll(got)
          << "\n  want " << ShowAll(c.Expected);
      EXPECT_EQ(d.PendingBytes(), 0u) << Show(c.Bytes);
    }
  }
}

TEST(InputDecoder, EscapeTimeoutBoundary) {
  struct Step {
    std::string Bytes;  // fed at 1000
    int64_t TickAt;     // then time passes until here
    std::string Next;   // and these bytes arrive at TickAt (may be empty)
    std::vector<Ev> Expected;
  };
  // Fed at 1000 with a timeout of 50 ms, a sequence is still open at 1049 and over at 1050. ESC
  // alone and ESC O then become keys; other unfinished input is discarded, and what follows is
  // read afresh. So "\033[1;" with "5A" at 1050 gives the keys 5 and A.
  const std::vector<Step> steps = {
      {"\033", 1049, "", {}},
      {"\033", 1050, "", {K(kbEsc)}},
      {"\033", 5000, "", {K(kbEsc)}},
      {"\033", 1049, "x", {K(kbAltX)}},
      {"\033", 1050, "x", {K(kbEsc), K('x')}},
      {"\033", 1049, "[A", {K(kbUp)}},
      {"\033", 1050, "[A", {K(kbEsc), K('['), K('A')}},
      {"\033O", 1049, "", {}},
      {"\033O", 1050, "", {K(kbAltO)}},
      {"\033[", 1050, "", {}},
      {"\033[", 1050, "A", {K('A')}},
      {"\033[1;", 1050, "5A", {K('5'), K('A')}},
      {"\xc3", 1050, "\xa9", {}},
      // An overlong sequence is swallowed only until the timeout.
      {"\033[" + std::string(60, '1'), 1049, "1;1A", {}},
      {"\033[" + std::string(60, '1'), 1050, "1", {K('1')}},
  };
  for (const Step& s : steps) {
    TInputDecoder d;
    d.Feed(s.Bytes.data(), s.Bytes.size(), 1000);
    // Holds for the overlong sequences too: though their bytes are swallowed, they must still have
    // a deadline, or the swallowing could not end by time.
    EXPECT_EQ(d.Deadline(), 1050) << Show(s.Bytes);
    // Tick comes before the new bytes, so at 1050 the timeout takes effect first: ESC and then x
    // give Esc and x. At 1049 Tick changes nothing and the same bytes give Alt+X.
    d.Tick(s.TickAt);
    // With an empty Next this feeds zero bytes, which must neither produce an event nor disturb
    // what is pending.
    d.Feed(s.Next.data(), s.Next.size(), s.TickAt);
    std::vector<Ev> got = Drain(d);
    EXPECT_TRUE(SameAll(got, s.Expected))
        << Show(s.Bytes) << " then " << Show(s.Next) << " at " << s.TickAt << "\n  got "
        << ShowAll(got) << "\n  want " << ShowAll(s.Expected);
  }
}

TEST(InputDecoder, DeadlineFollowsTheLastByte) {
  TInputDecoder d;
  // -1 stands for no deadline; 0 would not do, because it is a valid time, as the next Feed shows.
  EXPECT_EQ(d.Deadline(), -1);
  d.Feed("\033[", 2, 0);
  EXPECT_EQ(d.Deadline(), 50);
  d.Feed("1;", 2, 30);
  // Each new byte restarts the wait: 30 + 50 = 80, not the 50 set by the first bytes. The whole
  // sequence may thus take 79 ms here, longer than one timeout, and still be read as the Up key.
  EXPECT_EQ(d.Deadline(), 80);
  d.Tick(79);
  d.Feed("5A", 2, 79);
  EXPECT_TRUE(SameAll(Drain(d), {K(kbUp)}));
  EXPECT_EQ(d.Deadline(), -1);
}

TEST(InputDecoder, DoubleClick) {
  const std::string press = "\033[<0;5;6M";
  const std::string release = "\033[<0;5;6m";
  struct Click {
    std::string Bytes;
    int64_t At;
    bool Double;  // for presses
  };
  struct Scenario {
    const char* Name;
    std::vector<Click> Clicks;
  };
  // A second left press on the same cell counts as double up to and including 300 ms. A double
  // press ends the chain, so a third is single and a fourth can be double again. A right press in
  // between also breaks it. The legacy '%' and '&' are 37 - 32 = 5 and 38 - 32 = 6, the same cell
  // as 5;6, and '#' is the release.
  const std::vector<Scenario> scenarios = {
      {"quick second press", {{press, 0, false}, {release, 50, false}, {press, 200, true}}},
      {"at the limit", {{press, 0, false}, {press, 300, true}}},
      {"past the limit", {{press, 0, false}, {press, 301, false}}},
      {"other cell", {{press, 0, false}, {"\033[<0;6;6M", 100, false}}},
      {"third press is single", {{press, 0, false}, {press, 100, true}, {press, 200, false}}},
      {"fourth press is double",
       {{press, 0, false}, {press, 100, true}, {press, 200, false}, {press, 250, true}}},
      {"right press between",
       {{press, 0, false}, {"\033[<2;5;6M", 50, false}, {press, 100, false}}},
      {"right presses never double", {{"\033[<2;5;6M", 0, false}, {"\033[<2;5;6M", 10, false}}},
      {"legacy form", {{"\033[M %&", 0, false}, {"\033[M#%&", 10, false}, {"\033[M %&", 20, true}}},
  };
  for (const Scenario& s : scenarios) {
    // The decoder remembers the last press, so each scenario starts with a new one; within a
    // scenario it must stay the same.
    TInputDecoder d;
    for (const Click& c : s.Clicks) {
      d.Feed(c.Bytes.data(), c.Bytes.size(), c.At);
      std::vector<Ev> got = Drain(d);
      // ASSERT rather than EXPECT, because got[0] is read next and must exist.
      ASSERT_EQ(got.size(), 1u) << s.Name;
      if (got[0].What == evMouseDown) {
        EXPECT_EQ(got[0].Double, c.Double) << s.Name << " at " << c.At;
      } else {
        EXPECT_FALSE(got[0].Double) << s.Name << " at " << c.At;
      }
    }
  }
}

TEST(InputDecoder, EightBitMode) {
  // With UTF-8 off, each byte from 0x80 up is a key of its own: C3 A9 gives two keys here, where
  // UTF-8 mode gives the single key 0xE9.
  const std::vector<Case> cases = {
      {"\xe9", {K(0x00E9)}},
      {"\x80\xff", {K(0x0080), K(0x00FF)}},
      {"\xc3\xa9", {K(0x00C3), K(0x00A9)}},
      {"\033\xe9", {K(0x00E9)}},
      {"a\033[A", {K('a'), K(kbUp)}},
  };
  for (const Case& c : cases) {
    std::vector<Ev> got = Decode(c.Bytes, 0, false);
    EXPECT_TRUE(SameAll(got, c.Expected)) << Show(c.Bytes) << " got " << ShowAll(got);
  }
}

TEST(InputDecoder, ResetForgetsEverything) {
  TInputDecoder d;
  // Leaves both kinds of state behind: the keys a and b ready but not taken out, and three bytes
  // of an unfinished sequence.
  d.Feed("ab\033[1", 5, 0);
  d.Reset();
  EXPECT_EQ(d.PendingBytes(), 0u);
  EXPECT_EQ(d.Deadline(), -1);
  d.Feed("A", 1, 1);
  // One plain A proves both parts forgotten: leftover keys would come before it, and leftover
  // bytes would make it the end of an escape sequence.
  EXPECT_TRUE(SameAll(Drain(d), {K('A')}));
}

// The invariants every emitted event must satisfy, whatever the input.
::testing::AssertionResult WellFormed(const TEvent& e) {
  // An event of type evNothing lands in the default branch and fails, so Next may not return true
  // without delivering something.
  switch (e.What) {
    case evKeyDown:
      if (e.KeyCode == 0) return ::testing::AssertionFailure() << "key event without a code";
      return ::testing::AssertionSuccess();
    case evMouseDown:
    case evMouseUp:
    case evMouseMove:
      if (e.Mouse.Where.X < 0 || e.Mouse.Where.Y < 0) {
        return ::testing::AssertionFailure()
               << "mouse at " << e.Mouse.Where.X << "," << e.Mouse.Where.Y;
      }
      // Masks out the three known buttons; any bit that remains is an error. No button at all is
      // valid, as in a move with nothing pressed.
      if (e.Mouse.Buttons & ~(mbLeftButton | mbRightButton | mbMiddleButton)) {
        return ::testing::AssertionFailure() << "buttons " << int(e.Mouse.Buttons);
      }
      if (e.Mouse.Double && e.What != evMouseDown) {
        return ::testing::AssertionFailure() << "double on a non-press";
      }
      return ::testing::AssertionSuccess();
    default:
      return ::testing::AssertionFailure() << "What = " << e.What;
  }
}

// A stream of valid inputs must decode the same however it is split into reads, as long as no
// gap between reads reaches the escape timeout.
TEST(InputDecoder, RandomSplitsOfValidInputDecodeTheSame) {
  // The fixed seed makes each run draw the same streams, so a failing round can be repeated.
  std::mt19937 rng(20240611);
  const std::vector<Case>& table = Table();
  for (int round = 0; round < 200; ++round) {
    std::string stream;
    std::vector<Ev> expected;
    for (int i = 0; i < 50; ++i) {
      const Case& c = table[rng() % table.size()];
      stream += c.Bytes;
      // Joining the expected lists is right only because each table entry is complete in itself.
      // An entry ending in a lone ESC would merge with the one after it.
      expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
    }
    TInputDecoder d;
    int64_t now = 0;
    for (size_t pos = 0; pos < stream.size();) {
      // Reads of 1 to 12 bytes, cut to what is left, so the boundaries fall inside sequences as
      // well as between them.
      size_t len = std::min<size_t>(1 + rng() % 12, stream.size() - pos);
      d.Feed(stream.data() + pos, len, now);
      pos += len;
      // The remainder is at most one less than the timeout, so the gap between two reads is 0 to
      // 49 ms.
      now += rng() % TInputDecoder::kEscTimeoutMs;
    }
    // Presses of the same cell can become double clicks depending on the random timing.
    std::vector<Ev> got = Drain(d);
    ASSERT_TRUE(SameAll(got, expected, false)) << "round " << round << ": " << Show(stream);
  }
}

// Random and mutated input: no crash, no hang, every event well formed, the held-back bytes
// bounded, and a pending sequence always resolvable by Tick.
TEST(InputDecoder, RandomAndMutatedInputIsHarmless) {
  std::mt19937 rng(7031);
  const std::vector<Case>& table = Table();
  static const char kInteresting[] = "\033[O<;M m~0123456789ABCDPQRSZ\r\x7f";
  // Values just below, at and just above the escape timeout (49, 50, 51) and the double-click
  // limit (299, 300, 301). Zero is listed twice to make reads at the same moment more frequent.
  const int64_t steps[] = {0, 0, 1, 10, 49, 50, 51, 299, 300, 301};
  // One decoder for the whole run: whatever a broken chunk leaves pending meets the start of the
  // next, which gives more combinations than fresh decoders would.
  TInputDecoder d;
  int64_t now = 0;
  size_t fed = 0;
  // Compared with the byte count at the end: more than one event per 20 bytes is required, so over
  // 60,000 for 1.2 million bytes. Without that, a run in which nearly everything was swallowed
  // would pass unnoticed.
  size_t events = 0;
  std::string chunk;
  while (fed < 1'200'000) {
    chunk.clear();
    switch (rng() % 4) {
      case 0: {  // random bytes
        size_t len = 1 + rng() % 16;
        for (size_t i = 0; i < len; ++i) chunk += static_cast<char>(rng());
        break;
      }
      case 1: {  // bytes that take part in sequences
        size_t len = 1 + rng() % 16;
        // The - 1 leaves out the literal's terminating NUL; NUL bytes come from the random cases
        // instead.
        for (size_t i = 0; i < len; ++i) chunk += kInteresting[rng() % (sizeof kInteresting - 1)];
        break;
      }
      // Takes two of the four draws, so about half of the chunks start from valid input; with 0
      // mutations the input stays as it is.
      default: {  // a valid input, mutated
        chunk = table[rng() % table.size()].Bytes;
        int mutations = rng() % 4;
        // Erasing or cutting can leave the chunk empty, and rng() % 0 would be undefined, so the
        // loop stops then. An empty chunk is simply not fed, and the outer loop draws another.
        for (int m = 0; m < mutations && !chunk.empty(); ++m) {
          size_t at = rng() % chunk.size();
          switch (rng() % 4) {
            case 0:
              chunk[at] = static_cast<char>(rng());
              break;
            case 1:
              chunk.erase(at, 1);
              break;
            case 2:
              chunk.insert(at, 1, kInteresting[rng() % (sizeof kInteresting - 1)]);
              break;
            default:
              // Keeps only the first at bytes, possibly none, which imitates input that breaks off
              // in the middle of a sequence.
              chunk.resize(at);
              break;
          }
        }
      }
    }
    for (size_t pos = 0; pos < chunk.size();) {
      size_t len = std::min<size_t>(1 + rng() % 8, chunk.size() - pos);
      d.Feed(chunk.data() + pos, len, now);
      pos += len;
      fed += len;
      // Checked after every Feed: however long a sequence grows, the decoder may hold back no more
      // than kMaxSequence bytes.
      ASSERT_LE(d.PendingBytes(), TInputDecoder::kMaxSequence);
      if (d.PendingBytes() > 0) {
        // Must stand before now is moved on, since the deadline counts from the Feed just made.
        ASSERT_EQ(d.Deadline(), now + TInputDecoder::kEscTimeoutMs);
      }
      now += steps[rng() % std::size(steps)];
      // Only about one pass in eight calls Tick. In the others the next Feed may come with a time
      // past the deadline while no Tick has run, and that must be harmless too.
      if (rng() % 8 == 0) {
        d.Tick(now);
        if (d.Deadline() >= 0) {
          // After Tick a remaining deadline must lie in the future. If it were due or past, a
          // caller that sleeps until the deadline would wake again and again without getting
          // further.
          ASSERT_LT(now, d.Deadline());
        }
      }
      TEvent e;
      while (d.Next(e)) {
        ASSERT_TRUE(WellFormed(e));
        ++events;
      }
    }
  }
  // now is never earlier than the last Feed, so this moment is at or beyond any open deadline and
  // has to resolve whatever is still pending.
  d.Tick(now + TInputDecoder::kEscTimeoutMs);
  EXPECT_EQ(d.PendingBytes(), 0u);
  EXPECT_EQ(d.Deadline(), -1);
  // The last Tick may have released events of its own, which must be well formed as well.
  TEvent e;
  while (d.Next(e)) ASSERT_TRUE(WellFormed(e));
  // Sanity check on the generator: the stream must have produced plenty of events.
  EXPECT_GT(events, fed / 20);
}

}  // namespace
