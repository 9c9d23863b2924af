// Helpers for scenario tests of the whole game on the headless driver.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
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
  TGameWindow* Game() const { return App()->GameWindow; }
  // The game as the window's session holds it.
  const TGameSession& Session() const { return Game()->Session(); }
  // Changes the settings as the settings dialog does; a new size or solvability starts a new
  // game.
  void ChangeSettings(const std::function<void(TGameSettings&)>& change) {
    OnProgram([&] {
      TGameSettings settings = Session().Settings();
      change(settings);
      Game()->ApplySettings(settings);
    });
  }
  // Starts a new game on an n x n board, as a change of size in the settings does.
  void NewGameOfSize(int16_t n) {
    ChangeSettings([n](TGameSettings& settings) { settings.BoardSize = n; });
  }

  // The tile values on the board, row by row.
  std::vector<int> Values() const {
    std::vector<int> v;
    TBoard* b = Game()->Board();
    for (int r = 1; r <= b->BoardSize; ++r)
      for (int c = 1; c <= b->BoardSize; ++c) v.push_back(b->Tiles[r][c]->Value);
    return v;
  }
  // The session's cells, row by row.
  std::vector<int> Cells() const {
    std::vector<int> v;
    const TPuzzle& p = Session().Puzzle();
    for (int k = 1; k <= p.CellCount(); ++k) v.push_back(p.AtCell(k));
    return v;
  }
  // Starts a game from `values` (row by row, 0 for the hole) through the session, as a game
  // drawn with the current settings would start.
  void SetBoard(const std::vector<int>& values) {
    OnProgram([&] {
      std::vector<int16_t> cells(values.begin(), values.end());
      TPuzzle puzzle(Session().Settings().BoardSize);
      // A test that lays out no board of the right size has a fault of its own.
      if (!puzzle.Assign(cells.data(), static_cast<int>(cells.size()))) std::abort();
      Game()->StartFrom(puzzle);
    });
  }
  // The screen cell in the middle of a tile's title (on the one row of a tile that has one).
  TPoint TileCell(int row, int col) const {
    TTile* t = Game()->Board()->Tiles[row][col];
    return t->MakeGlobal(TPoint{static_cast<int16_t>((t->Size.X - 3) / 2),
                                static_cast<int16_t>(std::max(0, t->Size.Y / 2 - 1))});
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
