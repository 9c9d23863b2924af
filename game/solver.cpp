#include "game/solver.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "game/state_file.h"

namespace {

constexpr int kMaxCells = kMaxBoardSize * kMaxBoardSize;
constexpr uint8_t kUnknown = 255;

// The cells next to each cell of an n x n board, and the cell whose tile each move slides into
// the hole at a cell (-1 off the board).
struct TGeometry {
  int N = 0;
  int Cells = 0;
  std::array<std::array<int8_t, 4>, kMaxCells> Source{};
  // The cell (r, c) mirrored at the main diagonal: (c, r).
  std::array<int8_t, kMaxCells> Transposed{};

  explicit TGeometry(int n) : N(n), Cells(n * n) {
    for (int cell = 0; cell < Cells; ++cell) {
      int r = cell / n, c = cell % n;
      for (int d = 0; d < 4; ++d) {
        int sr = r - kDirections[d].DRow, sc = c - kDirections[d].DCol;
        Source[cell][d] =
            static_cast<int8_t>(sr < 0 || sr >= n || sc < 0 || sc >= n ? -1 : sr * n + sc);
      }
      Transposed[cell] = static_cast<int8_t>(c * n + r);
    }
  }
};

// The rank of k distinct cells, in order, among `cells` cells: a mixed-radix number whose
// digit i counts the free cells below cell i.
inline uint32_t RankCells(const int8_t* pos, int k, int cells) {
  uint32_t index = 0;
  for (int i = 0; i < k; ++i) {
    int digit = pos[i];
    for (int j = 0; j < i; ++j) digit -= pos[j] < pos[i];
    index = index * static_cast<uint32_t>(cells - i) + static_cast<uint32_t>(digit);
  }
  return index;
}

inline uint64_t Permutations(int cells, int k) {
  uint64_t n = 1;
  for (int i = 0; i < k; ++i) n *= static_cast<uint64_t>(cells - i);
  return n;
}

bool Cancelled(const TSolverControl& control) {
  return control.Cancel && control.Cancel->load(std::memory_order_relaxed);
}

void ReportProgress(const TSolverControl& control, int thousandths) {
  if (control.Progress) control.Progress->store(thousandths, std::memory_order_relaxed);
}

// An additive pattern database: for the positions of the pattern's tiles, the fewest moves of
// these tiles that bring them home, wherever the other tiles are. Built backwards from the
// ordered board by a breadth-first search over the pattern's tiles and the hole, in which a
// move of the hole through a cell of another tile costs nothing; then the hole is folded away
// by taking the least value over its positions.
struct TPatternDb {
  int N = 0;
  std::vector<int> Tiles;
  std::vector<uint8_t> Table;

  uint8_t Lookup(const int8_t* pos) const {
    return Table[RankCells(pos, static_cast<int>(Tiles.size()), N * N)];
  }

