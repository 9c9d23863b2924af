#include "solver/solver.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <type_traits>

#include "core/state_file.h"
#include "core/worker_thread.h"
#include "solver/beam_search.h"
#include "solver/path_shortener.h"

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

// RankCells with k known, so that it unrolls into branch-free code (the pragmas because -O2
// does not unroll loops on its own); for the cells as bytes or as ints.
template <int k, typename TCell>
inline uint32_t RankOf(const TCell* pos, int cells) {
  uint32_t index = 0;
#pragma GCC unroll 8
  for (int i = 0; i < k; ++i) {
    int digit = pos[i];
#pragma GCC unroll 8
    for (int j = 0; j < i; ++j) digit -= pos[j] < pos[i];
    index = index * static_cast<uint32_t>(cells - i) + static_cast<uint32_t>(digit);
  }
  return index;
}

// How many moves a tile at `cell` of an n x n board is from its home, counting only its own.
inline int HomeDistance(int n, int tile, int cell) {
  return std::abs(cell / n - (tile - 1) / n) + std::abs(cell % n - (tile - 1) % n);
}

constexpr uint64_t Permutations(int cells, int k) {
  uint64_t n = 1;
  for (int i = 0; i < k; ++i) n *= static_cast<uint64_t>(cells - i);
  return n;
}

// The processors this process may run on (fewer than the machine's when it is confined).
size_t UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

bool Cancelled(const TSolverControl& control) {
  return control.Cancel && control.Cancel->load(std::memory_order_relaxed);
}

void ReportProgress(const TSolverControl& control, int thousandths) {
  if (control.Progress) control.Progress->store(thousandths, std::memory_order_relaxed);
}

// word |= bits, giving the word before: atomically when other threads update the same words
// (`shared`), else by a plain load and store. A locked update is dearer, and it holds up the
// fetches under way.
template <typename T>
T OrInto(T& word, T bits, bool shared) {
  if (shared) return std::atomic_ref<T>(word).fetch_or(bits, std::memory_order_relaxed);
  const T before = word;
  word = static_cast<T>(before | bits);
  return before;
}

// Builds the additive pattern database of K tiles on a board of C cells (Korf & Felner 2002;
// Felner, Korf & Hanan 2004) by a breadth-first search backwards from the goal through the
// pattern's abstract state space.
//
// An abstract state keeps only the pattern's tiles and the hole: the other tiles cannot be
// told apart, and their moves cost nothing, so every cell the hole reaches without moving a
// pattern tile is one state with it, the state's blank region. A placement of the tiles is a
// row of the table (numbered by RankOf); each row keeps the cells of its regions reached so
// far. The cost counted is that of the pattern's own moves alone, which is what lets the
// values of disjoint patterns be added: a row's value is the least cost of its regions, the
// layer of the search that first reaches it.
//
// Every move of a pattern tile takes it a cell nearer its home or farther, so all regions of
// a row lie in layers of one parity: a layer's rows are never reached from that layer, and
// the regions a row first gets in the next layer are kept beside those it has, in one word.
// The layers themselves are two bits per row (this layer's and the next), so the build needs
// little more than that word per row: about 28 MB for six tiles on 4x4.
template <int K, int C>
class TPatternBuilder {
 public:
  TPatternBuilder(const std::vector<int>& tiles, int bits) : Bits(bits) {
    for (int i = 0; i < K; ++i) {
      Home[i] = static_cast<int8_t>(tiles[static_cast<size_t>(i)] - 1);
      for (int c = 0; c < C; ++c)
        Distance[i][c] = HomeDistance(N, tiles[static_cast<size_t>(i)], c);
    }
    TMask firstColumn = 0;
    for (int r = 0; r < N; ++r) firstColumn |= static_cast<TMask>(1u << (r * N));
    NotFirst = static_cast<TMask>(kAll & ~firstColumn);
    NotLast = static_cast<TMask>(kAll & ~(firstColumn << (N - 1)));
    for (int i = K - 1, w = 1; i >= 0; --i) {
      Weight[i] = w;
      w *= C - i;
    }
    for (int i = 0; i < K; ++i) {
      for (int c = 0; c < C; ++c) {
        for (int d = 0; d < 4; ++d) {
          const int into = c + kOffset[d];
          if (into < 0 || into >= C || (d < 2 && into / N != c / N) ||
              Distance[i][into] > Distance[i][c])
            continue;
          NearDirs[i][c] = static_cast<uint8_t>(NearDirs[i][c] | 1u << d);
          if (C <= 16) NearMoves[i][c] |= uint64_t{1} << (16 * d + c);
        }
      }
    }
  }

  // The table's values (Bits each, the excess over the tiles' distances from home, halved);
  // false when cancelled.
  bool Build(const TSolverControl& control, int progressFrom, int progressSpan,
             std::vector<uint8_t>& table) {
    Control = control;
    ProgressFrom = progressFrom;
    ProgressSpan = progressSpan;
    PerByte = 8 / static_cast<uint32_t>(Bits);
    Largest = (1u << Bits) - 1;
    LookUpRegions();
    State.assign(kRows, 0);
    Layer.assign(kWords, 0);
    NextLayer.assign(kWords, 0);
    // Placements that are never reached (only with one or two free cells, where the tiles'
    // order can have the wrong parity for every cell of the hole) keep the largest value.
    Values.assign((kRows + PerByte - 1) / PerByte, 0xFF);
    StartFromGoal();
    // Large layers are shared among the cores this process may use, eight at most.
    const size_t threads = std::clamp<size_t>(UsableCores(), 1, 8);
    for (int depth = 0;; ++depth) {
      uint64_t count = 0;
      for (uint64_t word : Layer) count += static_cast<uint64_t>(std::popcount(word));
      if (count == 0) break;
      // A large layer's rows cut into parts of about equal counts, at whole words.
      std::vector<size_t> cuts{0};
      if (count >= 4096) {
        const uint64_t part = (count + threads - 1) / threads;
        uint64_t seen = 0;
        for (size_t w = 0; w < kWords && cuts.size() < threads; ++w) {
          seen += static_cast<uint64_t>(std::popcount(Layer[w]));
          if (seen >= part * cuts.size()) cuts.push_back(w + 1);
        }
      }
      if (cuts.back() != kWords) cuts.push_back(kWords);
      std::vector<std::thread> helpers;
      for (size_t t = 1; t + 1 < cuts.size(); ++t) {
        helpers.push_back(StartWorkerThread(&TPatternBuilder::ExpandLayer, this, cuts[t],
                                            cuts[t + 1], depth, false, true));
      }
      ExpandLayer(cuts[0], cuts[1], depth, true, !helpers.empty());
      for (std::thread& helper : helpers) helper.join();
      if (Stop.load()) return false;
      Layer.swap(NextLayer);
      std::fill(NextLayer.begin(), NextLayer.end(), uint64_t{0});
    }
    // The unused bits past the last row are cleared, as they always were in the cache files.
    if (kRows % PerByte)
      Values.back() &= static_cast<uint8_t>((1u << (kRows % PerByte * Bits)) - 1);
    table = std::move(Values);
    return true;
  }

