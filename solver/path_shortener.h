// Shortens a sequence of moves on an n x n board without changing where it starts and ends:
// stretches that come back to a board seen before are cut out, and every stretch of up to
// `Window` moves is replaced by a shortest way between its two ends when one is shorter
// (IDA*, with the tiles' distances between the two boards as the estimate). Pass after pass
// until no stretch gets shorter or the node budget is spent.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/puzzle.h"

struct TShortenOptions {
  // The longest stretch searched for a shorter way between its ends.
  int Window = 24;
  // The nodes all searches together may expand, and one stretch's search.
  uint64_t Budget = 4'000'000;
  uint64_t WindowBudget = 200'000;
  const std::atomic<bool>* Cancel = nullptr;
};

// `cells` holds the board before the first move, n * n values in cell order (0 the hole).
// Shortens `moves` in place and adds the expanded nodes to `nodes`; moves of which one cannot
// be made on the board it comes to are left as they are. False when cancelled; the moves are
// then still a way between the same two boards, only shortened less.
bool ShortenPath(int n, const int8_t* cells, std::vector<TMove>& moves,
                 const TShortenOptions& options, uint64_t& nodes);
