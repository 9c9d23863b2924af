#include "solver/beam_search.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kMaxCells = kMaxBoardSize * kMaxBoardSize;

// A board of a layer, with the cell of each tile and the estimate's parts.
struct TNode {
  std::array<int8_t, kMaxCells> Cells;
  std::array<int8_t, kMaxCells> Pos;
  std::array<uint8_t, TBeamEstimate::kMaxParts> Parts;
  uint64_t Hash;
  int8_t Last;
};

// A board one move on from a node, kept small: most are dropped.
struct TChild {
  uint64_t Hash;
  std::array<uint8_t, TBeamEstimate::kMaxParts> Parts;
  uint32_t Parent;
  int8_t Move;
  uint8_t Estimate;
};

// A random number for each value in each cell; a board's hash is the exclusive or of those of
// its cells, so that a move changes it by four of them.
struct TZobrist {
  uint64_t Key[kMaxCells][kMaxCells];
  TZobrist() {
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (auto& row : Key) {
      for (uint64_t& k : row) {
        x += 0x9E3779B97F4A7C15ull;  // splitmix64
        uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        k = z ^ (z >> 31);
      }
    }
  }
};
const TZobrist kZobrist;

// The boards of the last few layers, by hash, in an open-addressing table that is refilled
// for each layer: a board comes back only an even number of moves on, so the layers two and
// four before the new one are enough to keep most boards from being searched twice.
class TRecentBoards {
 public:
  explicit TRecentBoards(size_t width) {
    size_t size = 1024;
    while (size < 8 * width) size *= 2;
    Slots.resize(size);
    Mask = size - 1;
  }
  void Clear() { std::fill(Slots.begin(), Slots.end(), 0); }
  // Adds `hash`; false when it was there already.
  bool Insert(uint64_t hash) {
    hash |= 1;  // 0 marks an empty slot
    for (size_t at = hash & Mask;; at = (at + 1) & Mask) {
      if (Slots[at] == hash) return false;
      if (Slots[at] == 0) {
        Slots[at] = hash;
        return true;
      }
    }
  }

 private:
  std::vector<uint64_t> Slots;
  size_t Mask = 0;
};

}  // namespace

