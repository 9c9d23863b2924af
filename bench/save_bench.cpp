// The cost of keeping the game: one save (format, temporary file, flush, rename, flush of the
// folder), and the format and the reader alone, for a typical game and for one with the
// longest history a file holds.
//
//   save_bench [--runs N] [folder]     folder: where the file goes (default: a new one in /tmp)
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/puzzle.h"
#include "core/saved_game.h"

namespace {

using TClock = std::chrono::steady_clock;

// A game of size n with `count` random legal moves from the ordered start, the last `undone`
// of them taken back.
TSavedGame MakeGame(int16_t n, size_t count, size_t undone, unsigned seed) {
  std::mt19937 random(seed);
  TSavedPlay play;
  play.Start = TPuzzle(n);
  TPuzzle board = play.Start;
  std::vector<TMove> made;
  while (made.size() < count) {
    TMove m = static_cast<TMove>(random() % 4);
    if (board.Slide(m)) made.push_back(m);
  }
  for (size_t i = 0; i < undone; ++i) board.Slide(Opposite(made[made.size() - 1 - i]));
  play.Board = board;
  play.History.assign(made.begin(), made.end() - static_cast<long>(undone));
  play.Redo.assign(made.end() - static_cast<long>(undone), made.end());
  play.Moves = static_cast<int32_t>(count + undone);
  play.PlayMillis = 123456;
  return TSavedGame{TSavedSettings{n, true, true, true}, play};
}

struct TStats {
  double Median, Max;
};

// Runs `body` `runs` times; the median and the largest time in microseconds.
TStats Time(int runs, const std::function<void(int)>& body) {
  std::vector<double> micros;
  for (int i = 0; i < runs; ++i) {
    auto start = TClock::now();
    body(i);
    micros.push_back(std::chrono::duration<double, std::micro>(TClock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros.back()};
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 100;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      dir = argv[i];
  }
  bool madeDir = dir.empty();
  if (madeDir) {
    char pattern[] = "/tmp/getorde-save-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    dir = pattern;
  }
  TGameStore store(dir + "/getorde");
  if (store.Claim() != TGameStore::TOwnership::Owner) {
    std::fprintf(stderr, "cannot own %s\n", store.Path().c_str());
    return 1;
  }
  struct TCase {
    const char* Name;
    int16_t Size;
    size_t Moves, Undone;
  } cases[] = {{"typical (4x4, 120 moves, 3 undone)", 4, 120, 3},
               {"longest (5x5, 100000 moves, 10 undone)", 5, kMaxSavedMoves, 10}};
  std::printf("%-42s %8s %12s %12s %12s %12s\n", "game", "bytes", "save med us", "save max us",
              "format us", "parse us");
  bool ok = true;
  for (const TCase& c : cases) {
    // Two games that differ in the play time, saved in turn, so that every save writes.
    TSavedGame games[2] = {MakeGame(c.Size, c.Moves, c.Undone, 1),
                           MakeGame(c.Size, c.Moves, c.Undone, 1)};
    games[1].Game->PlayMillis += 1000;
    TStats save = Time(runs, [&](int i) {
      if (store.Save(games[i % 2]) != TGameStore::TSaveResult::Saved) ok = false;
    });
    std::string text;
    TStats format = Time(runs, [&](int i) { text = FormatSavedGame(games[i % 2]); });
    TStats parse = Time(runs, [&](int) {
      std::string why;
      if (!ParseSavedGame(text, &why)) ok = false;
    });
    std::printf("%-42s %8zu %12.0f %12.0f %12.1f %12.1f\n", c.Name, text.size(), save.Median,
                save.Max, format.Median, parse.Median);
  }
  if (madeDir) std::filesystem::remove_all(dir);
  if (!ok) std::fprintf(stderr, "a save or a read failed\n");
  return ok ? 0 : 1;
}
