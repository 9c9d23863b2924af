// A seeded storm of random input through the whole application on the headless driver:
// keys, clicks and drags anywhere (also off the screen), resizes from 1x1 to 300x100, clock
// jumps (also past midnight) and commands. The game's invariants are checked on the
// program's thread before every event it reads; the layout, the screen and the clock are
// checked after every step. A program that ends (Alt+X, "Afsluiten") is followed by a new
// one. GETORDE_STORM_SEED and GETORDE_STORM_EVENTS override the seed and the length.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <random>

#include "app/menus.h"
#include "game/commands.h"
#include "support/app_checks.h"
#include "support/game_fixture.h"
#include "ui/system.h"
#include "ui/text.h"

namespace {

using namespace app_checks;

int64_t NowMs() {
  return GetMonotonicMs();
}

// What the program looked like at the last check, and the first fault found.
struct TWatch {
  // Runs on the program's thread before each event it reads.
  void Check() {
    ++Checks;
    if (!Failure.empty()) return;
    std::string why = CheckGame();
    if (why.empty()) why = CheckFocus();
    if (why.empty()) why = CheckHistory();
    if (!why.empty()) Failure = why;
  }

  // Against the last check: the clock never goes back while the same start is kept and
  // never counts more than the time that passed; nothing of the game changes while the
  // same menu or dialog stays open.
  std::string CheckHistory() {
    TGameWindow* g = App()->GameWindow;
    int64_t now = NowMs();
    int64_t passed = Known ? now - Millis : 0;
    SincePlayStart = g->Session().Moves() == 0 ? 0 : SincePlayStart + passed;
    TView* top = Application->TopView();
    std::vector<int> values = Values(g);
    std::string why;
    if (Known) {
      bool sameStart =
          g->Session().Start() == StartBoard && Moves > 0 && g->Session().Moves() >= Moves;
      if (sameStart && g->Session().Clock().Seconds() < Elapsed)
        why = "the play time went back from " + std::to_string(Elapsed) + " to " +
              std::to_string(g->Session().Clock().Seconds());
      // A dialog that follows another at the same address is a new one: count the runs.
      if (why.empty() && top != Application && top == Top && ModalRuns() == Runs &&
          (values != LastValues || g->Session().Moves() != Moves ||
           g->Session().Settings().BoardSize != Size ||
           g->Session().Settings().MustSolve != MustSolve ||
           g->Session().Settings().ShowMoves != ShowMoves ||
           g->Session().Settings().ShowTime != ShowTime))
        why = "the game changed under an open menu or dialog";
    }
    if (why.empty() && g->Session().Clock().Seconds() > SincePlayStart / 1000 + 1)
      why = "the play time " + std::to_string(g->Session().Clock().Seconds()) + " s exceeds the " +
            std::to_string(SincePlayStart) + " ms since the first move";
    Known = true;
    Millis = now;
    StartBoard = g->Session().Start();
    Moves = g->Session().Moves();
    Elapsed = g->Session().Clock().Seconds();
    Top = top;
    Runs = ModalRuns();
    LastValues = std::move(values);
    Size = g->Session().Settings().BoardSize;
    MustSolve = g->Session().Settings().MustSolve;
    ShowMoves = g->Session().Settings().ShowMoves;
    ShowTime = g->Session().Settings().ShowTime;
    return why;
  }

  static std::vector<int> Values(TGameWindow* g) {
    std::vector<int> v;
    for (int r = 1; r <= g->Session().Settings().BoardSize; ++r)
      for (int c = 1; c <= g->Session().Settings().BoardSize; ++c)
        v.push_back(g->Board()->Tiles[r][c]->Value);
    return v;
  }

  // A new program: nothing is known of it yet.
  void Forget() { Known = false; }

  std::string Failure;
  long Checks = 0;