 private:
  static constexpr int N = C == 9 ? 3 : C == 16 ? 4 : 5;
  static constexpr uint32_t kRows = static_cast<uint32_t>(Permutations(C, K));
  static constexpr size_t kWords = (kRows + 63) / 64;
  // A set of cells, and a row's state: the cells of its regions reached so far (the low S
  // bits) and, above them, those first reached in the next layer.
  using TMask = std::conditional_t<C <= 16, uint16_t, uint32_t>;
  static constexpr int S = C <= 16 ? 16 : 32;
  using TState = std::conditional_t<S == 16, uint32_t, uint64_t>;
  static constexpr TState kHave = (TState{1} << S) - 1;
  static constexpr TMask kAll = static_cast<TMask>((uint64_t{1} << C) - 1);
  // A tile at `cell` moved in direction d goes to cell + kOffset[d].
  static constexpr int kOffset[4] = {1, -1, N, -N};

  // A move of tile Tile from cell From in direction Dir, to row Target; a row's moves, found
  // a few rows before they are taken.
  struct TTileMove {
    uint32_t Target;
    int8_t From, Dir, Tile;
  };
  struct TMoves {
    TMask Open;
    int Away;
    int Count;
    TTileMove Moves[4 * K];
  };

  // The blank region: the cells of `open` that a hole at `cell` reaches, grown a step in all
  // four directions at once.
  TMask Region(int cell, TMask open) const {
    TMask grown = static_cast<TMask>(1u << cell);
    for (TMask last = 0; grown != last;) {
      last = grown;
      grown = static_cast<TMask>(
          (grown | (grown & NotLast) << 1 | (grown & NotFirst) >> 1 | grown << N | grown >> N) &
          open);
    }
    return grown;
  }

  // On boards of up to 16 cells the region of each free cell is looked up, for every set of
  // C - K free cells (2 MiB on 4x4, of which a build touches an eighth).
  void LookUpRegions() {
    if constexpr (C <= 16) {
      Regions.assign(size_t{1} << (C + 4), 0);
      for (uint32_t open = 0; open < (1u << C); ++open) {
        if (std::popcount(open) != C - K) continue;
        for (TMask left = static_cast<TMask>(open); left;) {
          const TMask cells = Region(std::countr_zero(left), static_cast<TMask>(open));
          for (TMask m = cells; m; m &= static_cast<TMask>(m - 1))
            Regions[open << 4 | static_cast<uint32_t>(std::countr_zero(m))] = cells;
          left &= static_cast<TMask>(~cells);
        }
      }
    }
  }

  TMask RegionOf(int cell, TMask open) const {
    if constexpr (C <= 16) {
      return Regions[static_cast<uint32_t>(open) << 4 | static_cast<uint32_t>(cell)];
    } else {
      return Region(cell, open);
    }
  }

  // The cells of a row's tiles: digit i of the rank counts the cells below tile i's that the
  // tiles before it leave free. Rows come in rising order, so the tiles but the last are
  // found anew only when the digits above the last change.
  struct TUnranked {
    uint32_t High = ~0u;
    uint32_t FreeForLast = 0;
    int8_t Pos[K] = {};
  };
  static void Unrank(uint32_t row, TUnranked& u) {
    constexpr uint32_t kLastRadix = C - K + 1;
    uint32_t high = row / kLastRadix;
    if (high != u.High) {
      u.High = high;
      uint32_t digit[K];
#pragma GCC unroll 8
      for (int i = K - 2; i >= 0; --i) {
        digit[i] = high % static_cast<uint32_t>(C - i);
        high /= static_cast<uint32_t>(C - i);
      }
      uint32_t free = kAll;
#pragma GCC unroll 8
      for (int i = 0; i + 1 < K; ++i) {
        uint32_t m = free;
        for (uint32_t d = digit[i]; d; --d) m &= m - 1;
        u.Pos[i] = static_cast<int8_t>(std::countr_zero(m));
        free &= ~(1u << u.Pos[i]);
      }
      u.FreeForLast = free;
    }
    uint32_t m = u.FreeForLast;
    for (uint32_t d = row % kLastRadix; d; --d) m &= m - 1;
    u.Pos[K - 1] = static_cast<int8_t>(std::countr_zero(m));
  }

  // The goal: every tile home and the hole in the region of its own home, the last cell.
  void StartFromGoal() {
    TMask homeCells = 0;
    for (int i = 0; i < K; ++i) homeCells |= static_cast<TMask>(1u << Home[i]);
    const uint32_t start = RankOf<K>(Home, C);
    const TMask free = static_cast<TMask>(kAll & ~homeCells);
    const TMask startCells = Region(C - 1, free);
    State[start] = startCells | static_cast<TState>(startCells) << S;
    Layer[start / 64] |= uint64_t{1} << (start % 64);
    WriteValue(start, 0, false);
  }

  // The additive cost: `cost` moves of the pattern's tiles reach row `r` first, which is
  // `excess` more than its tiles' distances from home; half of that is kept, at most the
  // largest value (which only weakens the bound). Each row is written once, but other rows of
  // its byte may be written at the same time by other threads (`shared`).
  void WriteValue(uint32_t r, int excess, bool shared) {
    const int shift = static_cast<int>(r % PerByte) * Bits;
    const uint8_t keep = static_cast<uint8_t>(
        ~(Largest << shift) | std::min<uint32_t>(static_cast<uint32_t>(excess) / 2, Largest)
                                  << shift);
    if (shared) {
      std::atomic_ref<uint8_t>(Values[r / PerByte]).fetch_and(keep, std::memory_order_relaxed);
    } else {
      Values[r / PerByte] &= keep;
    }
  }

  // How a move changes the rank. Sideways only a tile's own digit changes, by one. Up or down,
  // its digit also counts the tiles before it on the cells passed over, and each tile after it
  // there has its digit changed by one.
  int32_t RankChange(int d, int i, int cell, const int8_t* tileAt) const {
    if (d < 2) return d == 0 ? Weight[i] : -Weight[i];
    const int low = d == 2 ? cell : cell - N;
    int32_t change = N * Weight[i];
#pragma GCC unroll 4
    for (int c = low + 1; c < low + N; ++c) {
      const int j = tileAt[c];
      change += j > i ? Weight[j] : j >= 0 ? -Weight[i] : 0;
    }
    return d == 2 ? change : -change;
  }

