// Helpers for scenario tests of the whole game on the headless driver.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "app/puzzle_app.h"
#include "support/scenario.h"

// Shuffle draws that always succeed from the ordered board and end the shuffle after one
// pass of any size: right and left cancel, then right, down, left and up turn three tiles
// around the hole's corner, which is not the order again after 300, 400 or 500 moves.
inline constexpr int kEndingShuffle[6] = {mvRight, mvLeft, mvRight, mvDown, mvLeft, mvUp};

class GameScenario : public Scenario {
 public:
  explicit GameScenario(int width = 80, int height = 25, uint32_t seed = 12345)
      : Scenario(width, height, seed) {}

  // Starts the application; it is idle when this returns.
  void StartGame() {
    Start([] { return new TPuzzleApp; });
  }
  TPuzzleApp* App() const { return static_cast<TPuzzleApp*>(Application); }
  // Starts a new game on an n x n board, as a change of size in the settings does.
  void NewGameOfSize(int16_t n) {
    OnProgram([&] {
      Game()->BoardSize = n;
      Game()->NewGame();
    });
  }
  TGameWindow* Game() const { return App()->GameWindow; }

  // The tile values, row by row.
  std::vector<int> Values() const {
    std::vector<int> v;
    TBoard* b = Game()->Board;
    for (int r = 1; r <= b->BoardSize; ++r)
      for (int c = 1; c <= b->BoardSize; ++c) v.push_back(b->Tiles[r][c]->Value);
    return v;
  }
  // Lays out the board as `values` (row by row, 0 for the hole), makes it the starting
  // arrangement, and redraws.
  void SetBoard(const std::vector<int>& values) {
    OnProgram([&] {
      TBoard* b = Game()->Board;
      std::vector<int16_t> cells(values.begin(), values.end());
      TPuzzle puzzle(b->BoardSize);
      // A test that lays out no board of the right size has a fault of its own.
      if (!puzzle.Assign(cells.data(), static_cast<int>(cells.size()))) std::abort();
      b->SetPuzzle(puzzle);
      b->SaveStart();
      Game()->History.clear();
      Game()->Draw();
    });
  }
  // The screen cell in the middle of a tile's title.
  TPoint TileCell(int row, int col) const {
    TTile* t = Game()->Board->Tiles[row][col];
    return t->MakeGlobal(
        TPoint{static_cast<int16_t>((t->Size.X - 3) / 2), static_cast<int16_t>(t->Size.Y / 2 - 1)});
  }
  void ClickTile(int row, int col) {
    TPoint p = TileCell(row, col);
    Click(p.X, p.Y);
  }
  // The info text region at the right end of the status line (columns 66 to 78 on 80).
  std::string Info() const {
    return Text(Driver.Screen().Width - 14, Driver.Screen().Height - 1, 13);
  }

  static std::vector<int> Ordered(int n) {
    std::vector<int> v;
    for (int k = 1; k < n * n; ++k) v.push_back(k);
    v.push_back(0);
    return v;
  }
};