 private:
  bool Known = false;
  int64_t Millis = 0;
  int64_t SincePlayStart = 0;
  TPuzzle StartBoard;
  int Moves = 0;
  int32_t Elapsed = 0;
  TView* Top = nullptr;
  uint32_t Runs = 0;
  std::vector<int> LastValues;
  int Size = 0;
  bool MustSolve = false, ShowMoves = false, ShowTime = false;
};

TWatch* gWatch = nullptr;

// The game, checked before every event it reads.
class TStormApp : public TPuzzleApp {
 public:
  void GetEvent(TEvent& event) override {
    if (gWatch) gWatch->Check();
    TPuzzleApp::GetEvent(event);
  }
};

// Which screen sizes the storm picks.
enum class TSizes { Mixed, Extreme };

class TStorm {
 public:
  TStorm(uint32_t seed, TSizes sizes) : Seed(seed), Rng(seed), Sizes(sizes) { gWatch = &Watch; }
  ~TStorm() {
    if (S) {
      Release();
      S.reset();
    }
    gWatch = nullptr;
  }

  // Runs steps until at least `events` input events have been handled; stops at the first
  // fault.
  void Run(long events, TPoint firstSize) {
    NewProgram(firstSize.X, firstSize.Y);
    while (Events < events && !::testing::Test::HasFailure()) {
      Step();
      Verify();
    }
  }

  long Checks() const { return Watch.Checks; }

  long Events = 0;
  long Steps = 0;
  int Programs = 0;
  int Resizes = 0;
  int Redraws = 0;
  // How often each kind of modal view was on top after a step, and the board sizes seen.
  long TopSeen[8] = {};
  long SizeSeen[6] = {};

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(Rng); }
  TPoint ScreenSize() const { return S->Driver.GetSize(); }

  void Note(std::string what) {
    Log.push_back(std::to_string(Events) + ": " + std::move(what));
    if (Log.size() > 40) Log.pop_front();
  }

  void NewProgram(int w, int h) {
    if (S) {
      Release();
      S.reset();
    }
    Watch.Forget();
    ++Programs;
    S = std::make_unique<GameScenario>(w, h, Seed + Programs);
    Note("new program " + std::to_string(w) + "x" + std::to_string(h));
    S->Start([] { return new TStormApp; });
  }

  // Lets go of the mouse button, so that no tracking loop keeps the program from ending.
  void Release() {
    if (!S || S->Finished()) return;
    S->MouseUp(0, 0);
    Held = false;
  }

  void Push(const TEvent& e) {
    S->Driver.PushEvent(e);
    if (!Bursting) S->OnProgram([] {});
    ++Events;
  }
  void Key(uint16_t k) {
    Note("key " + std::to_string(k));
    if (Bursting) {
      Push(TEvent::Key(k));
      return;
    }
    S->Key(k);
    ++Events;
  }

  // Input typed or clicked ahead: several events queued at once, handled without the idle
  // processing and the screen updates between them.
  void Burst() {
    Note("burst");
    Bursting = true;
    for (int i = Between(2, 20); i > 0; --i) {
      if (Chance(0.7))
        Key(RandomKey());
      else
        MouseStep();
    }
    Bursting = false;
    S->OnProgram([] {});
  }
  void Mouse(uint16_t what, int x, int y, uint8_t buttons, bool dbl = false) {
    TEvent e =
        TEvent::MouseAt(what, TPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, buttons);
    e.Mouse.Double = dbl;
    Note("mouse " + std::to_string(what) + " at " + std::to_string(x) + "," + std::to_string(y) +
         " buttons " + std::to_string(buttons));
    if (what == evMouseDown) Held = true;
    if (what == evMouseUp) Held = false;
    Push(e);
  }

  // A point on the screen, now and then a little off it.
  TPoint Where() {
    TPoint size = ScreenSize();
    int x, y;
    if (Chance(0.1)) {
      x = Between(-5, size.X + 5);
      y = Between(-5, size.Y + 5);
    } else {
      x = Pick(size.X);
      y = Pick(size.Y);
    }
    return TPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  }