  // Finds a layer's moves from one row: in the abstract state of the row and each of its
  // regions new in this layer, every pattern tile next to the region can move into it (the
  // hole taking its cell), which costs one. Their target rows' words are fetched meanwhile.
  void FindMoves(uint32_t row, int depth, int8_t* tileAt, TUnranked& unranked, TMoves& m) {
    Unrank(row, unranked);
    const int8_t* pos = unranked.Pos;
    uint32_t occupied = 0;
    int away = 0;
    uint64_t near = 0;
#pragma GCC unroll 8
    for (int i = 0; i < K; ++i) {
      occupied |= 1u << pos[i];
      tileAt[pos[i]] = static_cast<int8_t>(i);
      away += Distance[i][pos[i]];
      if constexpr (4 * C <= 64) near |= NearMoves[i][pos[i]];
    }
    // A move keeps a row's excess (its cost less its tiles' distances from home) when its tile
    // goes away from home and raises it by two when it comes nearer, so the excess never falls
    // along a path. A row within two of the largest value's therefore skips the moves nearer
    // home: what they lead to can only have the largest value, which every row has until
    // reached.
    const bool capped = depth - away + 2 >= 2 * static_cast<int>(Largest);
    m.Open = static_cast<TMask>(kAll & ~occupied);
    m.Away = away;
    // No other thread touches this row in this layer: a plain load and store, atomic only
    // because other words of the table are updated atomically meanwhile.
    std::atomic_ref<TState> own(State[row]);
    const TState mine = own.load(std::memory_order_relaxed);
    own.store(mine & kHave, std::memory_order_relaxed);
    const TMask reached = static_cast<TMask>(mine >> S);
    int count = 0;
    const auto look = [&](int d, int cell) {
      const int i = tileAt[cell];
      const uint32_t target = row + static_cast<uint32_t>(RankChange(d, i, cell, tileAt));
      __builtin_prefetch(&State[target], 1);
      m.Moves[count++] = {target, static_cast<int8_t>(cell), static_cast<int8_t>(d),
                          static_cast<int8_t>(i)};
    };
    // The tiles that move into the new regions, by direction.
    const TMask movers[4] = {
        static_cast<TMask>((reached & NotFirst) >> 1 & occupied),
        static_cast<TMask>((reached & NotLast) << 1 & occupied),
        static_cast<TMask>(reached >> N & occupied),
        static_cast<TMask>(reached << N & occupied),
    };
    if constexpr (4 * C <= 64) {
      // All in one word, so that one loop (and one branch at its end) takes them all.
      uint64_t all4 = 0;
      for (int d = 0; d < 4; ++d) all4 |= static_cast<uint64_t>(movers[d]) << (16 * d);
      all4 &= capped ? ~near : ~uint64_t{0};
      for (; all4; all4 &= all4 - 1) {
        const int bit = std::countr_zero(all4);
        look(bit >> 4, bit & 15);
      }
    } else {
      for (int d = 0; d < 4; ++d) {
        for (TMask left = movers[d]; left; left &= static_cast<TMask>(left - 1)) {
          const int cell = std::countr_zero(left);
          if (!capped || !(NearDirs[tileAt[cell]][cell] >> d & 1)) look(d, cell);
        }
      }
    }
#pragma GCC unroll 8
    for (int i = 0; i < K; ++i) tileAt[pos[i]] = -1;
    m.Count = count;
  }

  // Takes the moves: the target row gets the blank region the hole reaches from the tile's old
  // cell. A row's first region gives its value; its first region new in the next layer puts it
  // in that layer. Several threads may take moves to one row at once (`shared`): a region is
  // taken by the one whose atomic update of the row's cells first adds it.
  void TakeMoves(const TMoves& m, int depth, bool shared) {
    for (int j = 0; j < m.Count; ++j) {
      const TTileMove move = m.Moves[j];
      const int from = move.From, into = from + kOffset[move.Dir];
      const TMask fromBit = static_cast<TMask>(1u << from);
      std::atomic_ref<TState> known(State[move.Target]);
      if (known.load(std::memory_order_relaxed) & fromBit) continue;
      const TMask targetOpen = static_cast<TMask>((m.Open | fromBit) & ~(1u << into));
      const TMask cells = RegionOf(from, targetOpen);
      const TState before =
          OrInto(State[move.Target], cells | static_cast<TState>(cells) << S, shared);
      if (before & fromBit) continue;
      const TMask had = static_cast<TMask>(before & kHave);
      // Only one update sees no region before it.
      if (had == 0)
        WriteValue(move.Target,
                   depth + 1 - m.Away + Distance[move.Tile][from] - Distance[move.Tile][into],
                   shared);
      if ((before >> S) == 0)
        OrInto(NextLayer[move.Target / 64], uint64_t{1} << (move.Target % 64), shared);
    }
  }

  // Expands the layer's rows in the words [begin, end) of its bits. A row's moves are found
  // kAhead rows before they are taken, so that the target rows, which lie all over the table,
  // have come into the cache by then.
  void ExpandLayer(size_t begin, size_t end, int depth, bool reports, bool shared) {
    constexpr size_t kAhead = 4;
    int8_t tileAt[C];
    std::fill(tileAt, tileAt + C, int8_t{-1});
    TMoves ring[kAhead];
    TUnranked unranked;
    size_t at = 0, sinceCheck = 0;
    for (size_t w = begin; w < end; ++w) {
      for (uint64_t bits = Layer[w]; bits; bits &= bits - 1) {
        const uint32_t row =
            static_cast<uint32_t>(w * 64 + static_cast<size_t>(std::countr_zero(bits)));
        if (at >= kAhead) TakeMoves(ring[at % kAhead], depth, shared);
        FindMoves(row, depth, tileAt, unranked, ring[at % kAhead]);
        ++at;
        if (++sinceCheck == 0x4000 && !Checkpoint(sinceCheck, reports)) return;
      }
    }
    for (size_t last = at > kAhead ? at - kAhead : 0; last < at; ++last)
      TakeMoves(ring[last % kAhead], depth, shared);
  }

  // Counts rows done, tells the progress and sees whether the build was cancelled.
  bool Checkpoint(size_t& sinceCheck, bool reports) {
    const uint64_t total = Done.fetch_add(sinceCheck, std::memory_order_relaxed) + sinceCheck;
    sinceCheck = 0;
    if (Cancelled(Control)) Stop.store(true, std::memory_order_relaxed);
    if (Stop.load(std::memory_order_relaxed)) return false;
    // Over all layers, about five rows are taken for every four of the table.
    if (reports)
      ReportProgress(Control,
                     ProgressFrom + static_cast<int>(std::min<uint64_t>(
                                        4 * ProgressSpan * total / 5 / kRows, ProgressSpan - 1)));
    return true;
  }

  const int Bits;
  uint32_t PerByte = 4, Largest = 3;
  TSolverControl Control;
  int ProgressFrom = 0, ProgressSpan = 0;
  int8_t Home[K] = {};
  int Distance[K][C] = {};
  // A tile's weight in the rank: the placements of the tiles after it.
  int32_t Weight[K] = {};
  TMask NotFirst = 0, NotLast = 0;
  // The directions in which a move takes tile i at cell c nearer its home: bit d of
  // NearDirs[i][c]; on boards of up to 16 cells also as bit 16 d + c of NearMoves[i][c], as
  // the moves are found.
  uint8_t NearDirs[K][C] = {};
  uint64_t NearMoves[K][C] = {};
  std::vector<TMask> Regions;
  std::vector<TState> State;
  // One bit for each row in this layer, and in the next.
  std::vector<uint64_t> Layer, NextLayer;
  std::vector<uint8_t> Values;
  std::atomic<uint64_t> Done{0};
  std::atomic<bool> Stop{false};
};

