/*
 * Tests the puzzle board from its arithmetic up to its views: tile commands, arrangements, then
 * TTile, TBoard and TFramedText built directly, with no running application. Arrangements and
 * boards are flattened row by row into vectors, with 0 for the hole, so an expected position reads
 * like the board itself. Puzzle positions reach the views through ShowPuzzle, after which the
 * tiles' values, titles and visibility are read back. The random override is shared by the
 * permutation tests, so each one clears it before it ends.
 */
#include "game/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/commands.h"
#include "ui/system.h"

namespace {

// Fixed draws for the permutation, restored when the test ends.
struct FixedDraws {
  explicit FixedDraws(int value) {
    // The clamp keeps a fixed draw inside 0 to n - 1: with value 7, a bound of 8 gives 7 and a
    // bound of 4 gives 3.
    SetRandomOverride([value](int n) { return std::min(value, n - 1); });
  }
  // This clears the override and does not bring back an earlier one, so two of these must not be
  // nested.
  ~FixedDraws() { SetRandomOverride(nullptr); }
};

// Get counts cells from 1 to n * n, so the loop starts at 1; index 0 of the result is cell 1.
std::vector<int> Values(const TArrangement& a, int n) {
  std::vector<int> v;
  for (int k = 1; k <= n * n; ++k) v.push_back(a.Get(static_cast<int16_t>(k)));
  return v;
}

std::vector<int> BoardValues(const TBoard& b) {
  std::vector<int> v;
  for (int r = 1; r <= b.BoardSize; ++r)
    for (int c = 1; c <= b.BoardSize; ++c) v.push_back(b.Tiles[r][c]->Value);
  return v;
}

// Commands run from 200 in rows of five whatever the board size: row 3, column 3 is 200 + 2 * 5 +
// 2 = 212.
TEST(TileCommands, MapBothWays) {
  struct Case {
    int16_t row, col;
    uint16_t command;
  } cases[] = {{1, 1, 200}, {1, 5, 204}, {2, 1, 205}, {3, 3, 212}, {5, 5, 224}};
  for (const auto& c : cases) {
    EXPECT_EQ(TileCommand(c.row, c.col), c.command);
    EXPECT_EQ(CommandRow(c.command), c.row);
    EXPECT_EQ(CommandCol(c.command), c.col);
  }
  // Commands below 200 give row or column 0, which is no cell. Above 224 the sum simply runs on:
  // 230 is 30 past the start, so row 7, column 1, and a caller has to check the range itself.
  EXPECT_EQ(CommandRow(0), 0);
  EXPECT_EQ(CommandCol(199), 0);
  EXPECT_EQ(CommandRow(230), 7);
  EXPECT_EQ(CommandCol(230), 1);
}

TEST(Arrangement, OrderedAndWorkedPermutations) {
  EXPECT_EQ(Values(TArrangement(3, false), 3), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
  {
    FixedDraws zero(0);
    EXPECT_EQ(Values(TArrangement(3, true), 3), (std::vector<int>{4, 7, 5, 1, 0, 2, 6, 3, 8}));
  }
  {
    FixedDraws seven(7);
    EXPECT_EQ(Values(TArrangement(3, true), 3), (std::vector<int>{2, 7, 3, 5, 6, 4, 8, 0, 1}));
  }
}

TEST(Arrangement, PermutationDrawsAndContents) {
  for (int16_t n = 3; n <= 5; ++n) {
    int draws = 0, largest = -1, bound = 0;
    // A fixed seed for each size makes the draws the same on every run.
    uint32_t state = 7u * n;
    SetRandomOverride([&](int m) {
      ++draws;
      bound = m;
      state = state * 1103515245u + 12345u;
      int v = static_cast<int>((state >> 16) % static_cast<uint32_t>(m));
      largest = std::max(largest, v);
      return v;
    });
    TArrangement a(n, true);
    // The lambda refers to locals of this loop pass, so it must be removed before they go out of
    // scope.
    SetRandomOverride(nullptr);
    // A pass that came out ordered would be drawn again, so the count is a multiple of N*N.
    EXPECT_EQ(draws % (n * n), 0) << "n=" << n;
    EXPECT_EQ(bound, n * n - 1);
    // Draws are below n * n - 1, so on 3x3 the bound is 8 and the largest possible draw is 7.
    EXPECT_LE(largest, n * n - 2);
    std::vector<int> v = Values(a, n), sorted = v;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < n * n; ++k) EXPECT_EQ(sorted[k], k);
    EXPECT_NE(v, Values(TArrangement(n, false), n));
  }
}

TEST(Arrangement, OrderedResultIsDrawnAgain) {
  // These nine draws lay out the ordered 3x3 board; the pass after them draws zeros.
  const std::vector<int> ordered = {0, 6, 7, 6, 5, 4, 3, 2, 1};
  size_t calls = 0;
  SetRandomOverride([&](int) { return calls < ordered.size() ? ordered[calls++] : (++calls, 0); });
  TArrangement a(3, true);
  SetRandomOverride(nullptr);
  // Nine draws for the rejected ordered pass and nine for the next make 18; the result then equals
  // the all-zero case above.
  EXPECT_EQ(calls, 18u);
  EXPECT_EQ(Values(a, 3), (std::vector<int>{4, 7, 5, 1, 0, 2, 6, 3, 8}));
}

TEST(Board, LayoutOnAnEightyByTwentyFiveScreen) {
  struct Case {
    int16_t n;
    TRect board, first, last;
  } cases[] = {
      {3, TRect(16, 2, 65, 21), TRect(1, 1, 17, 7), TRect(33, 13, 49, 19)},
      {4, TRect(16, 3, 65, 20), TRect(1, 1, 13, 5), TRect(37, 13, 49, 17)},
      {5, TRect(15, 1, 66, 22), TRect(1, 1, 11, 5), TRect(41, 17, 51, 21)},
  };
  for (const auto& c : cases) {
    // The space is 52 by 21. For n = 3, tiles of 16 by 6 plus one closing line make a board of 49
    // by 19; the three spare columns put its left edge at 14 + 2 = 16. Tile places are relative to
    // the board, so the last starts at column 1 + 2 * 16 = 33.
    TBoard b(TRect(14, 1, 66, 22), c.n, false);
    EXPECT_EQ(b.GetBounds(), c.board) << "n=" << c.n;
    EXPECT_EQ(b.Tiles[1][1]->GetBounds(), c.first) << "n=" << c.n;
    EXPECT_EQ(b.Tiles[c.n][c.n]->GetBounds(), c.last) << "n=" << c.n;
    EXPECT_EQ(b.Frame->GetBounds(), b.GetExtent());
  }
}

TEST(Board, TooSmallSpaceGivesEmptyTiles) {
  // Five columns are too few for three tiles, so each gets width 0 and only the closing column
  // remains; the 30 rows still give 10 each.
  TBoard b(TRect(0, 0, 5, 30), 3, false);
  EXPECT_EQ(b.Size.X, 1);
  EXPECT_EQ(b.Tiles[2][2]->Size.X, 0);
  EXPECT_EQ(b.Tiles[2][2]->Size.Y, 10);
}

TEST(Board, OrderedBoardIsSolvedWithHoleBottomRight) {
  TBoard b(TRect(14, 1, 66, 22), 3, false);
  EXPECT_TRUE(b.IsSolved());
  EXPECT_EQ(b.FindHole(), b.Tiles[3][3]);
  EXPECT_FALSE(b.Tiles[3][3]->GetState(sfVisible));
  EXPECT_TRUE(b.Tiles[1][1]->GetState(sfVisible));
  EXPECT_EQ(b.Tiles[1][1]->Title, " 1");
}

TEST(Board, SolvedTestFailsOnSwapsAndMisplacedHole) {
  TBoard b(TRect(14, 1, 66, 22), 4, false);
  EXPECT_TRUE(b.IsSolved());
  // Two numbers exchanged.
  const int16_t swapped[16] = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
  TPuzzle p(4);
  // No series of slides leads from the ordered board to a single exchange, so the position has to
  // be assigned; Assign accepts it all the same.
  ASSERT_TRUE(p.Assign(swapped, 16));
  b.ShowPuzzle(p);
  EXPECT_FALSE(b.IsSolved());
  EXPECT_EQ(b.Tiles[1][1]->Value, 2);
  EXPECT_EQ(b.Tiles[1][1]->Title, " 2");
  // The hole moved one step left.
  b.ShowPuzzle(TPuzzle(4));
  EXPECT_TRUE(b.IsSolved());
  TPuzzle moved(4);
  ASSERT_TRUE(moved.Slide(mvRight));
  b.ShowPuzzle(moved);
  EXPECT_FALSE(b.IsSolved());
  EXPECT_EQ(b.FindHole(), b.Tiles[4][3]);
  EXPECT_EQ(b.Tiles[4][4]->Value, 15);
  EXPECT_FALSE(b.Tiles[4][3]->GetState(sfVisible));
}

TEST(Tile, SetValueOnlyFillsTheEmptyTile) {
  TTile t(TRect(0, 0, 12, 4), 1, 1, 5);
  // A refused SetValue leaves value, title and visibility alone; Clear has to come first.
  EXPECT_FALSE(t.SetValue(7));
  EXPECT_EQ(t.Value, 5);
  EXPECT_EQ(t.Title, " 5");
  EXPECT_TRUE(t.GetState(sfVisible));
  t.Clear();
  EXPECT_EQ(t.Value, 0);
  EXPECT_EQ(t.Title, "  ");
  EXPECT_FALSE(t.GetState(sfVisible));
  EXPECT_TRUE(t.SetValue(7));
  EXPECT_EQ(t.Title, " 7");
  EXPECT_TRUE(t.GetState(sfVisible));
  t.Clear();
  EXPECT_TRUE(t.SetValue(24));
  EXPECT_EQ(t.Title, "24");
  EXPECT_EQ(t.Command, 200);
  TTile empty(TRect(0, 0, 12, 4), 2, 3, 0);
  EXPECT_FALSE(empty.GetState(sfVisible));
  EXPECT_EQ(empty.Title, "  ");  // a tile built empty has the blank title of an empty tile
  EXPECT_EQ(empty.Command, TileCommand(2, 3));
}

TEST(Board, ShowPuzzleChangesOnlyTheTilesThatDiffer) {
  TBoard b(TRect(14, 1, 66, 22), 3, false);
  TTile* untouched = b.Tiles[1][1];
  std::vector<int> start = BoardValues(b);
  // Two moves: 8 right into the hole, then 5 down.
  TPuzzle p(3);
  ASSERT_TRUE(p.Slide(mvRight));
  ASSERT_TRUE(p.Slide(mvDown));
  b.ShowPuzzle(p);
  EXPECT_EQ(BoardValues(b), (std::vector<int>{1, 2, 3, 4, 0, 6, 7, 5, 8}));
  EXPECT_EQ(b.FindHole(), b.Tiles[2][2]);
  // The same pointer shows that the tile object stayed in place and was not rebuilt.
  EXPECT_EQ(b.Tiles[1][1], untouched);
  b.ShowPuzzle(TPuzzle(3));
  EXPECT_EQ(BoardValues(b), start);
  int hidden = 0;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) hidden += !b.Tiles[r][c]->GetState(sfVisible);
  // Exactly one hidden tile means the cells that held the hole on the way became visible again.
  EXPECT_EQ(hidden, 1);
  // A puzzle of another size is not shown.
  b.ShowPuzzle(TPuzzle(4));
  EXPECT_EQ(BoardValues(b), start);
}

