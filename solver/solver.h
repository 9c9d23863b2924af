// Finds solutions for a board: shortest ones on 3x3 and 4x4 (IDA* on additive pattern
// databases: on 4x4 two patterns of six tiles and one of three, each bound also taken on the
// board's mirror image), a good one fast on 5x5 (a beam search that values its boards by two
// partitions of the tiles into pattern databases, its way then shortened stretch by stretch;
// should it find none, the top row and the left column are placed by exact sub-goal tables
// and the remaining 4x4 is solved optimally). The search runs on the caller's thread, which
// may cancel it from another; only building a large table shares the work among the cores
// the process may use.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/puzzle.h"

struct TSolveResult {
  // False for a board that cannot be ordered by moves; then there are no moves.
  bool Solvable = true;
  // Whether the moves are known to be a shortest solution.
  bool Optimal = false;
  // Whether the search was stopped before it finished; then there are no moves.
  bool Cancelled = false;
  std::vector<TMove> Moves;
  // The nodes the searches expanded.
  uint64_t Nodes = 0;
  // The nodes the 3x3 and 4x4 searches generated (each child made, pruned or not), the count
  // the literature on pattern databases gives; 0 on 5x5.
  uint64_t Generated = 0;
};

// Disjoint sets of tiles (patterns) that together hold every tile of the board once.
using TPartition = std::vector<std::vector<int>>;

// What a caller on another thread may do to a running job: stop it, and watch its progress in
// thousandths while tables are built (-1 once the search proper runs).
struct TSolverControl {
  const std::atomic<bool>* Cancel = nullptr;
  std::atomic<int>* Progress = nullptr;
};

// The 4x4 heuristic the game uses.
extern const TPartition kPartition4;

class TSolverTables;

class TSolver {
 public:
  // Tables are kept as files in `cacheDir` when it is not empty; nothing is built yet.
  explicit TSolver(std::string cacheDir = {});
  // The same with another 4x4 heuristic than kPartition4, for comparing heuristics; the
  // partition must be one that Partition4Error accepts.
  TSolver(std::string cacheDir, TPartition partition4);
  ~TSolver();
  TSolver(const TSolver&) = delete;
  TSolver& operator=(const TSolver&) = delete;

  // Loads or builds what boards of size n need, once; false when it was cancelled.
  bool Prepare(int16_t n, const TSolverControl& control = {});
  bool IsPrepared(int16_t n) const;
  // Prepares as needed, then solves. A board that cannot be solved is told at once.
  TSolveResult Solve(const TPuzzle& puzzle, const TSolverControl& control = {});
  // An admissible estimate of the board's distance from the ordered one (builds its tables on
  // first use); -1 for a board that cannot be solved or when cancelled.
  int LowerBound(const TPuzzle& puzzle, const TSolverControl& control = {});
  // The bytes the loaded tables take.
  size_t TableBytes() const;
  // The boards the 5x5 beam search keeps in each layer: more make shorter solutions, found
  // more slowly. With 0, 5x5 boards are solved by the sub-goal tables alone.
  static constexpr size_t kBeamWidth = 8000;
  void SetBeamWidth(size_t width) { BeamWidth = width; }

  // Why `partition` cannot be the 4x4 heuristic, or "" when it can: the searches are compiled
  // for 6-6-3 (two patterns of six tiles and one of three) and 5-5-5.
  static std::string Partition4Error(const TPartition& partition);

 private:
  std::string CacheDir;
  TPartition Partition4;
  size_t BeamWidth = kBeamWidth;
  std::unique_ptr<TSolverTables> Tables;
};

// The letters of `moves`, or "-" when there are none.
std::string MovesText(const std::vector<TMove>& moves);

// A pattern database on its own, exposed for the tests.
namespace pattern_db {
// Whether the pattern `mirrored` may read the table of `pattern` at the left-right mirror
// images of its tiles' cells. That needs the homes of `mirrored` to be, tile for tile, the
// mirror images of those of `pattern`, and one more thing: a table is searched from its goal
// (its tiles home) with the hole in the blank region of the hole's own home, the bottom right
// corner; read through the mirror, it is searched from the mirrored goal with the hole in the
// region of the bottom left corner. That is the table of `mirrored` exactly when the two
// corners lie in one region of the goal of `pattern`: when the hole, with the tiles of
// `pattern` home, can go from one bottom corner to the other without moving one of them.
// (That the hole reaches every free cell in both goals is enough, but more than needed.)
bool MayShareMirrored(int16_t n, const std::vector<int>& pattern, const std::vector<int>& mirrored);
// The table of `tiles` on an n x n board as the solver builds it, `bits` bits a value: for
// the tiles' cells, ranked as digits (digit i the cells below tile i's that the tiles before
// it leave free, the first tile's the highest, in the radix of the cells left), half the
// excess of the pattern's fewest moves over its tiles' distances from home, at most the
// largest value of those bits. Built for 7 or 8 tiles on 3x3, 3 or 5 to 8 on 4x4, 4 on 5x5
// (other sizes stop the program).
std::vector<uint8_t> BuildTable(int16_t n, const std::vector<int>& tiles, int bits);
}  // namespace pattern_db

// The cache file format of one pattern database, exposed for the tests that damage it.
namespace pdb_cache {
// The file name in the cache folder for the pattern `tiles` of an n x n board.
std::string FileName(int16_t n, const std::vector<int>& tiles);
inline constexpr uint32_t kVersion = 3;
// The file starts with 8 bytes of magic, then the version as 4 bytes, least significant first,
// and ends with this checksum (8 bytes, least significant first) of all bytes before it.
uint64_t Checksum(const std::string& bytes, size_t count);
}  // namespace pdb_cache