// An additive pattern database: for the positions of the pattern's tiles, the fewest moves of
// these tiles that bring them home, wherever the other tiles are. Built backwards from the
// ordered board by a breadth-first search over the pattern's tiles and the hole, in which a
// move of the hole through a cell of another tile costs nothing; then the hole is folded away
// by taking the least value over its positions.
//
// The table keeps, for each placement, how far the value lies above the tiles' distances from
// home, which is always even (each move takes a tile a cell nearer or farther): half of that,
// in Bits bits, a larger one kept as the largest (which only weakens the bound). Two bits hold
// all but a quarter of a percent of the values of six tiles and make that table small enough
// for the processor's caches.
struct TPatternDb {
  int N = 0;
  std::vector<int> Tiles;
  int Bits = 2;
  std::vector<uint8_t> Table;
  // The earlier pattern whose table this one reads through the board's left-right mirror
  // image (-1 for a table of its own).
  int Source = -1;
  // The same values by the tiles' cells as the digits of a number, the first tile's the highest
  // (cell of tile i times cells^(k-1-i)), when asked for: larger, but a search can keep that number
  // up to date by one addition a move instead of ranking the cells again.
  bool WantSpread = false;
  std::vector<uint8_t> Spread;

  // Spreads the copy for the search: the table's values again, placed by the tiles' cells as
  // the digits of a number in base N * N instead of by their rank, so that the search keeps
  // each pattern's place in it by one addition a move.
  void SpreadOut() {
    const uint32_t cells = static_cast<uint32_t>(N * N), k = static_cast<uint32_t>(Tiles.size());
    uint64_t entries = 1;
    for (uint32_t i = 0; i < k; ++i) entries *= cells;
    Spread.assign((entries + PerByte() - 1) / PerByte(), 0);
    // The last tile's values, shifted to a byte, must fit one 64-bit word.
    if (cells * static_cast<uint32_t>(Bits) > 56) std::abort();
    uint64_t rank = 0;
    SpreadFrom(0, 0, 0, entries / cells, rank);
  }

 private:
  uint32_t PerByte() const { return 8 / static_cast<uint32_t>(Bits); }

  // The placements of tiles `tile` on, the cells in `occupied` taken by those before, in the
  // order of their rank (each tile's cell rising among the cells the tiles before it leave
  // free): their spread places `at` + cell * `weight` rise too, so both are run through in
  // order. `rank` is that of the next placement.
  void SpreadFrom(uint32_t tile, uint32_t occupied, uint64_t at, uint64_t weight, uint64_t& rank) {
    const uint32_t cells = static_cast<uint32_t>(N * N), k = static_cast<uint32_t>(Tiles.size());
    if (tile + 1 < k) {
      for (uint32_t c = 0; c < cells; ++c) {
        if (!(occupied & (1u << c)))
          SpreadFrom(tile + 1, occupied | 1u << c, at + c * weight, weight / cells, rank);
      }
      return;
    }
    // The last tile's cells (most of the work) are gathered in one word, written at once.
    uint64_t word = 0;
    for (uint32_t c = 0; c < cells; ++c) {
      if (occupied & (1u << c)) continue;
      const uint64_t value =
          Table[rank / PerByte()] >> (rank % PerByte() * static_cast<uint64_t>(Bits)) &
          ((1u << Bits) - 1);
      word |= value << (c * static_cast<uint32_t>(Bits));
      ++rank;
    }
    const uint64_t bit = at * static_cast<uint64_t>(Bits);
    for (uint64_t b = bit / 8, v = word << bit % 8; v; ++b, v >>= 8)
      Spread[b] |= static_cast<uint8_t>(v);
  }

 public:
  // Builds the table; false when cancelled.
  bool Build(const TGeometry& g, const TSolverControl& control, int progressFrom,
             int progressSpan) {
    const auto build = [&](auto builder) {
      return builder.Build(control, progressFrom, progressSpan, Table);
    };
    switch (g.Cells * 10 + static_cast<int>(Tiles.size())) {
      case 97:
        return build(TPatternBuilder<7, 9>(Tiles, Bits));
      case 98:
        return build(TPatternBuilder<8, 9>(Tiles, Bits));
      case 163:
        return build(TPatternBuilder<3, 16>(Tiles, Bits));
      case 165:
        return build(TPatternBuilder<5, 16>(Tiles, Bits));
      case 166:
        return build(TPatternBuilder<6, 16>(Tiles, Bits));
      case 167:
        return build(TPatternBuilder<7, 16>(Tiles, Bits));
      case 168:
        return build(TPatternBuilder<8, 16>(Tiles, Bits));
      case 254:
        return build(TPatternBuilder<4, 25>(Tiles, Bits));
      default:
        std::abort();  // a pattern no board uses
    }
  }
};

constexpr char kMagic[8] = {'G', 'T', 'R', 'D', 'P', 'D', 'B', '\n'};

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

size_t PackedSize(const TPatternDb& db) {
  const size_t perByte = 8 / static_cast<size_t>(db.Bits);
  return (Permutations(db.N * db.N, static_cast<int>(db.Tiles.size())) + perByte - 1) / perByte;
}

// Magic, version, size, tile count, tiles, bits per value, table length, table, checksum of
// all before it.
std::string Header(const TPatternDb& db) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, pdb_cache::kVersion);
  PutU32(out, static_cast<uint32_t>(db.N));
  PutU32(out, static_cast<uint32_t>(db.Tiles.size()));
  for (int t : db.Tiles) out.push_back(static_cast<char>(t));
  PutU32(out, static_cast<uint32_t>(db.Bits));
  PutU32(out, static_cast<uint32_t>(PackedSize(db)));
  return out;
}