TEST(Board, OneMarkedTileAtATime) {
  TBoard b(TRect(14, 1, 66, 22), 3, false);
  auto marked = [&] {
    int count = 0;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) count += b.Tiles[r][c]->Marked;
    return count;
  };
  b.Mark({2, 3});
  EXPECT_TRUE(b.Tiles[2][3]->Marked);
  EXPECT_EQ(b.MarkedCell(), (TCell{2, 3}));
  b.Mark({1, 1});
  EXPECT_EQ(marked(), 1);
  EXPECT_TRUE(b.Tiles[1][1]->Marked);
  b.Mark({4, 1});  // off the board: no mark at all
  EXPECT_EQ(marked(), 0);
  b.Mark({3, 2});
  b.Unmark();
  EXPECT_EQ(marked(), 0);
  // Rows count from 1, so row 0 stands for no marked cell.
  EXPECT_EQ(b.MarkedCell().Row, 0);
}

TEST(FramedText, KeepsEightyCharactersAndIsFramed) {
  // No options are passed here, so the framed bit comes from the constructor.
  TFramedText t(TRect(0, 0, 10, 2), std::string(100, 'x'));
  EXPECT_EQ(t.Text.size(), 80u);
  EXPECT_TRUE(t.Options & ofFramed);
}

}  // namespace
