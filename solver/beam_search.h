// A beam search for a way to order an n x n board: layer by layer from the start, every board
// one move on from the layer's boards is valued by an estimate of its distance from the
// ordered board, and only the `Width` best of them, each once, make the next layer. Fast and
// of a fixed cost per layer; the way found is good, not the shortest, and with bad luck none
// is found within `MaxDepth` moves.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/puzzle.h"

struct TBeamOptions {
  size_t Width = 5000;
  int MaxDepth = 400;
  const std::atomic<bool>* Cancel = nullptr;
};

// An estimate of a board's distance from the ordered one, made of parts that each depend on a
// few tiles, so that after a move only the parts of the moved tile are looked at again. The
// parts are given the cell of each tile (`pos[0]` the hole's); at most kMaxParts of them.
struct TBeamEstimate {
  static constexpr int kMaxParts = 24;
  // Fills every part.
  std::function<void(const int8_t* pos, uint8_t* parts)> All;
  // Refreshes the parts that depend on `tile`, which has just moved.
  std::function<void(const int8_t* pos, int tile, uint8_t* parts)> Moved;
  // The estimate from the parts: 0 only for the ordered board, never more than 255.
  std::function<int(const uint8_t* parts)> Value;
};

enum class TBeamOutcome { Found, NotFound, Cancelled };

// Searches from `cells` (n * n values in cell order). On Found, `moves` holds the way; the
// boards valued are added to `nodes` in any case.
TBeamOutcome BeamSearch(int n, const int8_t* cells, const TBeamEstimate& estimate,
                        const TBeamOptions& options, std::vector<TMove>& moves, uint64_t& nodes);