  uint16_t RandomKey() {
    static const uint16_t kMoves[] = {kbLeft, kbRight, kbUp, kbDown};
    static const uint16_t kDialog[] = {kbEnter, kbEnter, kbEsc, kbEsc, kbTab, kbShiftTab, kbSpace};
    static const char kHot[] = "345ustakjnUSTAKJN";
    static const uint16_t kAlt[] = {kbAltS, kbAltS, kbAltH, kbAltH, kbAltP, kbAltP, kbAltN,
                                    kbAltB, kbAltI, kbAltU, kbAltA, kbAltK, kbAltJ, kbAltT,
                                    kbAlt3, kbAlt4, kbAlt5, kbAltQ, kbAltZ, kbAltM};
    static const uint16_t kOther[] = {kbF1,   kbF10,  kbF10, kbCtrlL,   kbHome,   kbEnd,
                                      kbPgUp, kbPgDn, kbIns, kbDel,     kbBack,   kbF2,
                                      kbF5,   kbF6,   kbF9,  kbShiftF6, kbCtrlF5, kbAltF3};
    int r = Pick(100);
    if (r < 35) return kMoves[Pick(4)];
    if (r < 52) return kDialog[Pick(std::size(kDialog))];
    if (r < 66) return static_cast<uint8_t>(kHot[Pick(sizeof kHot - 1)]);
    if (r < 72) {
      static const char kAny[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
      return static_cast<uint8_t>(kAny[Pick(sizeof kAny - 1)]);
    }
    if (r < 84) return kAlt[Pick(std::size(kAlt))];
    if (r < 97) return kOther[Pick(std::size(kOther))];
    if (r < 98 && Chance(0.3)) return kbAltX;
    return static_cast<uint16_t>(Pick(0x10000));
  }

  void MouseStep() {
    TPoint p = Where();
    int r = Pick(100);
    if (r < 50) {
      Mouse(evMouseDown, p.X, p.Y, mbLeftButton);
      Mouse(evMouseUp, p.X, p.Y, 0);
    } else if (r < 65) {
      // A drag: the press, a few moves, the release somewhere else.
      Mouse(evMouseDown, p.X, p.Y, mbLeftButton);
      for (int i = Between(1, 6); i > 0; --i) {
        TPoint q = Chance(0.5) ? Where()
                               : TPoint{static_cast<int16_t>(p.X + Between(-3, 3)),
                                        static_cast<int16_t>(p.Y + Between(-2, 2))};
        Mouse(Chance(0.8) ? evMouseMove : evMouseAuto, q.X, q.Y, mbLeftButton);
        p = q;
      }
      TPoint q = Where();
      Mouse(evMouseUp, q.X, q.Y, 0);
    } else if (r < 72) {
      Mouse(evMouseDown, p.X, p.Y, mbLeftButton, Chance(0.3));
    } else if (r < 79) {
      Mouse(evMouseUp, p.X, p.Y, 0);
    } else if (r < 88) {
      Mouse(evMouseMove, p.X, p.Y, Held ? mbLeftButton : 0);
    } else if (r < 92) {
      Mouse(evMouseAuto, p.X, p.Y, Held ? mbLeftButton : 0);
    } else {
      Mouse(evMouseDown, p.X, p.Y, mbRightButton);
      Mouse(evMouseUp, p.X, p.Y, 0);
    }
  }

  TPoint RandomSize() {
    if (Sizes == TSizes::Extreme) {
      static const TPoint kExtreme[] = {{1, 1},   {1, 2},     {2, 1},  {2, 2},  {1, 100}, {300, 1},
                                        {3, 3},   {5, 2},     {10, 5}, {15, 4}, {29, 3},  {300, 2},
                                        {2, 100}, {300, 100}, {44, 8}, {16, 25}};
      return kExtreme[Pick(std::size(kExtreme))];
    }
    int r = Pick(100);
    int w, h;
    if (r < 55) {
      w = Between(60, 140);
      h = Between(20, 50);
    } else if (r < 65) {
      w = 80;
      h = 25;
    } else if (r < 85) {
      w = Between(1, 30);
      h = Between(1, 12);
    } else {
      w = Between(1, 300);
      h = Between(1, 100);
    }
    return TPoint{static_cast<int16_t>(w), static_cast<int16_t>(h)};
  }

  void Resize() {
    TPoint size = RandomSize();
    Note("resize " + std::to_string(size.X) + "x" + std::to_string(size.Y));
    ++Resizes;
    S->Resize(size.X, size.Y);
    ++Events;
  }

  void ClockStep() {
    int r = Pick(100);
    int ms;
    if (r < 60) {
      ms = Between(1, 1500);
    } else if (r < 85) {
      ms = Between(1000, 600000);
    } else if (r < 95) {
      ms = Between(3600000, 30 * 3600000);  // hours, up to more than a day
    } else {
      // The time of day set to just before midnight, which the play clock must not notice,
      // then on past it.
      S->Driver.SetTime(23, 59, 59, Between(0, 99));
      ms = Between(1, 3000);
    }
    Note("advance " + std::to_string(ms));
    AdvanceAndCheck(ms);
    ++Events;
  }

  // After the clock moved by `ms`, a running clock has counted exactly the seconds its
  // readings changed by, and a stopped one nothing.
  void AdvanceAndCheck(int ms) {
    TGameWindow* g = S->Game();
    int32_t elapsed = g->Session().Clock().Seconds();
    int32_t last = static_cast<int32_t>(g->Session().Clock().LastReading() / 1000);
    bool running = g->Session().Clock().Running();
    const uint32_t generation = g->Session().Generation();
    int moves = g->Session().Moves();
    S->Advance(ms);
    if (S->Finished()) return;
    g = S->Game();
    if (g->Session().Generation() != generation || g->Session().Moves() != moves) return;
    int32_t now = static_cast<int32_t>(NowMs() / 1000);
    int32_t want = running ? elapsed + (now - last) : elapsed;
    if (g->Session().Clock().Seconds() != want)
      Watch.Failure = "after " + std::to_string(ms) + " ms the play time is " +
                      std::to_string(g->Session().Clock().Seconds()) + " s, not " +
                      std::to_string(want);
  }

  void CommandStep() {
    static const uint16_t kGame[] = {cmNewGame, cmRestart, cmPause, cmSettings, cmExplain,
                                     cmAbout,   cmMenu,    cmOK,    cmCancel,   cmYes,
                                     cmNo,      cmClose,   cmZoom,  cmResize,   cmNext,
                                     cmPrev,    cmDefault, cmHelp,  cmValid};
    int r = Pick(100);
    uint16_t c;
    if (r < 45)
      c = kGame[Pick(std::size(kGame))];
    else if (r < 80)
      c = static_cast<uint16_t>(Between(200, 230));
    else if (r < 95)
      c = static_cast<uint16_t>(Between(0, 300));
    else
      c = static_cast<uint16_t>(Pick(0x10000));
    if (c == cmQuit && Chance(0.7)) c = cmRestart;
    Note("command " + std::to_string(c));
    S->Command(c);
    ++Events;
  }

  // A board one or two moves from solved, as a fresh start, so that the storm reaches the
  // solved prompt now and then.
  void NearlySolved() {
    if (TopKind() != TTop::App) return;
    int n = S->Game()->Session().Settings().BoardSize;
    std::vector<int> v = GameScenario::Ordered(n);
    int hole = n * n - 1;
    for (int i = Between(1, 2); i > 0; --i) {
      int r = hole / n, c = hole % n;
      int to = Chance(0.5) && c > 0 ? hole - 1 : (r > 0 ? hole - n : hole - 1);
      std::swap(v[hole], v[to]);
      hole = to;
    }
    Note("nearly solved board");
    S->SetBoard(v);
    S->OnProgram([this] { S->Game()->Restart(); });
  }

  void Step() {
    ++Steps;
    int r = Pick(1000);
    if (r < 470)
      Key(RandomKey());
    else if (r < 700)
      MouseStep();
    else if (r < 830)
      ClockStep();
    else if (r < 950)
      CommandStep();
    else if (r < 985)
      Resize();
    else if (r < 993)
      Burst();
    else
      NearlySolved();
  }

  std::string Report(const std::string& why) {
    std::string s = "seed " + std::to_string(Seed) + ", event " + std::to_string(Events) +
                    ", step " + std::to_string(Steps) + ", program " + std::to_string(Programs) +
                    ": " + why + "\nlast steps:\n";
    for (const std::string& l : Log) s += "  " + l + "\n";
    if (std::getenv("GETORDE_STORM_SCREEN") && S && !S->Finished()) {
      s += "top view kind " + std::to_string(static_cast<int>(TopKind())) + ", screen:\n";
      for (int y = 0; y < S->Driver.Screen().Height; ++y) s += "  |" + S->Row(y) + "|\n";
    }
    return s;
  }

  // After every step: the fault the program's checks found, the layout for the screen size,
  // the presented screen, a running clock up to date, the info text; now and then the
  // screen against a full repaint.
  void Verify() {
    if (!Watch.Failure.empty()) {
      ADD_FAILURE() << Report(Watch.Failure);
      return;
    }
    if (S->Finished()) {
      if (S->ExitCommand() != cmQuit)
        ADD_FAILURE() << Report("ended with " + std::to_string(S->ExitCommand()));
      TPoint size = ScreenSize();
      Held = false;
      NewProgram(size.X, size.Y);
      return;
    }
    // The computer's searches run in real time: each gets a moment and is then stopped, so
    // that what the screen shows follows from the steps alone.
    S->OnProgram([this] {
      TSolverAssist& assist = S->Game()->Assist();
      if (!assist.WaitForSearch(20)) assist.Cancel();
    });
    TPoint size = ScreenSize();
    ++TopSeen[static_cast<int>(TopKind())];
    ++SizeSeen[S->Game()->Session().Settings().BoardSize];
    std::string why = CheckLayout(size);
    const TScreenBuffer& shown = S->Driver.Screen();
    if (why.empty() && (shown.Width != size.X || shown.Height != size.Y))
      why = "the driver shows " + std::to_string(shown.Width) + "x" + std::to_string(shown.Height);
    TGameWindow* g = S->Game();
    if (why.empty() && g->Session().Clock().Running() &&
        g->Session().Clock().LastReading() / 1000 != NowMs() / 1000)
      why = "the running clock is not up to date while idle";
    if (why.empty() && size.Y >= 2 && size.X > 14 && TopKind() != TTop::Menu) {
      std::string info = ExpectedInfo(g);
      int len = static_cast<int>(info.size());
      std::string shownInfo = S->Text(size.X - 1 - len, size.Y - 1, len);
      if (shownInfo != info) why = "the status line shows '" + shownInfo + "', not '" + info + "'";
    }
    if (why.empty() && !Held && TopKind() == TTop::App) why = CheckTilesShown(size);
    if (why.empty() && !Held && Steps % RepaintEvery == 0) why = CompareWithRepaint();
    if (!why.empty()) ADD_FAILURE() << Report(why);
  }

  // With nothing open and the board shown, every tile shows its number alone on its face where
  // the screen shows the game window, and the hole shows the board's blank backdrop there.
  std::string CheckTilesShown(TPoint size) {
    TGameWindow* g = S->Game();
    if (!g->BoardShown()) return {};
    TPoint corner = g->MakeGlobal(TPoint{0, 0});
    TRect window(corner, corner + g->Size);
    TRect screen(1, 1, size.X - 1, size.Y - 1);
    window.Intersect(screen);
    for (int r = 1; r <= g->Session().Settings().BoardSize; ++r) {
      for (int c = 1; c <= g->Session().Settings().BoardSize; ++c) {
        TTile* t = g->Board()->Tiles[r][c];
        const int face = t->Size.X - 1;
        TPoint p = t->MakeGlobal(TPoint{0, static_cast<int16_t>(std::max(0, t->Size.Y / 2 - 1))});
        if (!window.Contains(p) ||
            !window.Contains(TPoint{static_cast<int16_t>(p.X + face - 1), p.Y}))
          continue;
        std::string want = t->Value > 0 ? std::to_string(t->Value) : "";
        std::string shown = S->Text(p.X, p.Y, face);
        shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
        if (shown != want)
          return "tile (" + std::to_string(r) + "," + std::to_string(c) + ") shows '" + shown +
                 "', not '" + want + "'";
      }
    }
    return {};
  }

  // What the screen shows after the steps so far must be what a full repaint shows.
  std::string CompareWithRepaint() {
    ++Redraws;
    TScreenBuffer before = S->Driver.Screen();
    S->Key(kbCtrlL);
    const TScreenBuffer& after = S->Driver.Screen();
    if (before.Width != after.Width || before.Height != after.Height) return "repaint resized";
    std::string diff;
    int rows = 0;
    for (int y = 0; y < after.Height && rows < 3; ++y) {
      std::string cells;
      for (int x = 0; x < after.Width; ++x) {
        const TScreenCell &a = before.At(x, y), &b = after.At(x, y);
        if (a == b) continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, " %d:U+%04X/%02X->U+%04X/%02X", x,
                      static_cast<unsigned>(a.Ch), a.Attr, static_cast<unsigned>(b.Ch), b.Attr);
        cells += buf;
      }
      if (cells.empty()) continue;
      ++rows;
      diff += "\n  row " + std::to_string(y) + ":" + cells + "\n  before: '" + Utf8(before, y) +
              "'\n  after:  '" + Utf8(after, y) + "'";
    }
    return diff.empty() ? diff : "the screen differs from a full repaint:" + diff;
  }