  // The search runs layer by layer over a table of rows, one row for each placement of the
  // tiles and one entry in it for each cell of the hole. Free moves of the hole stay in the
  // row, so each row's layer is closed by a flood fill of its free cells; a move of a
  // pattern tile leads into the next layer of another row.
  bool Build(const TGeometry& g, const TSolverControl& control, int progressFrom,
             int progressSpan) {
    const int k = static_cast<int>(Tiles.size());
    const int cells = g.Cells;
    const uint64_t rows = Permutations(cells, k);
    std::vector<uint8_t> dist(rows * cells, kUnknown);
    std::array<int8_t, kMaxCells> pos{};
    for (int i = 0; i < k; ++i) pos[i] = static_cast<int8_t>(Tiles[i] - 1);
    const uint64_t startRow = RankCells(pos.data(), k, cells);
    dist[startRow * cells + cells - 1] = 0;
    // The rows that hold an entry of the layer being searched, and of the next one.
    std::vector<uint64_t> marked((rows + 63) / 64), nextMarked(marked.size());
    marked[startRow / 64] |= 1ull << (startRow % 64);
    std::array<uint32_t, kMaxCells> around{};
    for (int c = 0; c < cells; ++c) {
      for (int d = 0; d < 4; ++d) {
        if (g.Source[c][d] >= 0) around[c] |= 1u << g.Source[c][d];
      }
    }
    const uint32_t all = cells == 32 ? ~0u : (1u << cells) - 1;
    // Most rows are searched in two or three layers.
    uint64_t doneRows = 0, totalRows = rows * 5 / 2;
    for (int depth = 0;; ++depth) {
      bool any = false;
      for (size_t word = 0; word < marked.size(); ++word) {
        for (uint64_t bits = marked[word]; bits; bits &= bits - 1) {
          const uint64_t r = word * 64 + std::countr_zero(bits);
          uint8_t* row = &dist[r * cells];
          uint32_t seeds = 0;
          for (int b = 0; b < cells; ++b) seeds |= static_cast<uint32_t>(row[b] == depth) << b;
          if ((++doneRows & 0x3FFF) == 0) {
            if (Cancelled(control)) return false;
            ReportProgress(control, progressFrom + static_cast<int>(std::min<uint64_t>(
                                                       progressSpan * doneRows / totalRows,
                                                       progressSpan - 1)));
          }
          if (!seeds) continue;
          any = true;
          // The placement of this row: the digits of its rank, each a count of free cells.
          uint64_t rest = r;
          int digits[kMaxCells];
          for (int i = k - 1; i >= 0; --i) {
            digits[i] = static_cast<int>(rest % static_cast<uint64_t>(cells - i));
            rest /= static_cast<uint64_t>(cells - i);
          }
          uint32_t occupied = 0;
          std::array<int8_t, kMaxCells> owner;
          owner.fill(-1);
          for (int i = 0; i < k; ++i) {
            int c = 0;
            for (int skip = digits[i];; ++c) {
              if (occupied & (1u << c)) continue;
              if (skip-- == 0) break;
            }
            pos[i] = static_cast<int8_t>(c);
            occupied |= 1u << c;
            owner[c] = static_cast<int8_t>(i);
          }
          const uint32_t open = all & ~occupied;
          for (uint32_t grown = seeds;; seeds = grown) {
            for (uint32_t m = seeds; m; m &= m - 1) grown |= around[std::countr_zero(m)];
            grown &= open;
            if (grown == seeds) break;
          }
          for (uint32_t m = seeds; m; m &= m - 1) {
            int hole = std::countr_zero(m);
            if (row[hole] > depth) row[hole] = static_cast<uint8_t>(depth);
            for (uint32_t t = around[hole] & occupied; t; t &= t - 1) {
              int from = std::countr_zero(t);
              int tile = owner[from];
              pos[tile] = static_cast<int8_t>(hole);
              const uint64_t target = RankCells(pos.data(), k, cells);
              uint8_t& cell = dist[target * cells + from];
              if (cell > depth + 1) {
                cell = static_cast<uint8_t>(depth + 1);
                nextMarked[target / 64] |= 1ull << (target % 64);
              }
              pos[tile] = static_cast<int8_t>(from);
            }
          }
        }
      }
      if (!any) break;
      marked.swap(nextMarked);
      std::fill(nextMarked.begin(), nextMarked.end(), 0);
    }
    Table.assign(rows, kUnknown);
    for (uint64_t r = 0; r < rows; ++r) {
      const uint8_t* row = &dist[r * cells];
      Table[r] = *std::min_element(row, row + cells);
    }
    return true;
  }
};

constexpr char kMagic[8] = {'G', 'T', 'R', 'D', 'P', 'D', 'B', '\n'};

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Magic, version, size, tile count, tiles, table length, table, checksum of all before it.
std::string Header(const TPatternDb& db) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, pdb_cache::kVersion);
  PutU32(out, static_cast<uint32_t>(db.N));
  PutU32(out, static_cast<uint32_t>(db.Tiles.size()));
  for (int t : db.Tiles) out.push_back(static_cast<char>(t));
  PutU32(out, static_cast<uint32_t>(Permutations(db.N * db.N, static_cast<int>(db.Tiles.size()))));
  return out;
}

