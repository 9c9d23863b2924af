// The path shortener: shortened ways join the same two boards with legal moves, are never
// longer, lose known detours, are shortest on 3x3 when one stretch covers them, and stop on
// cancel still whole.
#include "solver/path_shortener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "solver/solver.h"
#include "support/boards.h"

namespace {

// The board after `moves`, or nullopt when one of them is not possible.
std::optional<TPuzzle> After(TPuzzle p, const std::vector<TMove>& moves) {
  for (TMove m : moves) {
    if (!p.Slide(m)) return std::nullopt;
  }
  return p;
}

// Random possible moves from `p`; with `undo` false, never one that takes back the one before.
std::vector<TMove> RandomWalk(TPuzzle p, int length, bool undo, std::mt19937& rng) {
  std::vector<TMove> moves;
  while (static_cast<int>(moves.size()) < length) {
    TMove m = static_cast<TMove>(rng() % 4);
    if (!undo && !moves.empty() && m == Opposite(moves.back())) continue;
    if (p.Slide(m)) moves.push_back(m);
  }
  return moves;
}

// The hole once around the 2x2 block above and left of it: up, left, down, right.
const std::vector<TMove> kRound = {mvDown, mvRight, mvUp, mvLeft};

std::vector<TMove> Times(const std::vector<TMove>& moves, int times) {
  std::vector<TMove> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), moves.begin(), moves.end());
  return out;
}

TEST(PathShortener, ShortenedWaysJoinTheSameBoardsAndAreNeverLonger) {
  std::mt19937 rng(11);
  uint64_t nodes = 0;
  for (int16_t n : {3, 4, 5}) {
    for (int i = 0; i < 4; ++i) {
      TPuzzle start(n);
      ShuffleByMoves(start, [&](int m) { return static_cast<int>(rng() % m); });
      const std::vector<TMove> walk = RandomWalk(start, 80, true, rng);
      std::vector<TMove> moves = walk;
      ASSERT_TRUE(ShortenPath(n, CellBytes(start).data(), moves, {}, nodes));
      std::optional<TPuzzle> end = After(start, moves);
      ASSERT_TRUE(end.has_value()) << "n=" << n;
      EXPECT_EQ(*end, *After(start, walk)) << "n=" << n;
      // A random walk of 80 moves always wanders: it comes out strictly shorter.
      EXPECT_LT(moves.size(), walk.size()) << "n=" << n;
    }
  }
  EXPECT_GT(nodes, 0u);
}

TEST(PathShortener, KnownDetoursAreCutToTheirShortestWays) {
  struct TCase {
    int16_t N;
    std::vector<TMove> Moves;
    size_t Shortest;
    int Window = 24;
  } cases[] = {
      {3, {mvRight, mvLeft}, 0},  // a move taken back
      {4, Times(kRound, 3), 0},   // three times round comes back to the start
      {5, Times(kRound, 2), 4},   // twice round is once round the other way
      {4, Times(kRound, 5), 4},   // five times round too
      {3, {mvDown, mvDown, mvUp, mvUp}, 0},
      {4, Times(kRound, 3), 0, 4},  // a loop longer than any stretch searched
  };
  for (const TCase& c : cases) {
    TPuzzle start(c.N);
    std::vector<TMove> moves = c.Moves;
    uint64_t nodes = 0;
    TShortenOptions options;
    options.Window = c.Window;
    ASSERT_TRUE(ShortenPath(c.N, CellBytes(start).data(), moves, options, nodes));
    EXPECT_EQ(moves.size(), c.Shortest) << MovesText(c.Moves);
    std::optional<TPuzzle> end = After(start, moves);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, *After(start, c.Moves)) << MovesText(c.Moves);
  }
  // Moves that cannot be made are left as they are.
  std::vector<TMove> moves = {mvDown, mvUp, mvLeft, mvDown, mvUp};
  uint64_t nodes = 0;
  EXPECT_TRUE(ShortenPath(3, CellBytes(TPuzzle(3)).data(), moves, {}, nodes));
  EXPECT_EQ(MovesText(moves), "DULDU");
}

TEST(PathShortener, OneStretchOverTheWholeWayLeavesAShortestOne) {
  // From the ordered 3x3 board: the shortest way to a board is as long as the solver's way
  // back from it.
  std::mt19937 rng(5);
  TSolver solver;
  TShortenOptions options;
  options.Window = 40;
  options.Budget = options.WindowBudget = 100'000'000;
  for (int i = 0; i < 6; ++i) {
    const TPuzzle start(3);
    std::vector<TMove> moves = RandomWalk(start, 30, false, rng);
    const TPuzzle end = *After(start, moves);
    uint64_t nodes = 0;
    ASSERT_TRUE(ShortenPath(3, CellBytes(start).data(), moves, options, nodes));
    ASSERT_EQ(After(start, moves), end);
    EXPECT_EQ(moves.size(), solver.Solve(end).Moves.size());
  }
}

TEST(PathShortener, ASpentBudgetEndsTheRunAsDone) {
  std::mt19937 rng(3);
  TPuzzle start(4);
  ShuffleByMoves(start, [&](int m) { return static_cast<int>(rng() % m); });
  const std::vector<TMove> walk = RandomWalk(start, 100, true, rng);
  for (uint64_t budget : {0, 1}) {
    TShortenOptions options;
    options.Budget = budget;
    std::vector<TMove> moves = walk;
    uint64_t nodes = 0;
    EXPECT_TRUE(ShortenPath(4, CellBytes(start).data(), moves, options, nodes)) << budget;
    EXPECT_LE(nodes, budget * 2048);
    // The moves that were taken back are gone all the same.
    EXPECT_LT(moves.size(), walk.size());
    EXPECT_EQ(After(start, moves), After(start, walk));
  }
}

TEST(PathShortener, ACancelledRunStopsWithAWholeWay) {
  std::mt19937 rng(9);
  TPuzzle start(5);
  ShuffleByMoves(start, [&](int m) { return static_cast<int>(rng() % m); });
  const std::vector<TMove> walk = RandomWalk(start, 200, false, rng);
  std::atomic<bool> cancel{true};
  TShortenOptions options;
  options.Cancel = &cancel;
  std::vector<TMove> moves = walk;
  uint64_t nodes = 0;
  EXPECT_FALSE(ShortenPath(5, CellBytes(start).data(), moves, options, nodes));
  EXPECT_EQ(nodes, 0u);
  EXPECT_LE(moves.size(), walk.size());
  EXPECT_EQ(After(start, moves), After(start, walk));
}

}  // namespace