// Reads up to `count` bytes into `to`; the bytes read, or -1 on an error.
ssize_t ReadFully(int fd, char* to, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = read(fd, to + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

uint64_t Fnv1a(uint64_t h, const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    h ^= static_cast<uint8_t>(bytes[i]);
    h *= 1099511628211ull;
  }
  return h;
}

constexpr uint64_t kFnvStart = 1469598103934665603ull;

// The table from the file at `path` when it is whole and of this format and pattern, read
// straight into the table (no copy of the file is held beside it). A file that is there but
// cannot be read at all (or is far too large to be one) is moved aside, so that the rebuilt
// table never replaces it; one that reads but is wrong is simply replaced.
bool LoadCached(const std::string& path, TPatternDb& db) {
  const std::string header = Header(db);
  const size_t tableSize = PackedSize(db), total = header.size() + tableSize + 8;
  std::string error;
  // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) KeepAside(path, &error);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > total + 1) {
    close(fd);
    KeepAside(path, &error);
    return false;
  }
  std::string head(header.size(), '\0');
  char sum[9] = {};
  bool good = ReadFully(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
              head == header;
  if (good) {
    db.Table.resize(tableSize);
    // The checksum's 8 bytes, and one more that must not be there.
    good = ReadFully(fd, reinterpret_cast<char*>(db.Table.data()), tableSize) ==
               static_cast<ssize_t>(tableSize) &&
           ReadFully(fd, sum, sizeof sum) == 8;
  }
  close(fd);
  if (good) {
    uint64_t stored = 0;
    for (int i = 0; i < 8; ++i)
      stored |= static_cast<uint64_t>(static_cast<uint8_t>(sum[i])) << (8 * i);
    const uint64_t h = Fnv1a(Fnv1a(kFnvStart, header.data(), header.size()),
                             reinterpret_cast<const char*>(db.Table.data()), tableSize);
    good = h == stored;
  }
  if (!good) db.Table = {};
  return good;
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

// Gives the memory a table build freed back to the system. The allocator keeps it otherwise
// (its threshold for mapping blocks of their own rises with the large blocks freed), and the
// next build's blocks then take fresh pages beside it: measured, the game's peak after a 5x5
// Tip was 46.0 MiB so, 36.3 MiB with this.
void ReleaseFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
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

  void Init(int n, std::vector<std::vector<int>> patterns, int bits, bool spread = false) {
    PatternOf.fill(-1);
    Slot.fill(-1);
    TGeometry g(n);
    for (int t = 1; t < n * n; ++t) Mirror[t] = static_cast<int8_t>(g.Transposed[t - 1] + 1);
    UseMirror = patterns.size() > 1;
    for (size_t p = 0; p < patterns.size(); ++p) {
      TPatternDb db;
      db.N = n;
      db.Tiles = patterns[p];
      db.Bits = bits;
      db.WantSpread = spread;
      for (size_t i = 0; i < db.Tiles.size(); ++i) {
        PatternOf[db.Tiles[i]] = static_cast<int8_t>(p);
        Slot[db.Tiles[i]] = static_cast<int8_t>(i);
      }
      // A pattern that may read an earlier one's table through the mirror image shares it.
      for (size_t q = 0; q < p && db.Source < 0; ++q) {
        if (pattern_db::MayShareMirrored(static_cast<int16_t>(n), patterns[q], db.Tiles))
          db.Source = static_cast<int>(q);
      }
      Patterns.push_back(std::move(db));
    }
  }

  bool Ready() const { return !Patterns.empty() && !Patterns.front().Table.empty(); }

  // The table that pattern p reads.
  const std::vector<uint8_t>& TableOf(size_t p) const {
    return Patterns[p].Source < 0 ? Patterns[p].Table : Patterns[Patterns[p].Source].Table;
  }
  const std::vector<uint8_t>& SpreadOf(size_t p) const {
    return Patterns[p].Source < 0 ? Patterns[p].Spread : Patterns[Patterns[p].Source].Spread;
  }

  // Builds (or loads) what is missing, telling progress from `from` to `from + span`.
  bool Prepare(const std::string& cacheDir, const TSolverControl& control, int from = 0,
               int span = 1000) {
    if (Ready()) return true;
    TGeometry g(Patterns.front().N);
    const int count = static_cast<int>(Patterns.size());
    int p = -1;
    for (TPatternDb& db : Patterns) {
      ++p;
      if (!db.Table.empty() || db.Source >= 0) continue;
      std::string path =
          cacheDir.empty() ? "" : cacheDir + "/" + pdb_cache::FileName(db.N, db.Tiles);
      if (path.empty() || !LoadCached(path, db)) {
        ReportProgress(control, from + span * p / count);
        const bool built = db.Build(g, control, from + span * p / count, span / count);
        ReleaseFreedMemory();
        if (!built) {
          for (TPatternDb& other : Patterns) other.Table.clear();
          return false;
        }
        if (!path.empty()) StoreCached(cacheDir, path, db);
      }
    }
    // Spread once all are built, so that no spread copy is held while another table is built.
    for (TPatternDb& db : Patterns) {
      if (db.WantSpread && db.Source < 0) db.SpreadOut();
    }
    return true;
  }

  size_t Bytes() const {
    size_t n = 0;
    for (const TPatternDb& db : Patterns) n += db.Table.size() + db.Spread.size();
    return n;
  }
};

// IDA* over the whole board with a pattern heuristic, kept up to date move by move: a move
// changes one tile's cell, so only its pattern and its mirror's pattern are looked up again.
// K is the number of tiles in each pattern but the last, KLast in the last, C the number of
// cells and Bits those of each value in the tables, fixed so that the lookups compile to
// straight code. The search state is kept in int arrays, not int8_t ones:
// a store through a char type may alias anything and would make the compiler reload every
// table pointer after each move.
template <int K, int C, int KLast, int Bits, bool Spread = false>
class TSearch {
 public:
  TSearch(const THeuristic& h, const TGeometry& g, const TSolverControl& control)
      : UseMirror(h.UseMirror),
        Control(control),
        Count(static_cast<int>(h.Patterns.size())),
        Last(Count - 1) {
    for (int p = 0; p < Count; ++p) {
      const TPatternDb& db = h.Patterns[p];
      Tables[p] = Spread ? h.SpreadOf(p).data() : h.TableOf(p).data();
      Size[p] = static_cast<int>(db.Tiles.size());
      for (size_t i = 0; i < db.Tiles.size(); ++i) {
        Tiles[p][i] = db.Tiles[i];
        MirrorTiles[p][i] = h.Mirror[db.Tiles[i]];
      }
      for (int c = 0; c < C; ++c) {
        const int col = c % g.N, onTable = db.Source < 0 ? c : c - col + g.N - 1 - col;
        CellMap[p][c] = onTable;
        MirrorCellMap[p][g.Transposed[c]] = onTable;
      }
      int weight = 1;
      for (size_t i = 1; i < db.Tiles.size(); ++i) weight *= C;
      for (size_t i = 0; i < db.Tiles.size(); ++i, weight /= C) {
        for (int c = 0; c < C; ++c) {
          Step[db.Tiles[i]][c] = CellMap[p][c] * weight;
          MirrorStep[h.Mirror[db.Tiles[i]]][c] = MirrorCellMap[p][c] * weight;
        }
      }
    }
    for (int c = 0; c < C; ++c) {
      PatternOf[c] = h.PatternOf[c];
      MirrorPatternOf[c] = c > 0 && h.UseMirror ? h.PatternOf[h.Mirror[c]] : -1;
      for (int d = 0; d < 4; ++d) Source[c][d] = g.Source[c][d];
      for (int t = 1; t < C; ++t) {
        Distance[t][c] = HomeDistance(g.N, t, c);
      }
    }
  }

  // False when cancelled, or when more than `budget` nodes would be needed.
  bool Run(const std::array<int8_t, kMaxCells>& cells, std::vector<TMove>& moves, uint64_t& nodes,
           uint64_t budget = std::numeric_limits<uint64_t>::max(), uint64_t* generated = nullptr) {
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
      if (generated) *generated += Generated;
      Generated = 0;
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
      Home[p] = MirrorHome[p] = Index[p] = MirrorIndex[p] = 0;
      for (int i = 0; i < Size[p]; ++i) {
        Home[p] += Distance[Tiles[p][i]][Pos[Tiles[p][i]]];
        MirrorHome[p] += Distance[MirrorTiles[p][i]][Pos[MirrorTiles[p][i]]];
        Index[p] += Step[Tiles[p][i]][Pos[Tiles[p][i]]];
        MirrorIndex[p] += MirrorStep[MirrorTiles[p][i]][Pos[MirrorTiles[p][i]]];
      }
      Value[p] = Home[p] + Excess<false>(p);
      MirrorValue[p] = UseMirror ? MirrorHome[p] + Excess<true>(p) : 0;
      Sum += Value[p];
      MirrorSum += MirrorValue[p];
    }
  }

 private:
  // The place in its table of pattern p of S tiles, for the board or (M) for its mirror image.
  template <int S, bool M>
  uint32_t PlaceSized(int p) const {
    int pos[S];
#pragma GCC unroll 8
    for (int i = 0; i < S; ++i)
      pos[i] = M ? MirrorCellMap[p][Pos[MirrorTiles[p][i]]] : CellMap[p][Pos[Tiles[p][i]]];
    return RankOf<S>(pos, C);
  }
  template <bool M>
  uint32_t Place(int p) const {
    return p == Last ? PlaceSized<KLast, M>(p) : PlaceSized<K, M>(p);
  }
  static constexpr uint32_t kPerByte = 8 / Bits;
  template <bool M>
  int Excess(int p) const {
    const uint32_t place =
        Spread ? static_cast<uint32_t>(M ? MirrorIndex[p] : Index[p]) : Place<M>(p);
    return 2 * (Tables[p][place / kPerByte] >> (place % kPerByte * Bits) & ((1 << Bits) - 1));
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
      ++Generated;
      const int tile = Cells[from];
      const int p = PatternOf[tile], m = MirrorPatternOf[tile];
      const int oldValue = p >= 0 ? Value[p] : 0, oldMirror = m >= 0 ? MirrorValue[m] : 0;
      const int closer = Distance[tile][hole] - Distance[tile][from];
      Cells[hole] = tile;
      Cells[from] = 0;
      Pos[tile] = hole;
      Pos[0] = from;
      const int step = Step[tile][hole] - Step[tile][from];
      if (p >= 0) {
        Home[p] += closer;
        Index[p] += step;
        Value[p] = Home[p] + Excess<false>(p);
        Sum += Value[p] - oldValue;
      }
      // A child that the plain sum prunes already needs no mirrored lookup.
      const bool pruned = g + 1 + weighted(Sum) > bound;
      if (pruned) {
        NextBound = std::min(NextBound, g + 1 + weighted(Sum));
      } else {
        const int mirrorStep = MirrorStep[tile][hole] - MirrorStep[tile][from];
        if (m >= 0) {
          MirrorHome[m] += closer;
          MirrorIndex[m] += mirrorStep;
          MirrorValue[m] = MirrorHome[m] + Excess<true>(m);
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
          MirrorHome[m] -= closer;
          MirrorIndex[m] -= mirrorStep;
          MirrorSum += oldMirror - MirrorValue[m];
          MirrorValue[m] = oldMirror;
        }
      }
      Cells[from] = tile;
      Cells[hole] = 0;
      Pos[tile] = from;
      Pos[0] = hole;
      if (p >= 0) {
        Home[p] -= closer;
        Index[p] -= step;
        Sum += oldValue - Value[p];
        Value[p] = oldValue;
      }
    }
    return 0;
  }

  const bool UseMirror;
  const TSolverControl& Control;
  const int Count;
  const int Last;
  std::array<const uint8_t*, 8> Tables{};
  int Tiles[8][K] = {};
  int MirrorTiles[8][K] = {};
  // For each tile: its pattern, and the pattern of its mirror tile (-1 for none).
  int PatternOf[C] = {};
  int MirrorPatternOf[C] = {};
  // For each pattern, the cell on its table of a cell of the board, or of the mirrored board.
  int CellMap[8][C] = {};
  int MirrorCellMap[8][C] = {};
  int Source[C][4] = {};
  int Cells[C] = {};
  int Pos[C] = {};
  int Value[8] = {};
  int MirrorValue[8] = {};
  // Each pattern's tiles' distances from home, on the board and on its mirror image (where a
  // tile's distance is that of its mirror tile on the board), and a tile's distance from home
  // at each cell.
  int Home[8] = {};
  int MirrorHome[8] = {};
  // With spread tables: each pattern's place in its table on the board and on its mirror
  // image, and what a tile at a cell adds to the place of its pattern and of its mirror
  // pattern.
  int Index[8] = {};
  int MirrorIndex[8] = {};
  int Step[C][C] = {};
  int MirrorStep[C][C] = {};
  int Distance[C][C] = {};
  int Size[8] = {};
  std::vector<TMove> Solution;
  int Sum = 0;
  int MirrorSum = 0;
  int NextBound = 0;
  uint64_t Nodes = 0;
  uint64_t Generated = 0;
  uint64_t Spent = 0;
  uint64_t Budget = 0;
};