// The table from the file at `path` when it is whole and of this format and pattern. A file
// that is there but cannot be read at all (or is far too large to be one) is moved aside, so
// that the rebuilt table never replaces it; one that reads but is wrong is simply replaced.
bool LoadCached(const std::string& path, TPatternDb& db) {
  std::string header = Header(db);
  size_t tableSize = Permutations(db.N * db.N, static_cast<int>(db.Tiles.size()));
  size_t total = header.size() + tableSize + 8;
  std::string error;
  std::optional<std::string> bytes = ReadSmallFile(path, total + 1, &error);
  if (!bytes && access(path.c_str(), F_OK) == 0) KeepAside(path, &error);
  if (!bytes || bytes->size() != total || bytes->compare(0, header.size(), header) != 0)
    return false;
  uint64_t sum = 0;
  for (int i = 0; i < 8; ++i)
    sum |= static_cast<uint64_t>(static_cast<uint8_t>((*bytes)[total - 8 + i])) << (8 * i);
  if (sum != pdb_cache::Checksum(*bytes, total - 8)) return false;
  db.Table.assign(bytes->begin() + header.size(), bytes->end() - 8);
  // Every value is a distance no larger than any real one; 255 never appears in a good table.
  return std::find(db.Table.begin(), db.Table.end(), kUnknown) == db.Table.end();
}

void StoreCached(const std::string& dir, const std::string& path, const TPatternDb& db) {
  std::string error;
  if (!MakeDirs(dir, &error)) return;
  std::string bytes = Header(db);
  bytes.append(db.Table.begin(), db.Table.end());
  uint64_t sum = pdb_cache::Checksum(bytes, bytes.size());
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((sum >> (8 * i)) & 0xFF));
  // A folder that cannot be written only costs the rebuild next time.
  WriteFileAtomically(path, bytes, &error);
}

// A heuristic from disjoint patterns that cover every tile: the larger of the sum of their
// values and the same sum for the board mirrored at its main diagonal (the ordered board is
// its own mirror image, so both are bounds).
struct THeuristic {
  std::vector<TPatternDb> Patterns;
  bool UseMirror = false;
  // For each tile: its pattern, and its place in it (-1 for a tile in none).
  std::array<int8_t, kMaxCells> PatternOf{};
  std::array<int8_t, kMaxCells> Slot{};
  // The tile whose home is the mirror image of this tile's home.
  std::array<int8_t, kMaxCells> Mirror{};

  void Init(int n, std::vector<std::vector<int>> patterns) {
    PatternOf.fill(-1);
    Slot.fill(-1);
    TGeometry g(n);
    for (int t = 1; t < n * n; ++t) Mirror[t] = static_cast<int8_t>(g.Transposed[t - 1] + 1);
    UseMirror = patterns.size() > 1;
    for (size_t p = 0; p < patterns.size(); ++p) {
      TPatternDb db;
      db.N = n;
      db.Tiles = patterns[p];
      for (size_t i = 0; i < db.Tiles.size(); ++i) {
        PatternOf[db.Tiles[i]] = static_cast<int8_t>(p);
        Slot[db.Tiles[i]] = static_cast<int8_t>(i);
      }
      Patterns.push_back(std::move(db));
    }
  }

  bool Ready() const { return !Patterns.empty() && !Patterns.front().Table.empty(); }

  bool Prepare(const std::string& cacheDir, const TSolverControl& control) {
    if (Ready()) return true;
    TGeometry g(Patterns.front().N);
    const int count = static_cast<int>(Patterns.size());
    int p = -1;
    for (TPatternDb& db : Patterns) {
      ++p;
      if (!db.Table.empty()) continue;
      std::string path =
          cacheDir.empty() ? "" : cacheDir + "/" + pdb_cache::FileName(db.N, db.Tiles);
      if (!path.empty() && LoadCached(path, db)) continue;
      ReportProgress(control, 1000 * p / count);
      if (!db.Build(g, control, 1000 * p / count, 1000 / count)) {
        for (TPatternDb& other : Patterns) other.Table.clear();
        return false;
      }
      if (!path.empty()) StoreCached(cacheDir, path, db);
    }
    return true;
  }

  size_t Bytes() const {
    size_t n = 0;
    for (const TPatternDb& db : Patterns) n += db.Table.size();
    return n;
  }
};