  static std::string Utf8(const TScreenBuffer& b, int y) {
    std::string out;
    for (int x = 0; x < b.Width; ++x) AppendUtf8(out, b.At(x, y).Ch);
    return out;
  }

  uint32_t Seed;
  std::mt19937 Rng;
  TSizes Sizes;
  TWatch Watch;
  std::unique_ptr<GameScenario> S;
  bool Held = false;
  bool Bursting = false;
  std::deque<std::string> Log;
  long RepaintEvery = std::getenv("GETORDE_STORM_REPAINT")
                          ? std::strtol(std::getenv("GETORDE_STORM_REPAINT"), nullptr, 10)
                          : 61;
};

uint32_t SeedFromEnvironment(uint32_t fallback) {
  const char* s = std::getenv("GETORDE_STORM_SEED");
  return s ? static_cast<uint32_t>(std::strtoul(s, nullptr, 10)) : fallback;
}

long EventsFromEnvironment(long fallback) {
  const char* s = std::getenv("GETORDE_STORM_EVENTS");
  return s ? std::strtol(s, nullptr, 10) : fallback;
}

TEST(Storm, RandomEventsKeepTheGameWhole) {
  uint32_t seed = SeedFromEnvironment(20261222);
  long events = EventsFromEnvironment(100000);
  auto start = std::chrono::steady_clock::now();
  TStorm storm(seed, TSizes::Mixed);
  storm.Run(events, TPoint{80, 25});
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "storm: seed %u, %ld events in %ld steps, %ld checks, %d programs, %d resizes, "
      "%d repaints, %.1f s\n",
      seed, storm.Events, storm.Steps, storm.Checks(), storm.Programs, storm.Resizes, storm.Redraws,
      seconds);
  std::printf(
      "storm: after a step: app %ld, menu %ld, pause %ld, solved %ld, settings %ld, "
      "explain %ld, about %ld, other %ld; boards 3x3 %ld, 4x4 %ld, 5x5 %ld\n",
      storm.TopSeen[0], storm.TopSeen[1], storm.TopSeen[2], storm.TopSeen[3], storm.TopSeen[4],
      storm.TopSeen[5], storm.TopSeen[6], storm.TopSeen[7], storm.SizeSeen[3], storm.SizeSeen[4],
      storm.SizeSeen[5]);
  EXPECT_GE(storm.Events, events);
}

