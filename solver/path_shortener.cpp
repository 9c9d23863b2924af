#include "solver/path_shortener.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

constexpr int kMaxCells = kMaxBoardSize * kMaxBoardSize;
using TState = std::array<int8_t, kMaxCells>;

// The cell whose tile each move slides into the hole at a cell (-1 off the board).
struct TMoveTable {
  int N = 0;
  int Cells = 0;
  int Source[kMaxCells][4] = {};

  explicit TMoveTable(int n) : N(n), Cells(n * n) {
    for (int cell = 0; cell < Cells; ++cell) {
      const int r = cell / n, c = cell % n;
      for (int d = 0; d < 4; ++d) {
        const int sr = r - kDirections[d].DRow, sc = c - kDirections[d].DCol;
        Source[cell][d] = sr < 0 || sr >= n || sc < 0 || sc >= n ? -1 : sr * n + sc;
      }
    }
  }
};

int HoleOf(const TState& s, int cells) {
  return static_cast<int>(std::find(s.begin(), s.begin() + cells, 0) - s.begin());
}

// Makes `move` on `s`; false when it is not possible there.
bool Apply(const TMoveTable& t, TState& s, TMove move) {
  if (move < mvLeft || move > mvDown) return false;
  const int hole = HoleOf(s, t.Cells);
  const int from = t.Source[hole][move];
  if (from < 0) return false;
  std::swap(s[hole], s[from]);
  return true;
}

// IDA* from one board to another, for a way shorter than a given length.
class TStretchSearch {
 public:
  TStretchSearch(const TMoveTable& t, const std::atomic<bool>* cancel) : T(t), Cancel(cancel) {}

  // 1 with Found holding a shortest way from `from` to `to` when it takes at most `most`
  // moves, 0 when none does, -1 when cancelled or past `budget` nodes.
  int Run(const TState& from, const TState& to, int most, uint64_t budget, uint64_t& nodes) {
    for (int c = 0; c < T.Cells; ++c) {
      const int tile = to[c];
      for (int at = 0; at < T.Cells; ++at)
        Distance[tile][at] = std::abs(at / T.N - c / T.N) + std::abs(at % T.N - c % T.N);
    }
    Cells = from;
    Hole = HoleOf(Cells, T.Cells);
    int h = 0;
    for (int c = 0; c < T.Cells; ++c) {
      if (Cells[c] != 0) h += Distance[Cells[c]][c];
    }
    const uint64_t before = Nodes;
    Limit = Nodes + budget;
    int found = 0;
    for (int bound = h; bound <= most && found == 0; bound += 2) {
      Path.assign(static_cast<size_t>(bound), mvNone);
      found = Dfs(0, h, bound, mvNone);
      if (found > 0) Found.assign(Path.begin(), Path.begin() + FoundLength);
    }
    nodes += Nodes - before;
    return found;
  }

  std::vector<TMove> Found;

 private:
  int Dfs(int g, int h, int bound, int last) {
    if (h == 0) {
      FoundLength = g;
      return 1;
    }
    if ((++Nodes & 0x3FF) == 0 &&
        (Nodes > Limit || (Cancel && Cancel->load(std::memory_order_relaxed))))
      return -1;
    const int hole = Hole;
    for (int d = 0; d < 4; ++d) {
      if (last >= 0 && d == (last ^ 1)) continue;  // undoing the last move
      const int from = T.Source[hole][d];
      if (from < 0) continue;
      const int tile = Cells[from];
      const int child = h + Distance[tile][hole] - Distance[tile][from];
      if (g + 1 + child > bound) continue;
      Cells[hole] = static_cast<int8_t>(tile);
      Cells[from] = 0;
      Hole = from;
      Path[static_cast<size_t>(g)] = static_cast<TMove>(d);
      const int found = Dfs(g + 1, child, bound, d);
      Cells[from] = static_cast<int8_t>(tile);
      Cells[hole] = 0;
      Hole = hole;
      if (found != 0) return found;
    }
    return 0;
  }

  const TMoveTable& T;
  const std::atomic<bool>* Cancel;
  int Distance[kMaxCells][kMaxCells] = {};
  TState Cells{};
  int Hole = 0;
  std::vector<TMove> Path;
  int FoundLength = 0;
  // Counted over all runs, so that short runs too look at the cancel flag now and then.
  uint64_t Nodes = 0;
  uint64_t Limit = 0;
};

// Cuts out every stretch that comes back to a board seen before on the way; false, with the
// moves left as they are, when one of them cannot be made.
bool CutLoops(const TMoveTable& t, const TState& start, std::vector<TMove>& moves) {
  auto key = [&](const TState& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), static_cast<size_t>(t.Cells));
  };
  std::vector<TState> states{start};
  std::unordered_map<std::string, size_t> seen{{key(start), 0}};
  std::vector<TMove> kept;
  for (TMove m : moves) {
    TState s = states.back();
    if (!Apply(t, s, m)) return false;
    auto [at, fresh] = seen.emplace(key(s), states.size());
    if (fresh) {
      states.push_back(s);
      kept.push_back(m);
      continue;
    }
    // Back to the board after kept move at->second: what came after it goes.
    const size_t back = at->second;
    while (states.size() > back + 1) {
      seen.erase(key(states.back()));
      states.pop_back();
      kept.pop_back();
    }
  }
  moves.swap(kept);
  return true;
}

}  // namespace

bool ShortenPath(int n, const int8_t* cells, std::vector<TMove>& moves,
                 const TShortenOptions& options, uint64_t& nodes) {
  const TMoveTable t(n);
  TState start{};
  std::copy(cells, cells + t.Cells, start.begin());
  if (!CutLoops(t, start, moves)) return true;
  TStretchSearch search(t, options.Cancel);
  uint64_t spent = 0;
  std::vector<TState> states;
  auto statesFrom = [&](size_t i) {
    states.resize(i + 1);
    for (size_t k = i; k < moves.size(); ++k) {
      TState s = states.back();
      Apply(t, s, moves[k]);
      states.push_back(s);
    }
  };
  states.push_back(start);
  statesFrom(0);
  const int window = std::max(options.Window, 2);
  for (bool shorter = true; shorter;) {
    shorter = false;
    for (size_t i = 0; i + 2 <= moves.size(); ++i) {
      if (options.Cancel && options.Cancel->load(std::memory_order_relaxed)) return false;
      if (spent >= options.Budget) return true;
      const size_t j = std::min(moves.size(), i + static_cast<size_t>(window));
      const int length = static_cast<int>(j - i);
      const uint64_t budget = std::min(options.WindowBudget, options.Budget - spent);
      uint64_t used = 0;
      const int found = search.Run(states[i], states[j], length - 2, budget, used);
      spent += used;
      nodes += used;
      if (found <= 0) continue;
      moves.erase(moves.begin() + static_cast<std::ptrdiff_t>(i),
                  moves.begin() + static_cast<std::ptrdiff_t>(j));
      moves.insert(moves.begin() + static_cast<std::ptrdiff_t>(i), search.Found.begin(),
                   search.Found.end());
      statesFrom(i);
      shorter = true;
    }
  }
  return true;
}
