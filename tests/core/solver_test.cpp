// The solver: shortest solutions against breadth-first distances, moves that really solve,
// boards that cannot be solved, admissible bounds, cancelling, and the table cache.
#include "solver/solver.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>

#include "core/state_file.h"
#include "support/boards.h"

namespace {

using TCells = std::vector<int16_t>;

TPuzzle Make(const TCells& cells) {
  int16_t n = cells.size() == 9 ? 3 : cells.size() == 16 ? 4 : 5;
  TPuzzle p(n);
  EXPECT_TRUE(p.Assign(cells.data(), static_cast<int>(cells.size())));
  return p;
}

TCells CellsOf(const TPuzzle& p) {
  TCells c;
  for (int k = 1; k <= p.CellCount(); ++k) c.push_back(p.AtCell(k));
  return c;
}

std::string Key(const TPuzzle& p) {
  std::string k;
  for (int i = 1; i <= p.CellCount(); ++i) k.push_back(static_cast<char>(p.AtCell(i)));
  return k;
}

// Every board within `depth` moves of the ordered n x n board, with its distance.
std::unordered_map<std::string, int> Distances(int16_t n, int depth) {
  std::unordered_map<std::string, int> dist;
  std::vector<TPuzzle> layer{TPuzzle(n)};
  dist[Key(layer[0])] = 0;
  for (int d = 1; d <= depth && !layer.empty(); ++d) {
    std::vector<TPuzzle> next;
    for (const TPuzzle& p : layer) {
      for (int m = 0; m < 4; ++m) {
        TPuzzle q = p;
        if (!q.Slide(static_cast<TMove>(m))) continue;
        if (dist.emplace(Key(q), d).second) next.push_back(q);
      }
    }
    layer.swap(next);
  }
  return dist;
}

TEST(Solver, EveryThreeByThreeBoardGetsItsBreadthFirstDistance) {
  // The whole space of 181,440 boards.
  auto dist = Distances(3, 40);
  ASSERT_EQ(dist.size(), 181440u);
  TSolver solver;
  std::map<int, int> lengths;
  for (const auto& [key, d] : dist) {
    TCells cells(key.begin(), key.end());
    TPuzzle p = Make(cells);
    TSolveResult r = solver.Solve(p);
    ASSERT_TRUE(r.Solvable);
    ASSERT_TRUE(r.Optimal);
    ASSERT_EQ(static_cast<int>(r.Moves.size()), d) << MovesText(r.Moves);
    ASSERT_TRUE(Solves(p, r.Moves));
    ++lengths[d];
  }
  EXPECT_EQ(lengths.rbegin()->first, 31);  // the hardest 3x3 boards
}

TEST(Solver, BoundsNeverExceedKnownDistancesAndShortBoardsAreSolvedOptimally) {
  TSolver solver;
  for (int16_t n : {4, 5}) {
    auto dist = Distances(n, 11);
    int checked = 0;
    for (const auto& [key, d] : dist) {
      TPuzzle p = Make(TCells(key.begin(), key.end()));
      int bound = solver.LowerBound(p);
      ASSERT_GE(bound, 0);
      ASSERT_LE(bound, d) << "n=" << n;
      // A sample of them solved in full: on 4x4 exactly the distance.
      if (checked++ % 97 != 0) continue;
      TSolveResult r = solver.Solve(p);
      ASSERT_TRUE(Solves(p, r.Moves));
      if (n == 4) {
        EXPECT_TRUE(r.Optimal);
        EXPECT_EQ(static_cast<int>(r.Moves.size()), d);
      } else {
        EXPECT_GE(static_cast<int>(r.Moves.size()), d);
      }
    }
  }
}

TEST(Solver, RandomBoardsOfEverySizeAreSolved) {
  std::mt19937 rng(7);
  TSolver solver;
  for (int16_t n : {3, 4, 5}) {
    for (int i = 0; i < 2; ++i) {
      TPuzzle p = RandomSolvable(n, rng);
      TSolveResult r = solver.Solve(p);
      ASSERT_TRUE(r.Solvable);
      EXPECT_FALSE(r.Cancelled);
      EXPECT_TRUE(Solves(p, r.Moves)) << "n=" << n << " " << MovesText(r.Moves);
      EXPECT_GE(static_cast<int>(r.Moves.size()), solver.LowerBound(p));
      if (n < 5) {
        EXPECT_TRUE(r.Optimal);
      } else if (r.Optimal) {
        EXPECT_EQ(static_cast<int>(r.Moves.size()), solver.LowerBound(p));
      }
      EXPECT_GT(r.Nodes, 0u);
    }
  }
}

TEST(Solver, UnsolvableBoardsAreToldBeforeAnySearch) {
  TSolver solver;
  for (int16_t n : {3, 4, 5}) {
    TPuzzle ordered(n);
    TCells cells = CellsOf(ordered);
    std::swap(cells[0], cells[1]);  // two tiles swapped: the other parity
    TPuzzle p = Make(cells);
    TSolveResult r = solver.Solve(p);
    EXPECT_FALSE(r.Solvable) << n;
    EXPECT_TRUE(r.Moves.empty());
    EXPECT_EQ(r.Nodes, 0u);
    EXPECT_EQ(solver.LowerBound(p), -1);
  }
  EXPECT_EQ(solver.TableBytes(), 0u);
  EXPECT_FALSE(solver.IsPrepared(4));
}

TEST(Solver, TablesTakeTheirBitsForEachPlacementOfTheirTiles) {
  TSolver solver;
  ASSERT_TRUE(solver.Prepare(3));
  EXPECT_EQ(solver.TableBytes(), 362880u / 2);  // 9! / 1!: the eight tiles on nine cells, 4 bits
  ASSERT_TRUE(solver.Prepare(4));
  // Two bits each: twice six tiles (16! / 10!) and three (16! / 13!); for the search the same
  // again spread by cells (16^6 and 16^3 entries).
  EXPECT_EQ(solver.TableBytes(),
            362880u / 2 + 2 * 5765760u / 4 + 3360u / 4 + 2 * 16777216u / 4 + 4096u / 4);
  EXPECT_TRUE(solver.IsPrepared(3));
  EXPECT_TRUE(solver.IsPrepared(4));
  EXPECT_FALSE(solver.IsPrepared(5));
}

// A pattern of seven tiles on 3x3 (the eighth and the hole free), each value against a
// 0-1 breadth-first search of its own over the pattern's tiles and the hole, in which only
// moves of the pattern's tiles cost: the table keeps, for each placement of the tiles, the
// least cost over the hole's cells, as the excess over the tiles' distances from home, halved.
TEST(PatternDb, ASevenTilePatternGetsTheLeastCostOfItsOwnMoves) {
  const std::vector<int> tiles = {1, 2, 3, 4, 5, 6, 7};
  const int k = 7, cells = 9;
  const std::vector<uint8_t> table = pattern_db::BuildTable(3, tiles, 4);
  ASSERT_EQ(table.size(), 181440u / 2);  // 9! / 2! placements, 4 bits each
  // A state: the cells of the seven tiles and of the hole, as one number in base 9.
  const auto encode = [](const std::array<int, 8>& at) {
    int code = 0;
    for (int v : at) code = code * 9 + v;
    return code;
  };
  std::vector<int8_t> cost(43046721, -1);  // 9^8
  std::deque<std::pair<std::array<int, 8>, int>> queue;
  for (int hole = 7; hole < 9; ++hole) {
    std::array<int, 8> goal = {0, 1, 2, 3, 4, 5, 6, hole};
    queue.push_back({goal, 0});
  }
  while (!queue.empty()) {
    auto [at, c] = queue.front();
    queue.pop_front();
    if (cost[encode(at)] >= 0) continue;
    cost[encode(at)] = static_cast<int8_t>(c);
    const int hole = at[7], r = hole / 3, col = hole % 3;
    for (int other : {r > 0 ? hole - 3 : -1, r < 2 ? hole + 3 : -1, col > 0 ? hole - 1 : -1,
                      col < 2 ? hole + 1 : -1}) {
      if (other < 0) continue;
      std::array<int, 8> next = at;
      next[7] = other;
      int moved = -1;
      for (int i = 0; i < k; ++i) {
        if (at[i] == other) moved = i;
      }
      if (moved >= 0) next[static_cast<size_t>(moved)] = hole;
      if (moved >= 0) {
        queue.push_back({next, c + 1});
      } else {
        queue.push_front({next, c});
      }
    }
  }
  int checked = 0, unreached = 0, large = 0;
  std::array<int, 8> at{};
  for (int code = 0; code < 4782969; ++code) {  // 9^7 placements of the tiles, most invalid
    int rest = code, used = 0;
    bool valid = true;
    for (int i = k - 1; i >= 0; --i) {
      at[static_cast<size_t>(i)] = rest % 9;
      rest /= 9;
    }
    for (int i = 0; i < k; ++i) {
      valid = valid && !(used >> at[static_cast<size_t>(i)] & 1);
      used |= 1 << at[static_cast<size_t>(i)];
    }
    if (!valid) continue;
    int least = -1;
    for (int hole = 0; hole < cells; ++hole) {
      if (used >> hole & 1) continue;
      at[7] = hole;
      const int c = cost[encode(at)];
      if (c >= 0 && (least < 0 || c < least)) least = c;
    }
    int home = 0;
    uint32_t rank = 0;
    for (int i = 0; i < k; ++i) {
      const int cell = at[static_cast<size_t>(i)];
      home += std::abs(cell / 3 - i / 3) + std::abs(cell % 3 - i % 3);
      int digit = cell;
      for (int j = 0; j < i; ++j) digit -= at[static_cast<size_t>(j)] < cell;
      rank = rank * static_cast<uint32_t>(cells - i) + static_cast<uint32_t>(digit);
    }
    const int got = table[rank / 2] >> (rank % 2 * 4) & 15;
    // Some placements cannot be reached at all (by the parity of the tiles' order on either
    // free cell): they keep the largest value, and no solvable board has them.
    if (least < 0) {
      ASSERT_EQ(got, 15) << "rank " << rank;
      ++unreached;
      continue;
    }
    ASSERT_GE(least, home);
    ASSERT_EQ(got, std::min((least - home) / 2, 15)) << "rank " << rank;
    ++checked;
    large += got >= 3;
  }
  EXPECT_EQ(checked + unreached, 181440);
  EXPECT_LT(unreached, checked);
  EXPECT_GT(large, 1000);  // not a table of distances from home alone
}

// A pattern reads its left-right mirror image's table only when that is sound: when the hole
// in the mirror's goal can go between the two bottom corners without moving one of its tiles.
TEST(PatternDb, MirroredPatternsShareATableOnlyWhenTheHoleJoinsTheBottomCorners) {
  struct Case {
    int16_t n;
    std::vector<int> pattern, mirrored;
    bool share;
  } cases[] = {
      {4, {1, 2, 5, 6, 9, 10}, {4, 3, 8, 7, 12, 11}, true},
      {4, {1, 5}, {4, 8}, true},
      {5, {1, 2, 6, 7}, {5, 4, 10, 9}, true},
      // 2 and 5 shut the top left cell in, but the bottom corners stay joined.
      {4, {2, 5}, {3, 8}, true},
      // The way from one bottom corner to the other goes round through the top row.
      {4, {6, 10, 14}, {7, 11, 15}, true},
      {4, {13, 14}, {16, 15}, false},                         // 16 is no tile
      {4, {1, 2, 5, 6, 9, 10}, {3, 4, 7, 8, 11, 12}, false},  // not tile for tile
      // 12 and 15 shut the hole's home in; 9 and 14 do so for the bottom left corner.
      {4, {3, 4, 7, 8, 12, 15}, {2, 1, 6, 5, 9, 14}, false},
      {4, {2, 1, 6, 5, 9, 14}, {3, 4, 7, 8, 12, 15}, false},
      // A column of tiles cuts the left of the board from the right.
      {4, {2, 6, 10, 14}, {3, 7, 11, 15}, false},
      {5, {2, 7, 12, 17, 22}, {4, 9, 14, 19, 24}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pattern_db::MayShareMirrored(c.n, c.pattern, c.mirrored), c.share)
        << c.n << " " << c.pattern.front() << " " << c.mirrored.front();
  // A partition with such a pair gets a table of its own for each, and its bounds stay
  // admissible: the ordered board's is 0.
  TSolver solver({}, {{3, 4, 7, 8, 12, 15}, {2, 1, 6, 5, 9, 14}, {10, 11, 13}});
  ASSERT_TRUE(solver.Prepare(4));
  EXPECT_EQ(solver.TableBytes(), 2 * 5765760u / 4 + 3360u / 4 + 2 * 16777216u / 4 + 4096u / 4);
  for (const auto& [key, d] : Distances(4, 9)) {
    TPuzzle p = Make(TCells(key.begin(), key.end()));
    ASSERT_LE(solver.LowerBound(p), d);
  }
  std::mt19937 rng(5);
  TSolver usual;
  for (int i = 0; i < 3; ++i) {
    TPuzzle p = RandomSolvable(4, rng);
    TSolveResult r = solver.Solve(p);
    EXPECT_TRUE(r.Optimal);
    EXPECT_TRUE(Solves(p, r.Moves));
    EXPECT_EQ(r.Moves.size(), usual.Solve(p).Moves.size());
  }
}

TEST(PatternDb, OnlyPartitionsOfEveryTileIntoCompiledSizesServeOn4x4) {
  struct Case {
    TPartition partition;
    bool good;
  } cases[] = {
      {kPartition4, true},
      {{{1, 2, 5, 6, 9}, {4, 3, 8, 7, 12}, {10, 11, 13, 14, 15}}, true},
      {{{1, 2, 3, 4, 6, 7}, {5, 9, 10, 11, 13, 14}, {8, 12, 16}}, false},  // 16 is no tile
      {{{1, 2, 3, 4, 6, 7}, {5, 9, 10, 11, 13, 14}, {8, 12, 0}}, false},
      {{{1, 2, 3, 4, 6, 7}, {5, 9, 10, 11, 13, 14}, {8, 12, 12}}, false},
      {{{1, 2, 3, 4, 6, 7}, {5, 9, 10, 11, 13, 14}, {8, 12}}, false},    // 15 in none
      {{{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}}, false},  // 7-8: not compiled
      {{{1, 2, 3, 4, 6, 7}, {8, 12, 15}, {5, 9, 10, 11, 13, 14}}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSolver::Partition4Error(c.partition).empty(), c.good)
        << TSolver::Partition4Error(c.partition);
}

// The tables are built by several threads when the process may use several cores; the bounds
// they give must be those of a build on one core. And they must be strong: a table left
// empty or half filled still gives bounds that are never too high, only far lower.
TEST(Solver, TablesBuiltOnOneCoreOrOnManyAgree) {
  std::mt19937 rng(11);
  std::vector<TPuzzle> boards;
  for (int16_t n : {4, 5}) {
    for (int i = 0; i < 200; ++i) boards.push_back(RandomSolvable(n, rng));
  }
  const auto bounds = [&boards](bool oneCore) {
    cpu_set_t saved, one;
    sched_getaffinity(0, sizeof saved, &saved);
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (oneCore) sched_setaffinity(0, sizeof one, &one);
    TSolver solver;
    std::vector<int> found;
    for (const TPuzzle& p : boards) found.push_back(solver.LowerBound(p));
    sched_setaffinity(0, sizeof saved, &saved);
    return found;
  };
  std::vector<int> alone = bounds(true);
  EXPECT_EQ(bounds(false), alone);
  // 4x4: on average 42 against a Manhattan distance of 30 on these boards.
  EXPECT_GT(std::accumulate(alone.begin(), alone.begin() + 200, 0), 200 * 40);
  EXPECT_GT(std::count_if(alone.begin() + 200, alone.end(), [](int b) { return b > 60; }), 100);
}

// A build long enough to be watched (what 4x4 and 5x5 boards need) shows its progress as it
// goes, in thousandths that only grow, also over the several tables that 5x5 needs.
TEST(Solver, ABuildShowsItsProgress) {
  for (int16_t n : {4, 5}) {
    std::atomic<bool> cancel{false}, finished{false};
    std::atomic<int> progress{-1};
    TSolver solver;
    std::thread build([&] {
      EXPECT_TRUE(solver.Prepare(n, {&cancel, &progress}));
      finished = true;
    });
    std::vector<int> shown;
    while (!finished) {
      const int now = progress.load();
      if (shown.empty() || shown.back() != now) shown.push_back(now);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    build.join();
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << n;
    EXPECT_GE(std::count_if(shown.begin(), shown.end(), [](int p) { return p > 0 && p < 1000; }), 5)
        << n;
  }
}

TEST(Solver, TheOrderedBoardNeedsNoMoves) {
  TSolver solver;
  TSolveResult r = solver.Solve(TPuzzle(4));
  EXPECT_TRUE(r.Solvable);
  EXPECT_TRUE(r.Optimal);
  EXPECT_TRUE(r.Moves.empty());
  EXPECT_EQ(MovesText(r.Moves), "-");
}

TEST(Solver, MoveLettersAreTheArrowKeys) {
  // The hole at (2, 2) of a 3x3 board: L moves the tile right of it left into it.
  TPuzzle p = Make({1, 2, 3, 4, 0, 5, 7, 8, 6});
  TSolver solver;
  TSolveResult r = solver.Solve(p);
  EXPECT_EQ(MovesText(r.Moves), "LU");
  EXPECT_EQ(MoveLetter(mvRight), 'R');
  EXPECT_EQ(MoveLetter(mvDown), 'D');
}

TEST(Solver, ACancelledJobStopsAndLeavesNothingHalfBuilt) {
  std::atomic<bool> cancel{true};
  std::atomic<int> progress{-1};
  TSolver solver;
  std::mt19937 rng(3);
  TPuzzle p = RandomSolvable(4, rng);
  TSolveResult r = solver.Solve(p, {&cancel, &progress});
  EXPECT_TRUE(r.Cancelled);
  EXPECT_TRUE(r.Moves.empty());
  EXPECT_FALSE(solver.IsPrepared(4));
  EXPECT_GE(progress.load(), 0);
  // Once prepared, a search cancelled before it starts stops at once too.
  ASSERT_TRUE(solver.Prepare(4));
  r = solver.Solve(p, {&cancel, nullptr});
  EXPECT_TRUE(r.Cancelled);
  cancel = false;
  r = solver.Solve(p, {&cancel, nullptr});
  EXPECT_FALSE(r.Cancelled);
  EXPECT_TRUE(Solves(p, r.Moves));
}

TEST(Solver, FiveByFiveBoardsGetShorterWaysFromTheBeamThanFromTheStages) {
  std::mt19937 rng(2027);
  TSolver solver;
  size_t beam = 0, stages = 0;
  for (int i = 0; i < 3; ++i) {
    TPuzzle p = RandomSolvable(5, rng);
    solver.SetBeamWidth(TSolver::kBeamWidth);
    TSolveResult r = solver.Solve(p);
    ASSERT_TRUE(Solves(p, r.Moves)) << MovesText(r.Moves);
    EXPECT_GT(r.Nodes, 0u);
    beam += r.Moves.size();
    solver.SetBeamWidth(0);
    r = solver.Solve(p);
    ASSERT_TRUE(Solves(p, r.Moves)) << MovesText(r.Moves);
    stages += r.Moves.size();
  }
  EXPECT_LT(beam * 110, stages * 100) << beam << " " << stages;
  // Either way, a cancelled search stops with nothing.
  std::atomic<bool> cancel{true};
  for (size_t width : {TSolver::kBeamWidth, size_t{0}}) {
    solver.SetBeamWidth(width);
    TSolveResult r = solver.Solve(RandomSolvable(5, rng), {&cancel, nullptr});
    EXPECT_TRUE(r.Cancelled) << width;
    EXPECT_TRUE(r.Moves.empty());
  }
}

class SolverCache : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/getorde-solver-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    Path = Dir + "/" + pdb_cache::FileName(3, {1, 2, 3, 4, 5, 6, 7, 8});
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  std::string Read() {
    std::string error;
    return ReadSmallFile(Path, 1 << 20, &error).value_or("");
  }
  void Write(const std::string& bytes) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The bound a new solver with this cache gives a board 24 moves from the ordered one, whose
  // tiles are only 8 cells from home in all.
  int FreshBound() {
    TSolver solver(Dir);
    return solver.LowerBound(Make({3, 2, 1, 6, 5, 4, 7, 8, 0}));
  }
  static std::string Resealed(std::string bytes) {
    uint64_t sum = pdb_cache::Checksum(bytes, bytes.size() - 8);
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>(sum >> (8 * i));
    return bytes;
  }

  std::string Dir, Path;
};

TEST_F(SolverCache, IsWrittenOnceAndUsedWhenGood) {
  EXPECT_EQ(FreshBound(), 24);
  std::string good = Read();
  // Magic, version, size, tile count, the tiles, bits, table length, table, checksum.
  ASSERT_EQ(good.size(), 8 + 4 + 4 + 4 + 8 + 4 + 4 + 362880u / 2 + 8);
  // A good file is trusted: a table altered and sealed again shows in the bound, which is
  // then only the tiles' distances from home.
  std::string altered = good;
  size_t at = altered.size() - 8 - 362880 / 2;
  for (size_t i = at; i < altered.size() - 8; ++i) altered[i] = 0;
  Write(Resealed(altered));
  EXPECT_EQ(FreshBound(), 8);
}

TEST_F(SolverCache, ABadFileIsRebuiltNeverTrusted) {
  EXPECT_EQ(FreshBound(), 24);
  const std::string good = Read();
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x01;
  std::string otherVersion = good;
  otherVersion[8] = static_cast<char>(pdb_cache::kVersion + 1);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"truncated", good.substr(0, good.size() / 3)},
               {"short by one byte", good.substr(0, good.size() - 1)},
               {"one bit flipped", flipped},
               {"another version", Resealed(otherVersion)},
               {"empty", ""},
               {"longer", good + "x"}};
  for (const Case& c : cases) {
    Write(c.bytes);
    EXPECT_EQ(FreshBound(), 24) << c.what;
    EXPECT_EQ(Read(), good) << c.what;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1);
  // A file far too large to be a table is not read, and so kept aside rather than replaced.
  Write(good + std::string(1000, 'x'));
  EXPECT_EQ(FreshBound(), 24);
  EXPECT_EQ(Read(), good);
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Dir))
    aside += entry.path().filename().string().find(".broken-") != std::string::npos &&
             std::filesystem::file_size(entry) == good.size() + 1000;
  EXPECT_EQ(aside, 1);
}

TEST_F(SolverCache, AFolderThatCannotBeWrittenOnlyCostsTheRebuild) {
  // The cache folder would lie below a regular file.
  std::ofstream(Dir + "/file") << "x";
  TSolver solver(Dir + "/file/getorde");
  TSolveResult r = solver.Solve(Make({1, 2, 3, 4, 5, 6, 0, 7, 8}));
  EXPECT_EQ(MovesText(r.Moves), "LL");
}

}  // namespace
