// TGameWindow: the program's only window. It fills the desktop, shows the game session on its
// board, sends the session the player's moves and carries out the game commands.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/game_session.h"
#include "game/board.h"
#include "game/solver_assist.h"
#include "ui/window.h"

class TScoreBook;

// The arrow keys in the order of kDirections: each moves a tile the arrow's way.
inline constexpr uint16_t kDirectionKeys[4] = {kbLeft, kbRight, kbUp, kbDown};

// Where the info text goes: the play time and move count, and beside them what the computer
// is busy with (empty when nothing).
using TInfoSink = std::function<void(std::string_view info, std::string_view busy)>;

class TGameWindow : public TDialog, private TAssistHost {
 public:
  explicit TGameWindow(const TRect& bounds);
  // Frees the assist and the board.
  ~TGameWindow() override;

  // The window with its subviews, then the status text.
  void Draw() override;
  // Game commands, tile commands and the arrow keys.
  void HandleEvent(TEvent& event) override;
  // Follows the desktop's size: the board is laid out again, nothing else of the game changes.
  void ChangeBounds(const TRect& bounds) override;

  // The application's idle work: the play time shown current, and the assist's due work.
  void Idle();
  // How long the event loop may wait for input before Idle is due again; -1 for no limit.
  int WaitLimit() const;
  // Before an event is handled: a key or a click ends Oplossen.
  void Interrupt(TEvent& event);

  // A new board with the current settings.
  void NewGame() override;
  // The starting arrangement again, the count and the clock at zero.
  void Restart();
  // A game from `start` (of the current size), as if it had been drawn.
  void StartFrom(const TPuzzle& start);
  // New settings: a new game for a new size or solvability, a redraw for the display options.
  void ApplySettings(const TGameSettings& settings);
  // Moves the tile at the hole minus (dRow, dCol) into the hole; true when a tile moved.
  bool SlideTile(int16_t dRow, int16_t dCol);
  // Makes a move of the player's and counts it; true when a tile moved.
  bool Move(TMove move);
  // Moves the tile at (row, col) into the hole when the hole is next to it.
  void ClickTile(int16_t row, int16_t col);
  // Takes the last move since the start back; it counts as a move. False, with nothing
  // changed, while paused or when there is nothing to take back.
  bool Undo();
  // Makes the last move taken back again; it counts as a move. False, with nothing changed,
  // while the board is not shown or when there is nothing to redo.
  bool Redo();
  // Composes the info text (play time, move count, what the computer does) and hands it on;
  // the commands that cannot act on the game as it is are disabled.
  void UpdateStatus();
  // The solved prompt, after it the news of a record; then a new game or the same start again.
  void PuzzleSolved();
  // After a move: the solved prompt when the board is solved.
  void CheckSolved() override;
  // Stops the clock and hides the board until the pause box is closed.
  void Pause();
  // The settings dialog; applies what the player changed.
  void ChangeSettings();

  // The game shown.
  const TGameSession& Session() const override { return Game; }
  // For setting up a state the player reaches slowly (a long count); moves made here are not
  // shown until the game changes.
  TGameSession& Session() { return Game; }
  TBoard* Board() const { return BoardView; }
  // Whether the window has room to show the board's tiles. Moves wait for it (the keys and
  // clicks are used up), so that none is made unseen; the pause stops them in the session.
  bool BoardShown() const;
  TSolverAssist& Assist() const { return *Helper; }

  // Where a game solved without help from a shuffled start is recorded; not owned. None: no
  // records are kept.
  void SetScores(TScoreBook* scores) { Scores = scores; }
  // The application binds it to its status line.
  void SetInfoSink(TInfoSink sink) { ShowInfoText = std::move(sink); }

 private:
  // The one place where a change of the game (other than a move forward) is shown: whatever
  // showed or helped with the old state is dropped, and the board shows the new one.
  void GameChanged();
  // Zet terug, Zet opnieuw, Tip and Oplossen enabled as they can act now.
  void UpdateCommands();
  // Takes the board out of the window and frees it.
  void DisposeBoard();
  // The space the board is laid out in: the window less 14 columns left and right and one
  // row at the top and bottom.
  TRect BoardSpace() const;
  // Inside the frame: where the board must stay when the space is too small for the rule.
  TRect Interior() const;

  // The assist's way into the game.
  bool PlayMove(TMove move) override;
  void Unmark() override;
  void ThinkingChanged() override;
  bool MayMove() const override;

  TGameSession Game;
  TBoard* BoardView = nullptr;
  TSolverAssist* Helper = nullptr;
  TScoreBook* Scores = nullptr;
  TInfoSink ShowInfoText;
};