// IDA* over the whole board with a pattern heuristic, kept up to date move by move: a move
// changes one tile's cell, so only its pattern and its mirror's pattern are looked up again.
// K is the number of tiles in each pattern and C the number of cells, fixed so that the
// lookups compile to straight code. The search state is kept in int arrays, not int8_t ones:
// a store through a char type may alias anything and would make the compiler reload every
// table pointer after each move.
template <int K, int C>
class TSearch {
 public:
  TSearch(const THeuristic& h, const TGeometry& g, const TSolverControl& control)
      : UseMirror(h.UseMirror), Control(control), Count(static_cast<int>(h.Patterns.size())) {
    for (int p = 0; p < Count; ++p) {
      const TPatternDb& db = h.Patterns[p];
      Tables[p] = db.Table.data();
      for (int i = 0; i < K; ++i) {
        Tiles[p][i] = db.Tiles[i];
        MirrorTiles[p][i] = h.Mirror[db.Tiles[i]];
      }
    }
    for (int c = 0; c < C; ++c) {
      PatternOf[c] = h.PatternOf[c];
      MirrorPatternOf[c] = c > 0 && h.UseMirror ? h.PatternOf[h.Mirror[c]] : -1;
      Transposed[c] = g.Transposed[c];
      for (int d = 0; d < 4; ++d) Source[c][d] = g.Source[c][d];
    }
  }

  // False when cancelled, or when more than `budget` nodes would be needed.
  bool Run(const std::array<int8_t, kMaxCells>& cells, std::vector<TMove>& moves, uint64_t& nodes,
           uint64_t budget = std::numeric_limits<uint64_t>::max()) {
    Load(cells);
    Budget = budget;
    Spent = 0;
    const bool plain = Weight == 4;
    for (int bound = Weighted(Estimate());;) {
      NextBound = std::numeric_limits<int>::max();
      int found = plain ? Dfs<false>(0, bound, mvNone) : Dfs<true>(0, bound, mvNone);
      nodes += Nodes;
      Spent += Nodes;
      Nodes = 0;
      if (found < 0) return false;
      if (found > 0) {
        moves = Solution;
        return true;
      }
      bound = NextBound;
    }
  }

  int Estimate() const { return std::max(Sum, MirrorSum); }
  // The estimate times Weight / 4: above 4 the search is faster, and its solutions may be
  // longer than the shortest by that factor at most.
  int Weighted(int h) const { return h * Weight / 4; }
  int Weight = 4;

  void Load(const std::array<int8_t, kMaxCells>& cells) {
    for (int c = 0; c < C; ++c) {
      Cells[c] = cells[c];
      Pos[cells[c]] = c;
    }
    Sum = MirrorSum = 0;
    for (int p = 0; p < Count; ++p) {
      Value[p] = Look(p);
      MirrorValue[p] = UseMirror ? LookMirror(p) : 0;
      Sum += Value[p];
      MirrorSum += MirrorValue[p];
    }
  }

 private:
  // The rank of RankCells, with K and C known so that it unrolls into branch-free code (the
  // pragmas because -O2 does not unroll loops on its own).
  static uint32_t Rank(const int* pos) {
    uint32_t index = 0;
#pragma GCC unroll 8
    for (int i = 0; i < K; ++i) {
      int digit = pos[i];
#pragma GCC unroll 8
      for (int j = 0; j < i; ++j) digit -= pos[j] < pos[i];
      index = index * static_cast<uint32_t>(C - i) + static_cast<uint32_t>(digit);
    }
    return index;
  }
  int Look(int p) const {
    int pos[K];
#pragma GCC unroll 8
    for (int i = 0; i < K; ++i) pos[i] = Pos[Tiles[p][i]];
    return Tables[p][Rank(pos)];
  }
  int LookMirror(int p) const {
    int pos[K];
#pragma GCC unroll 8
    for (int i = 0; i < K; ++i) pos[i] = Transposed[Pos[MirrorTiles[p][i]]];
    return Tables[p][Rank(pos)];
  }

