// TGameWindow: the program's only window. It fills the desktop, owns the board and the play
// clock, turns keys and tile presses into moves, and carries out the game commands.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "game/board.h"
#include "game/play_clock.h"
#include "game/solver_assist.h"
#include "ui/window.h"

class TScoreBook;

// The arrow keys in the order of kDirections: each moves a tile the arrow's way.
inline constexpr uint16_t kDirectionKeys[4] = {kbLeft, kbRight, kbUp, kbDown};

class TGameWindow : public TDialog {
 public:
  explicit TGameWindow(const TRect& bounds);
  // Frees the board and the clock.
  ~TGameWindow() override;

  // The window with its subviews, then the status text.
  void Draw() override;
  // Game commands, tile commands and the arrow keys.
  void HandleEvent(TEvent& event) override;
  // Follows the desktop's size: the board is laid out again, nothing else of the game changes.
  void ChangeBounds(const TRect& bounds) override;

  // Resets the count and the clock; builds, shuffles, inserts and snapshots a new board.
  void NewBoard();
  // Takes the board out of the window and frees it.
  void DisposeBoard();
  void NewGame();
  // Puts the starting arrangement back, resets the count and the clock, redraws.
  void Restart();
  // Moves the tile at the hole minus (dRow, dCol) into the hole; true when a tile moved.
  bool SlideTile(int16_t dRow, int16_t dCol);
  // Makes a move of the player's and counts it; true when a tile moved.
  bool Move(TMove move);
  // Moves the tile at (row, col) into the hole when the hole is next to it.
  void ClickTile(int16_t row, int16_t col);
  // Takes the last move since the start back; it counts as a move. False, with nothing
  // changed, while paused or when there is nothing to take back.
  bool Undo();
  // Mixes the ordered board by random legal moves, so that it can always be solved.
  void Shuffle();
  // Counts one player move (not while shuffling), starting the clock, and shows it.
  void CountMove();
  // Composes the info text (play time, move count) and hands it to `ShowInfoText`.
  void UpdateStatus();
  // The solved prompt, after it the news of a record; then a new game or the same start again.
  void PuzzleSolved();
  // After a move: the solved prompt when the board is solved.
  void CheckSolved();
  // Stops the clock and hides the board until the pause box is closed.
  void Pause();
  // The settings dialog; applies what the player changed.
  void ChangeSettings();

  int16_t BoardSize = 4;
  bool MustSolve = true;
  bool ShowMoves = true;
  bool ShowTime = true;
  int16_t Moves = 0;
  TBoard* Board = nullptr;
  TPlayClock* Clock = nullptr;
  bool Shuffling = false;
  bool Paused = false;
  // The moves made since the starting arrangement, for Undo.
  std::vector<TMove> History;
  // Whether the computer helped in this game (Tip or Oplossen) since its start.
  bool Assisted = false;
  // Where a game solved without help from a shuffled start is recorded; not owned. None: no
  // records are kept.
  TScoreBook* Scores = nullptr;
  // Where the info text goes; the application binds it to its status line.
  std::function<void(std::string_view)> ShowInfoText;
  // Tip and Oplossen.
  TSolverAssist* Assist = nullptr;

 private:
  // The space the board is laid out in: the window less 14 columns left and right and one
  // row at the top and bottom.
  TRect BoardSpace() const;
  // Inside the frame: where the board must stay when the space is too small for the rule.
  TRect Interior() const;
};