TBeamOutcome BeamSearch(int n, const int8_t* cells, const TBeamEstimate& estimate,
                        const TBeamOptions& options, std::vector<TMove>& moves, uint64_t& nodes) {
  const int count = n * n;
  int source[kMaxCells][4];
  for (int cell = 0; cell < count; ++cell) {
    const int r = cell / n, c = cell % n;
    for (int d = 0; d < 4; ++d) {
      const int sr = r - kDirections[d].DRow, sc = c - kDirections[d].DCol;
      source[cell][d] = sr < 0 || sr >= n || sc < 0 || sc >= n ? -1 : sr * n + sc;
    }
  }
  int misplaced = 0;  // tiles not home on the start board
  TNode start{};
  std::copy(cells, cells + count, start.Cells.begin());
  start.Last = mvNone;
  start.Hash = 0;
  for (int c = 0; c < count; ++c) {
    start.Pos[start.Cells[c]] = static_cast<int8_t>(c);
    start.Hash ^= kZobrist.Key[start.Cells[c]][c];
    misplaced += c + 1 < count && start.Cells[c] != c + 1;
  }
  estimate.All(start.Pos.data(), start.Parts.data());
  moves.clear();
  if (misplaced == 0) return TBeamOutcome::Found;
  const auto cancelled = [&] {
    return options.Cancel && options.Cancel->load(std::memory_order_relaxed);
  };
  // For each layer after the first: each board's parent in the layer before and its move, as
  // parent * 4 + move.
  std::vector<std::vector<uint32_t>> history;
  const auto wayTo = [&](uint32_t at, TMove last) {
    moves.assign(history.size() + 1, last);
    for (size_t k = history.size(); k-- > 0;) {
      moves[k] = static_cast<TMove>(history[k][at] & 3);
      at = history[k][at] >> 2;
    }
  };
  // The boards kept in the last four layers.
  std::array<std::vector<uint64_t>, 4> recent;
  recent[0].push_back(start.Hash);
  // A parent's index and a move share 32 bits.
  const size_t width = std::min(options.Width, size_t{1} << 30);
  TRecentBoards known(width);
  std::vector<TNode> layer{start}, kept;
  std::vector<TChild> next;
  std::array<uint32_t, 257> first{};
  std::vector<uint32_t> order;
  for (int depth = 1; depth <= options.MaxDepth; ++depth) {
    next.clear();
    for (uint32_t i = 0; i < layer.size(); ++i) {
      const TNode& node = layer[i];
      const int hole = node.Pos[0];
      for (int d = 0; d < 4; ++d) {
        if (node.Last >= 0 && d == (node.Last ^ 1)) continue;  // undoing the last move
        const int from = source[hole][d];
        if (from < 0) continue;
        const int tile = node.Cells[from];
        std::array<int8_t, kMaxCells> pos = node.Pos;
        pos[tile] = static_cast<int8_t>(hole);
        pos[0] = static_cast<int8_t>(from);
        // Home now, or no longer: the ordered board is found without the estimate.
        const bool wasHome = from == tile - 1, isHome = hole == tile - 1;
        if (isHome && !wasHome) {
          bool ordered = true;
          for (int t = 1; t < count && ordered; ++t) ordered = pos[t] == t - 1;
          if (ordered) {
            wayTo(i, static_cast<TMove>(d));
            return TBeamOutcome::Found;
          }
        }
        TChild child;
        child.Parts = node.Parts;
        estimate.Moved(pos.data(), tile, child.Parts.data());
        child.Estimate =
            static_cast<uint8_t>(std::clamp(estimate.Value(child.Parts.data()), 0, 255));
        child.Hash = node.Hash ^ kZobrist.Key[tile][from] ^ kZobrist.Key[tile][hole] ^
                     kZobrist.Key[0][hole] ^ kZobrist.Key[0][from];
        child.Parent = i;
        child.Move = static_cast<int8_t>(d);
        if ((++nodes & 0x3FF) == 0 && cancelled()) return TBeamOutcome::Cancelled;
        next.push_back(child);
      }
    }
    // The children by estimate, those of better parents first among equals.
    first.fill(0);
    for (const TChild& c : next) ++first[c.Estimate + 1];
    for (size_t v = 1; v < first.size(); ++v) first[v] += first[v - 1];
    order.resize(next.size());
    for (uint32_t i = 0; i < next.size(); ++i) order[first[next[i].Estimate]++] = i;
    known.Clear();
    for (uint64_t h : recent[(depth + 2) % 4]) known.Insert(h);
    for (uint64_t h : recent[depth % 4]) known.Insert(h);
    std::vector<uint64_t>& fresh = recent[depth % 4];
    fresh.clear();
    kept.clear();
    std::vector<uint32_t> links;
    for (uint32_t i : order) {
      if (kept.size() >= width) break;
      const TChild& c = next[i];
      if (!known.Insert(c.Hash)) continue;
      fresh.push_back(c.Hash);
      const TNode& parent = layer[c.Parent];
      TNode& node = kept.emplace_back(parent);
      const int hole = parent.Pos[0], from = source[hole][c.Move];
      const int tile = parent.Cells[from];
      node.Cells[hole] = static_cast<int8_t>(tile);
      node.Cells[from] = 0;
      node.Pos[tile] = static_cast<int8_t>(hole);
      node.Pos[0] = static_cast<int8_t>(from);
      node.Parts = c.Parts;
      node.Hash = c.Hash;
      node.Last = c.Move;
      links.push_back(c.Parent << 2 | static_cast<uint32_t>(c.Move));
    }
    if (kept.empty()) return TBeamOutcome::NotFound;
    history.push_back(std::move(links));
    layer.swap(kept);
    if (cancelled()) return TBeamOutcome::Cancelled;
  }
  return TBeamOutcome::NotFound;
}