  // 1 when solved below this node, 0 when not within the bound, -1 when cancelled. On 1,
  // Solution holds the moves from the root. A child is pruned (or found solved) here in its
  // parent, before the call; only the root is tested on entry.
  template <bool W>
  int Dfs(int g, int bound, int last) {
    const auto weighted = [this](int h) { return W ? Weighted(h) : h; };
    if (g == 0) {
      const int h = weighted(Estimate());
      if (h == 0) {
        Solution.clear();
        return 1;
      }
      if (h > bound) {
        NextBound = std::min(NextBound, h);
        return 0;
      }
    }
    if ((++Nodes & 0x3FF) == 0 && (Cancelled(Control) || Spent + Nodes > Budget)) return -1;
    const int hole = Pos[0];
    for (int d = 0; d < 4; ++d) {
      if (last != mvNone && d == (last ^ 1)) continue;  // undoing the last move
      const int from = Source[hole][d];
      if (from < 0) continue;
      const int tile = Cells[from];
      const int p = PatternOf[tile], m = MirrorPatternOf[tile];
      const int oldValue = p >= 0 ? Value[p] : 0, oldMirror = m >= 0 ? MirrorValue[m] : 0;
      Cells[hole] = tile;
      Cells[from] = 0;
      Pos[tile] = hole;
      Pos[0] = from;
      if (p >= 0) {
        Value[p] = Look(p);
        Sum += Value[p] - oldValue;
      }
      // A child that the plain sum prunes already needs no mirrored lookup.
      const bool pruned = g + 1 + weighted(Sum) > bound;
      if (pruned) {
        NextBound = std::min(NextBound, g + 1 + weighted(Sum));
      } else {
        if (m >= 0) {
          MirrorValue[m] = LookMirror(m);
          MirrorSum += MirrorValue[m] - oldMirror;
        }
        const int h = weighted(Estimate());
        int found = 0;
        if (h == 0) {  // every pattern home, so every tile home
          Solution.assign(static_cast<size_t>(g + 1), mvNone);
          found = 1;
        } else if (g + 1 + h > bound) {
          NextBound = std::min(NextBound, g + 1 + h);
        } else {
          found = Dfs<W>(g + 1, bound, d);
        }
        if (found != 0) {
          if (found > 0) Solution[static_cast<size_t>(g)] = static_cast<TMove>(d);
          return found;
        }
        if (m >= 0) {
          MirrorSum += oldMirror - MirrorValue[m];
          MirrorValue[m] = oldMirror;
        }
      }
      Cells[from] = tile;
      Cells[hole] = 0;
      Pos[tile] = from;
      Pos[0] = hole;
      if (p >= 0) {
        Sum += oldValue - Value[p];
        Value[p] = oldValue;
      }
    }
    return 0;
  }

  const bool UseMirror;
  const TSolverControl& Control;
  const int Count;
  std::array<const uint8_t*, 8> Tables{};
  int Tiles[8][K] = {};
  int MirrorTiles[8][K] = {};
  // For each tile: its pattern, and the pattern of its mirror tile (-1 for none).
  int PatternOf[C] = {};
  int MirrorPatternOf[C] = {};
  int Transposed[C] = {};
  int Source[C][4] = {};
  int Cells[C] = {};
  int Pos[C] = {};
  int Value[8] = {};
  int MirrorValue[8] = {};
  std::vector<TMove> Solution;
  int Sum = 0;
  int MirrorSum = 0;
  int NextBound = 0;
  uint64_t Nodes = 0;
  uint64_t Spent = 0;
  uint64_t Budget = 0;
};

// An exact table for one step on the 5x5 board: the fewest moves of any tiles that bring the
// given tiles to their cells, with the cells of the steps before never entered. Its states are
// the cells of these tiles and of the hole among the free cells.
struct TStage {
  std::vector<int> Tiles;
  std::vector<int8_t> Free;               // the free cells, in order
  std::array<int8_t, kMaxCells> Local{};  // a cell's place in Free, -1 for a blocked cell
  std::vector<uint8_t> Dist;

  void Init(const TGeometry& g, std::vector<int> tiles, uint32_t blocked) {
    Tiles = std::move(tiles);
    Local.fill(-1);
    for (int c = 0; c < g.Cells; ++c) {
      if (blocked & (1u << c)) continue;
      Local[c] = static_cast<int8_t>(Free.size());
      Free.push_back(static_cast<int8_t>(c));
    }
  }

  uint32_t Rank(const int8_t* local) const {
    return RankCells(local, static_cast<int>(Tiles.size()) + 1, static_cast<int>(Free.size()));
  }