// The 4x4 searches, by the sizes of the partition's patterns.
using TSearch663 = TSearch<6, 16, 3, 2, true>;
using TSearch555 = TSearch<5, 16, 5, 2, true>;

// Calls `f` with a 4x4 search on the tables of `h`.
template <typename F>
auto WithSearch4(const THeuristic& h, const TGeometry& g, const TSolverControl& control, F&& f) {
  if (h.Patterns.front().Tiles.size() == 5) {
    TSearch555 search(h, g, control);
    return f(search);
  }
  TSearch663 search(h, g, control);
  return f(search);
}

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
    queue.reserve(Dist.size());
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

// The 5x5 bound: six blocks of four tiles.
const std::vector<std::vector<int>> kPatterns5 = {{1, 2, 6, 7},     {3, 4, 8, 9},
                                                  {5, 10, 15, 20},  {11, 12, 16, 17},
                                                  {13, 14, 18, 19}, {21, 22, 23, 24}};
// A second partition into blocks of four that cuts across the first; the beam search values a
// 5x5 board by both.
const std::vector<std::vector<int>> kCrossPatterns5 = {{1, 6, 11, 16},   {2, 3, 7, 8},
                                                       {4, 5, 9, 10},    {12, 13, 17, 18},
                                                       {14, 15, 19, 20}, {21, 22, 23, 24}};

}  // namespace

class TSolverTables {
 public:
  explicit TSolverTables(const TPartition& partition4) : G3(3), G4(4), G5(5) {
    // Four bits keep the 3x3 table exact.
    Exact3.Init(3, {{1, 2, 3, 4, 5, 6, 7, 8}}, 4);
    Pdb4.Init(4, partition4, 2, true);
    Bound5.Init(5, kPatterns5, 2);
    Cross5.Init(5, kCrossPatterns5, 2);
    // Top row: three tiles, then the last two together (one alone cannot get in); then the
    // left column's four below it.
    const uint32_t row3 = 0b111, row5 = 0b11111;
    Stages[0].Init(G5, {1, 2, 3}, 0);
    Stages[1].Init(G5, {4, 5}, row3);
    Stages[2].Init(G5, {6, 11, 16, 21}, row5);
  }

  const TGeometry G3, G4, G5;
  THeuristic Exact3, Pdb4, Bound5, Cross5;
  std::array<TStage, 3> Stages;
  bool StagesBuilt = false;
};