TEST(Storm, TinyAndHugeScreens) {
  uint32_t seed = SeedFromEnvironment(777);
  long events = EventsFromEnvironment(100000) / 5;
  TStorm storm(seed, TSizes::Extreme);
  storm.Run(events, TPoint{1, 1});
  EXPECT_GE(storm.Events, events);
}

// Faults the storm found, each pinned down by the shortest way there.

TEST(StormRegression, PressOnTheStatusLineEndsATrackedPress) {
  GameScenario s;
  s.StartGame();
  s.SetBoard({0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1});
  TPoint tile = s.TileCell(4, 4);
  s.MouseDown(tile.X, tile.Y);  // its release is lost
  s.Click(5, 24);               // "F1 Uitleg": ends the tile's tracking, is not taken as a key
  s.Key(kbAltX);
  bool ended = s.Finished();
  if (!ended) s.MouseUp(0, 0);  // frees the stuck tracking loop, so that the program can end
  EXPECT_TRUE(ended);
}

TEST(StormRegression, ANewPressIsNoReleaseOverTheCloseIcon) {
  GameScenario s;
  s.StartGame();
  s.Command(cmSettings);
  s.MouseDown(18, 5);  // the close icon of the settings dialog at desktop (15, 4)
  s.Click(55, 12);     // a press inside the dialog: the release over the icon was lost
  EXPECT_EQ(TopKind(), TTop::Settings);
}

}  // namespace