  // A breadth-first search from every state with the tiles home and the hole anywhere else.
  void Build(const TGeometry& g) {
    const int k = static_cast<int>(Tiles.size());
    const int f = static_cast<int>(Free.size());
    Dist.assign(Permutations(f, k + 1), kUnknown);
    std::vector<std::array<int8_t, 8>> queue;
    std::array<int8_t, 8> s{};
    for (int i = 0; i < k; ++i) s[i] = Local[Tiles[i] - 1];
    for (int hole = 0; hole < f; ++hole) {
      if (std::find(s.begin(), s.begin() + k, hole) != s.begin() + k) continue;
      s[k] = static_cast<int8_t>(hole);
      Dist[Rank(s.data())] = 0;
      queue.push_back(s);
    }
    for (size_t at = 0; at < queue.size(); ++at) {
      std::array<int8_t, 8> cur = queue[at];
      uint8_t next = static_cast<uint8_t>(Dist[Rank(cur.data())] + 1);
      int hole = Free[cur[k]];
      for (int d = 0; d < 4; ++d) {
        int from = g.Source[hole][d];
        if (from < 0 || Local[from] < 0) continue;
        std::array<int8_t, 8> n = cur;
        for (int i = 0; i < k; ++i) {
          if (n[i] == Local[from]) n[i] = cur[k];
        }
        n[k] = Local[from];
        uint8_t& cell = Dist[Rank(n.data())];
        if (cell == kUnknown) {
          cell = next;
          queue.push_back(n);
        }
      }
    }
  }

  // Appends to `moves` a shortest way to this stage's goal, making it on `cells`.
  // Among equal moves the first in the order that starts at direction `first` is taken.
  void Follow(const TGeometry& g, std::array<int8_t, kMaxCells>& cells, std::vector<TMove>& moves,
              int first) const {
    const int k = static_cast<int>(Tiles.size());
    auto state = [&] {
      std::array<int8_t, 8> s{};
      for (int c = 0; c < g.Cells; ++c) {
        if (cells[c] == 0) s[k] = Local[c];
        for (int i = 0; i < k; ++i) {
          if (cells[c] == Tiles[i]) s[i] = Local[c];
        }
      }
      return s;
    };
    for (uint8_t left = Dist[Rank(state().data())]; left > 0; --left) {
      int hole =
          static_cast<int>(std::find(cells.begin(), cells.begin() + g.Cells, 0) - cells.begin());
      for (int i = 0; i < 4; ++i) {
        int d = (first + i) % 4;
        int from = g.Source[hole][d];
        if (from < 0 || Local[from] < 0) continue;
        std::swap(cells[hole], cells[from]);
        if (Dist[Rank(state().data())] == left - 1) {
          moves.push_back(static_cast<TMove>(d));
          break;
        }
        std::swap(cells[hole], cells[from]);
      }
    }
  }
};

std::array<int8_t, kMaxCells> CellsOf(const TPuzzle& puzzle) {
  std::array<int8_t, kMaxCells> cells{};
  for (int k = 1; k <= puzzle.CellCount(); ++k)
    cells[k - 1] = static_cast<int8_t>(puzzle.AtCell(k));
  return cells;
}

bool IsOrdered(const std::array<int8_t, kMaxCells>& cells, int count) {
  for (int c = 0; c + 1 < count; ++c) {
    if (cells[c] != c + 1) return false;
  }
  return true;
}

// The 4x4 patterns: three compact blocks of five tiles (the top left, the right, the bottom).
const std::vector<std::vector<int>> kPatterns4 = {
    {1, 2, 3, 5, 6}, {4, 7, 8, 11, 12}, {9, 10, 13, 14, 15}};
// The 5x5 bound: six blocks of four tiles.
const std::vector<std::vector<int>> kPatterns5 = {{1, 2, 6, 7},     {3, 4, 8, 9},
                                                  {5, 10, 15, 20},  {11, 12, 16, 17},
                                                  {13, 14, 18, 19}, {21, 22, 23, 24}};

}  // namespace

class TSolverTables {
 public:
  TSolverTables() : G3(3), G4(4), G5(5) {
    Exact3.Init(3, {{1, 2, 3, 4, 5, 6, 7, 8}});
    Pdb4.Init(4, kPatterns4);
    Bound5.Init(5, kPatterns5);
    // Top row: three tiles, then the last two together (one alone cannot get in); then the
    // left column's four below it.
    const uint32_t row3 = 0b111, row5 = 0b11111;
    Stages[0].Init(G5, {1, 2, 3}, 0);
    Stages[1].Init(G5, {4, 5}, row3);
    Stages[2].Init(G5, {6, 11, 16, 21}, row5);
  }