// Two patterns of six tiles (the top row with the two cells below its middle, and the left
// half of the bottom three rows with 11) and three (8, 12, 15 along the right edge). Chosen
// by measurement (bench/README.md): on the bench's random boards the search generates 489,142
// nodes per board, against 921,125 with the left and right halves of the top three rows and
// the bottom row's three.
const TPartition kPartition4 = {{1, 2, 3, 4, 6, 7}, {5, 9, 10, 11, 13, 14}, {8, 12, 15}};

TSolver::TSolver(std::string cacheDir) : TSolver(std::move(cacheDir), kPartition4) {}

TSolver::TSolver(std::string cacheDir, TPartition partition4)
    : CacheDir(std::move(cacheDir)), Partition4(std::move(partition4)) {
  if (!Partition4Error(Partition4).empty()) std::abort();
}

TSolver::~TSolver() = default;

std::string TSolver::Partition4Error(const TPartition& partition) {
  std::vector<size_t> sizes;
  std::array<int, 16> seen{};
  for (const std::vector<int>& pattern : partition) {
    sizes.push_back(pattern.size());
    for (int tile : pattern) {
      if (tile < 1 || tile > 15) return "a tile outside 1 to 15";
      if (seen[tile]++) return "a tile in two patterns";
    }
  }
  // Fifteen tiles of 1 to 15, none twice: every tile is in a pattern.
  if (sizes != std::vector<size_t>{6, 6, 3} && sizes != std::vector<size_t>{5, 5, 5})
    return "patterns of other sizes than 6-6-3 or 5-5-5";
  return {};
}

bool TSolver::Prepare(int16_t n, const TSolverControl& control) {
  if (!Tables) Tables = std::make_unique<TSolverTables>(Partition4);
  switch (n) {
    case 3:
      return Tables->Exact3.Prepare(CacheDir, control);
    case 4:
      return Tables->Pdb4.Prepare(CacheDir, control);
    case 5:
      // One rising progress over the three sets, the 4x4 one taking most of the time.
      if (!Tables->Pdb4.Prepare(CacheDir, control, 0, 600) ||
          !Tables->Bound5.Prepare(CacheDir, control, 600, 200) ||
          !Tables->Cross5.Prepare(CacheDir, control, 800, 200))
        return false;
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
      return Tables->Pdb4.Ready() && Tables->Bound5.Ready() && Tables->Cross5.Ready() &&
             Tables->StagesBuilt;
    default:
      return false;
  }
}

size_t TSolver::TableBytes() const {
  if (!Tables) return 0;
  size_t n = Tables->Exact3.Bytes() + Tables->Pdb4.Bytes() + Tables->Bound5.Bytes() +
             Tables->Cross5.Bytes();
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

using TSearch5 = TSearch<4, 25, 4, 2>;

// The parts of a 5x5 bound of four-tile patterns for the beam search, looked up as the search
// itself does: each pattern's value, and its value on the mirror image; the bound is the
// larger of the two sums. A move changes only the parts of the moved tile.
class TBoundParts {
 public:
  explicit TBoundParts(const THeuristic& h) : H(h), Count(static_cast<int>(h.Patterns.size())) {
    const TGeometry g(5);
    for (int p = 0; p < Count; ++p) {
      const TPatternDb& db = h.Patterns[p];
      for (int c = 0; c < 25; ++c) {
        const int col = c % 5, onTable = db.Source < 0 ? c : c - col + 4 - col;
        CellMap[p][c] = static_cast<int8_t>(onTable);
        MirrorCellMap[p][g.Transposed[c]] = static_cast<int8_t>(onTable);
      }
    }
  }

  // The parts it keeps.
  int Size() const { return 2 * Count; }
  void All(const int8_t* pos, uint8_t* v) const {
    for (int p = 0; p < Count; ++p) {
      v[p] = Look<false>(pos, p);
      v[Count + p] = H.UseMirror ? Look<true>(pos, p) : 0;
    }
  }
  void Moved(const int8_t* pos, int tile, uint8_t* v) const {
    if (const int p = H.PatternOf[tile]; p >= 0) v[p] = Look<false>(pos, p);
    if (!H.UseMirror) return;
    if (const int m = H.PatternOf[H.Mirror[tile]]; m >= 0) v[Count + m] = Look<true>(pos, m);
  }
  int Value(const uint8_t* v) const {
    int direct = 0, mirrored = 0;
    for (int p = 0; p < Count; ++p) {
      direct += v[p];
      mirrored += v[Count + p];
    }
    return std::max(direct, mirrored);
  }

 private:
  // The tiles' distances from home plus the table's excess, on the board or (M) its mirror.
  template <bool M>
  uint8_t Look(const int8_t* pos, int p) const {
    const TPatternDb& db = H.Patterns[p];
    int8_t at[4];
    int home = 0;
    for (int i = 0; i < 4; ++i) {
      const int tile = M ? H.Mirror[db.Tiles[i]] : db.Tiles[i], cell = pos[tile];
      home += HomeDistance(5, tile, cell);
      at[i] = M ? MirrorCellMap[p][cell] : CellMap[p][cell];
    }
    const uint32_t place = RankOf<4>(at, 25), perByte = 8 / static_cast<uint32_t>(db.Bits);
    const int excess = H.TableOf(static_cast<size_t>(p))[place / perByte] >>
                           (place % perByte * static_cast<uint32_t>(db.Bits)) &
                       ((1 << db.Bits) - 1);
    return static_cast<uint8_t>(home + 2 * excess);
  }

  const THeuristic& H;
  int Count;
  std::array<std::array<int8_t, 25>, 8> CellMap{}, MirrorCellMap{};
};

// Solves the inner 4x4 `board` shortest within a budget of nodes (about a quarter of a
// second); the rare board that needs more is solved with a weighted estimate instead, which
// is much faster and at most half as long again. False when cancelled.
template <typename TSearch4>
bool SolveInner(TSearch4& inner, const std::array<int8_t, kMaxCells>& board,
                const TSolverControl& control, std::vector<TMove>& moves, uint64_t& nodes) {
  constexpr uint64_t kInnerBudget = 2'000'000;
  if (inner.Run(board, moves, nodes, kInnerBudget)) return true;
  if (Cancelled(control)) return false;
  inner.Weight = 6;
  const bool solved = inner.Run(board, moves, nodes);
  inner.Weight = 4;
  return solved;
}

// The inner 4x4 of a 5x5 board whose top row and left column are in place, its tiles named
// as on a 4x4 board.
std::array<int8_t, kMaxCells> InnerOf(const std::array<int8_t, kMaxCells>& cells) {
  std::array<int8_t, kMaxCells> inner{};
  for (int r = 1; r < 5; ++r) {
    for (int c = 1; c < 5; ++c) {
      const int v = cells[r * 5 + c];
      inner[(r - 1) * 4 + c - 1] =
          static_cast<int8_t>(v == 0 ? 0 : ((v - 1) / 5 - 1) * 4 + (v - 1) % 5);
    }
  }
  return inner;
}

// The top row and the left column by the stages, on the board and on its mirror image; the
// plan whose placed stages plus the remaining 4x4's estimate is smallest goes on, and its 4x4
// is solved optimally. False when cancelled.
bool SolveInStages(const TSolverTables& t, const std::array<int8_t, kMaxCells>& cells,
                   const TSolverControl& control, std::vector<TMove>& moves, uint64_t& nodes) {
  struct TPlan {
    bool Mirrored = false;
    std::array<int8_t, kMaxCells> Cells{};
    std::vector<TMove> Moves;
    std::array<int8_t, kMaxCells> Inner{};
    int Estimate = 0;
  };
  std::array<TPlan, 2> plans;
  std::vector<TMove> rest;
  bool solved = WithSearch4(t.Pdb4, t.G4, control, [&](auto& inner) {
    for (size_t i = 0; i < plans.size(); ++i) {
      TPlan& plan = plans[i];
      plan.Mirrored = i % 2 == 1;
      plan.Cells = plan.Mirrored ? Transpose(t.G5, cells) : cells;
      for (const TStage& stage : t.Stages) stage.Follow(t.G5, plan.Cells, plan.Moves, 0);
      plan.Inner = InnerOf(plan.Cells);
      inner.Load(plan.Inner);
      plan.Estimate = static_cast<int>(plan.Moves.size()) + inner.Estimate();
    }
    const TPlan& best =
        *std::min_element(plans.begin(), plans.end(),
                          [](const TPlan& a, const TPlan& b) { return a.Estimate < b.Estimate; });
    return SolveInner(inner, best.Inner, control, rest, nodes);
  });
  if (!solved) return false;
  TPlan& plan = *std::min_element(plans.begin(), plans.end(), [](const TPlan& a, const TPlan& b) {
    return a.Estimate < b.Estimate;
  });
  plan.Moves.insert(plan.Moves.end(), rest.begin(), rest.end());
  if (plan.Mirrored) {
    for (TMove& m : plan.Moves) m = kTransposedMove[m];
  }
  moves = std::move(plan.Moves);
  return true;
}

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
    const auto run = [&](auto& search) {
      return search.Run(cells, result.Moves, result.Nodes, std::numeric_limits<uint64_t>::max(),
                        &result.Generated);
    };
    if (n == 3) {
      TSearch<8, 9, 8, 4> search(t.Exact3, t.G3, control);
      result.Cancelled = !run(search);
    } else {
      result.Cancelled = !WithSearch4(t.Pdb4, t.G4, control, run);
    }
    if (result.Cancelled) result.Moves.clear();
    result.Optimal = !result.Cancelled;
    return result;
  }
  // 5x5: a beam search over the whole board, valued by the sum of both partitions' bounds (no
  // bound, but the beam only compares boards); in the rare case that it finds nothing, the
  // stages. Then the way is shortened stretch by stretch.
  const TBoundParts bound(t.Bound5), cross(t.Cross5);
  const int at = bound.Size();
  TBeamEstimate estimate;
  estimate.All = [&](const int8_t* pos, uint8_t* v) {
    bound.All(pos, v);
    cross.All(pos, v + at);
  };
  estimate.Moved = [&](const int8_t* pos, int tile, uint8_t* v) {
    bound.Moved(pos, tile, v);
    cross.Moved(pos, tile, v + at);
  };
  estimate.Value = [&](const uint8_t* v) { return bound.Value(v) + cross.Value(v + at); };
  TBeamOptions beam;
  beam.Width = BeamWidth;
  beam.Cancel = control.Cancel;
  const TBeamOutcome outcome =
      BeamWidth == 0 ? TBeamOutcome::NotFound
                     : BeamSearch(5, cells.data(), estimate, beam, result.Moves, result.Nodes);
  TShortenOptions shorten;
  shorten.Cancel = control.Cancel;
  const bool found = outcome == TBeamOutcome::Found ||
                     (outcome == TBeamOutcome::NotFound &&
                      SolveInStages(t, cells, control, result.Moves, result.Nodes));
  if (!found || !ShortenPath(5, cells.data(), result.Moves, shorten, result.Nodes)) {
    result.Moves.clear();
    result.Cancelled = true;
    return result;
  }
  // Known to be shortest when it is no longer than the tiles' distances from home.
  int manhattan = 0;
  for (int c = 0; c < t.G5.Cells; ++c) {
    if (cells[c] == 0) continue;
    manhattan += HomeDistance(5, cells[c], c);
  }
  result.Optimal = static_cast<int>(result.Moves.size()) == manhattan;
  return result;
}

