// The beam search, with the tiles' distances from home as its estimate: ways that order the
// board, shortest ones on 3x3 when the beam holds every board, no way within too few moves,
// and cancel.
#include "solver/beam_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include "solver/solver.h"
#include "support/boards.h"

namespace {

// The tiles' distances from home, one part for the tiles of each row of an n x n board.
TBeamEstimate Manhattan(int n) {
  auto row = [n](const int8_t* pos, int r, uint8_t* parts) {
    int sum = 0;
    for (int tile = r * n + 1; tile <= (r + 1) * n && tile < n * n; ++tile) {
      const int at = pos[tile], home = tile - 1;
      sum += std::abs(at / n - home / n) + std::abs(at % n - home % n);
    }
    parts[r] = static_cast<uint8_t>(sum);
  };
  TBeamEstimate e;
  e.All = [n, row](const int8_t* pos, uint8_t* parts) {
    for (int r = 0; r < n; ++r) row(pos, r, parts);
  };
  e.Moved = [n, row](const int8_t* pos, int tile, uint8_t* parts) {
    row(pos, (tile - 1) / n, parts);
  };
  e.Value = [n](const uint8_t* parts) {
    int sum = 0;
    for (int r = 0; r < n; ++r) sum += parts[r];
    return sum;
  };
  return e;
}

TEST(BeamSearch, FindsWaysThatOrderTheBoard) {
  std::mt19937 rng(4);
  for (int16_t n : {3, 4, 5}) {
    for (int i = 0; i < 2; ++i) {
      TPuzzle p = RandomSolvable(n, rng);
      TBeamOptions options;
      options.Width = 1000;
      std::vector<TMove> moves;
      uint64_t nodes = 0;
      ASSERT_EQ(BeamSearch(n, CellBytes(p).data(), Manhattan(n), options, moves, nodes),
                TBeamOutcome::Found)
          << "n=" << n;
      EXPECT_TRUE(Solves(p, moves)) << "n=" << n << " " << MovesText(moves);
      EXPECT_GT(nodes, 0u);
    }
  }
}

TEST(BeamSearch, ABeamThatHoldsEveryBoardFindsShortestWays) {
  // 3x3 has 181,440 boards, fewer than the beam holds: it searches breadth first.
  std::mt19937 rng(8);
  TSolver solver;
  TBeamOptions options;
  options.Width = 200'000;
  for (int i = 0; i < 4; ++i) {
    TPuzzle p = RandomSolvable(3, rng);
    std::vector<TMove> moves;
    uint64_t nodes = 0;
    ASSERT_EQ(BeamSearch(3, CellBytes(p).data(), Manhattan(3), options, moves, nodes),
              TBeamOutcome::Found);
    EXPECT_TRUE(Solves(p, moves));
    EXPECT_EQ(moves.size(), solver.Solve(p).Moves.size());
  }
}

TEST(BeamSearch, TellsWhenItFindsNothingOrIsCancelled) {
  std::vector<TMove> moves{mvLeft};
  uint64_t nodes = 0;
  TPuzzle ordered(4);
  EXPECT_EQ(BeamSearch(4, CellBytes(ordered).data(), Manhattan(4), {}, moves, nodes),
            TBeamOutcome::Found);
  EXPECT_TRUE(moves.empty());
  // Two moves from the ordered board: not within one.
  TPuzzle p(4);
  p.Slide(mvDown);
  p.Slide(mvRight);
  TBeamOptions options;
  options.MaxDepth = 1;
  EXPECT_EQ(BeamSearch(4, CellBytes(p).data(), Manhattan(4), options, moves, nodes),
            TBeamOutcome::NotFound);
  options.MaxDepth = 2;
  EXPECT_EQ(BeamSearch(4, CellBytes(p).data(), Manhattan(4), options, moves, nodes),
            TBeamOutcome::Found);
  EXPECT_EQ(MovesText(moves), "LU");
  // A beam of no boards finds nothing either.
  options.Width = 0;
  EXPECT_EQ(BeamSearch(4, CellBytes(p).data(), Manhattan(4), options, moves, nodes),
            TBeamOutcome::NotFound);
  std::atomic<bool> cancel{true};
  std::mt19937 rng(2);
  TBeamOptions cancelled;
  cancelled.Cancel = &cancel;
  EXPECT_EQ(BeamSearch(5, CellBytes(RandomSolvable(5, rng)).data(), Manhattan(5), cancelled, moves,
                       nodes),
            TBeamOutcome::Cancelled);
}

}  // namespace