  const TGeometry G3, G4, G5;
  THeuristic Exact3, Pdb4, Bound5;
  std::array<TStage, 3> Stages;
  bool StagesBuilt = false;
};

TSolver::TSolver(std::string cacheDir) : CacheDir(std::move(cacheDir)) {}
TSolver::~TSolver() = default;

bool TSolver::Prepare(int16_t n, const TSolverControl& control) {
  if (!Tables) Tables = std::make_unique<TSolverTables>();
  switch (n) {
    case 3:
      return Tables->Exact3.Prepare(CacheDir, control);
    case 4:
      return Tables->Pdb4.Prepare(CacheDir, control);
    case 5:
      if (!Tables->Pdb4.Prepare(CacheDir, control)) return false;
      if (!Tables->StagesBuilt) {
        for (TStage& stage : Tables->Stages) stage.Build(Tables->G5);
        Tables->StagesBuilt = true;
      }
      return true;
    default:
      return false;
  }
}

bool TSolver::IsPrepared(int16_t n) const {
  if (!Tables) return false;
  switch (n) {
    case 3:
      return Tables->Exact3.Ready();
    case 4:
      return Tables->Pdb4.Ready();
    case 5:
      return Tables->Pdb4.Ready() && Tables->StagesBuilt;
    default:
      return false;
  }
}

size_t TSolver::TableBytes() const {
  if (!Tables) return 0;
  size_t n = Tables->Exact3.Bytes() + Tables->Pdb4.Bytes() + Tables->Bound5.Bytes();
  if (Tables->StagesBuilt) {
    for (const TStage& stage : Tables->Stages) n += stage.Dist.size();
  }
  return n;
}

namespace {

// The 5x5 board mirrored at its main diagonal, with each tile renamed to the tile whose home
// is the mirror image of its own; the ordered board stays ordered, and a move maps to its
// mirror (left and up, right and down swap).
std::array<int8_t, kMaxCells> Transpose(const TGeometry& g,
                                        const std::array<int8_t, kMaxCells>& c) {
  std::array<int8_t, kMaxCells> t{};
  for (int cell = 0; cell < g.Cells; ++cell) {
    int v = c[cell];
    t[g.Transposed[cell]] = static_cast<int8_t>(v == 0 ? 0 : g.Transposed[v - 1] + 1);
  }
  return t;
}

constexpr TMove kTransposedMove[4] = {mvUp, mvDown, mvLeft, mvRight};

}  // namespace