int TSolver::LowerBound(const TPuzzle& puzzle, const TSolverControl& control) {
  if (!puzzle.IsSolvable()) return -1;
  if (!Tables) Tables = std::make_unique<TSolverTables>(Partition4);
  const int16_t n = puzzle.Size();
  THeuristic& h = n == 3 ? Tables->Exact3 : n == 4 ? Tables->Pdb4 : Tables->Bound5;
  if (!h.Prepare(CacheDir, control)) return -1;
  auto estimate = [&](auto&& search) {
    search.Load(CellsOf(puzzle));
    return search.Estimate();
  };
  if (n == 3) return estimate(TSearch<8, 9, 8, 4>(h, Tables->G3, control));
  if (n == 4)
    return WithSearch4(h, Tables->G4, control, [&](auto& search) { return estimate(search); });
  // 5x5: the larger of the bounds of the two partitions.
  THeuristic& cross = Tables->Cross5;
  if (!cross.Prepare(CacheDir, control)) return -1;
  return std::max(estimate(TSearch5(h, Tables->G5, control)),
                  estimate(TSearch5(cross, Tables->G5, control)));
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
  return Fnv1a(kFnvStart, bytes.data(), count);  // FNV-1a
}

bool pattern_db::MayShareMirrored(int16_t n, const std::vector<int>& pattern,
                                  const std::vector<int>& mirrored) {
  const int cells = n * n;
  if (n < 2 || n > kMaxBoardSize || pattern.size() != mirrored.size()) return false;
  uint32_t occupied = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const int tile = pattern[i], other = mirrored[i];
    if (tile < 1 || tile >= cells || other < 1 || other >= cells) return false;
    const int home = tile - 1;
    if (other - 1 != home / n * n + n - 1 - home % n) return false;
    occupied |= 1u << home;
  }
  // The blank region of the hole's home in the goal of `pattern`, grown a cell at a time.
  uint32_t region = 1u << (cells - 1);
  for (uint32_t last = 0; region != last;) {
    last = region;
    for (int c = 0; c < cells; ++c) {
      if (!(last >> c & 1)) continue;
      for (int d = 0; d < 4; ++d) {
        const int r = c / n + kDirections[d].DRow, col = c % n + kDirections[d].DCol;
        if (r >= 0 && r < n && col >= 0 && col < n && !(occupied >> (r * n + col) & 1))
          region |= 1u << (r * n + col);
      }
    }
  }
  return region >> (cells - n) & 1;
}

std::vector<uint8_t> pattern_db::BuildTable(int16_t n, const std::vector<int>& tiles, int bits) {
  TPatternDb db;
  db.N = n;
  db.Tiles = tiles;
  db.Bits = bits;
  if (!db.Build(TGeometry(n), {}, 0, 1)) return {};
  return std::move(db.Table);
}