TSolveResult TSolver::Solve(const TPuzzle& puzzle, const TSolverControl& control) {
  TSolveResult result;
  if (!puzzle.IsSolvable()) {
    result.Solvable = false;
    result.Optimal = true;
    return result;
  }
  const int16_t n = puzzle.Size();
  std::array<int8_t, kMaxCells> cells = CellsOf(puzzle);
  if (IsOrdered(cells, puzzle.CellCount())) {
    result.Optimal = true;
    return result;
  }
  if (!Prepare(n, control)) {
    result.Cancelled = true;
    return result;
  }
  ReportProgress(control, -1);
  TSolverTables& t = *Tables;
  if (n == 3 || n == 4) {
    result.Cancelled =
        n == 3 ? !TSearch<8, 9>(t.Exact3, t.G3, control).Run(cells, result.Moves, result.Nodes)
               : !TSearch<5, 16>(t.Pdb4, t.G4, control).Run(cells, result.Moves, result.Nodes);
    if (result.Cancelled) result.Moves.clear();
    result.Optimal = !result.Cancelled;
    return result;
  }
  // 5x5: the top row and the left column by the stages, on the board and on its mirror image;
  // the plan whose placed stages plus the
  // remaining 4x4's estimate is smallest goes on, and its 4x4 is solved optimally.
  struct TPlan {
    bool Mirrored = false;
    std::array<int8_t, kMaxCells> Cells{};
    std::vector<TMove> Moves;
    std::array<int8_t, kMaxCells> Inner{};
    int Estimate = 0;
  };
  std::array<TPlan, 2> plans;
  TSearch<5, 16> inner(t.Pdb4, t.G4, control);
  for (size_t i = 0; i < plans.size(); ++i) {
    TPlan& plan = plans[i];
    plan.Mirrored = i % 2 == 1;
    plan.Cells = plan.Mirrored ? Transpose(t.G5, cells) : cells;
    for (const TStage& stage : t.Stages) stage.Follow(t.G5, plan.Cells, plan.Moves, 0);
    for (int r = 1; r < 5; ++r) {
      for (int c = 1; c < 5; ++c) {
        int v = plan.Cells[r * 5 + c];
        plan.Inner[(r - 1) * 4 + c - 1] =
            static_cast<int8_t>(v == 0 ? 0 : ((v - 1) / 5 - 1) * 4 + (v - 1) % 5);
      }
    }
    inner.Load(plan.Inner);
    plan.Estimate = static_cast<int>(plan.Moves.size()) + inner.Estimate();
  }
  TPlan& plan = *std::min_element(plans.begin(), plans.end(), [](const TPlan& a, const TPlan& b) {
    return a.Estimate < b.Estimate;
  });
  std::vector<TMove> rest;
  // The inner 4x4 is solved shortest within a budget of nodes (about a quarter of a second);
  // the rare board that needs more is solved with a weighted estimate instead, which is much
  // faster and at most half as long again.
  constexpr uint64_t kInnerBudget = 2'000'000;
  if (!inner.Run(plan.Inner, rest, result.Nodes, kInnerBudget)) {
    if (Cancelled(control)) {
      result.Cancelled = true;
      return result;
    }
    inner.Weight = 6;
    if (!inner.Run(plan.Inner, rest, result.Nodes)) {
      result.Cancelled = true;
      return result;
    }
  }
  plan.Moves.insert(plan.Moves.end(), rest.begin(), rest.end());
  if (plan.Mirrored) {
    for (TMove& m : plan.Moves) m = kTransposedMove[m];
  }
  result.Moves = std::move(plan.Moves);
  // Known to be shortest when it is no longer than the tiles' distances from home.
  int manhattan = 0;
  for (int c = 0; c < t.G5.Cells; ++c) {
    if (cells[c] == 0) continue;
    manhattan += std::abs(c / 5 - (cells[c] - 1) / 5) + std::abs(c % 5 - (cells[c] - 1) % 5);
  }
  result.Optimal = static_cast<int>(result.Moves.size()) == manhattan;
  return result;
}

int TSolver::LowerBound(const TPuzzle& puzzle, const TSolverControl& control) {
  if (!puzzle.IsSolvable()) return -1;
  if (!Tables) Tables = std::make_unique<TSolverTables>();
  const int16_t n = puzzle.Size();
  THeuristic& h = n == 3 ? Tables->Exact3 : n == 4 ? Tables->Pdb4 : Tables->Bound5;
  if (!h.Prepare(CacheDir, control)) return -1;
  auto estimate = [&](auto search) {
    search.Load(CellsOf(puzzle));
    return search.Estimate();
  };
  if (n == 3) return estimate(TSearch<8, 9>(h, Tables->G3, control));
  if (n == 4) return estimate(TSearch<5, 16>(h, Tables->G4, control));
  return estimate(TSearch<4, 25>(h, Tables->G5, control));
}

char MoveLetter(TMove move) {
  static constexpr char kLetters[4] = {'L', 'R', 'U', 'D'};
  return move >= mvLeft && move <= mvDown ? kLetters[move] : '?';
}

std::string MovesText(const std::vector<TMove>& moves) {
  if (moves.empty()) return "-";
  std::string text;
  for (TMove m : moves) text.push_back(MoveLetter(m));
  return text;
}

std::string pdb_cache::FileName(int16_t n, const std::vector<int>& tiles) {
  // Appended piece by piece: "literal" + std::string draws a false -Wrestrict at -O3 (GCC 12).
  std::string name = "pdb";
  name += std::to_string(n);
  name += 'x';
  name += std::to_string(n);
  for (int t : tiles) {
    name += '-';
    name += std::to_string(t);
  }
  name += ".bin";
  return name;
}

uint64_t pdb_cache::Checksum(const std::string& bytes, size_t count) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (size_t i = 0; i < count; ++i) {
    h ^= static_cast<uint8_t>(bytes[i]);
    h *= 1099511628211ull;
  }
  return h;
}
