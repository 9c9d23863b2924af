// TPuzzleApp: the application. It builds the menu bar and the status line, creates the one
// game window filling the desktop, keeps the play clock shown while idle, and answers the
// two help commands and the best times.
#pragma once

#include "core/game_keeper.h"
#include "core/scores.h"
#include "game/game_window.h"
#include "ui/program.h"

class TPuzzleApp : public TApplication {
 public:
  // Takes up the saved game unfinished, unless `newGame`: then, as after a solved game or
  // none, a fresh board with the remembered settings.
  explicit TPuzzleApp(bool newGame = false);
  // Keeps the game, then frees the game window first, then the framework's views.
  ~TPuzzleApp() override;

  void HandleEvent(TEvent& event) override;
  // The game window's idle work: the play time kept current, the computer's help.
  void Idle() override;
  // Shorter waits while the computer's help has work in progress.
  int IdleWaitLimit() override;
  // A key or a click ends Oplossen.
  void GetEvent(TEvent& event) override;
  void InitMenuBar() override;
  void InitStatusLine() override;

  // The explanation of the game.
  void Explain();
  // What the items of the Extra menu do.
  void ExplainExtra();
  // The about box.
  void About();
  // The best times of the three board sizes, as the scores file has them now.
  void BestTimes();
  // What the score book has to tell the player, each in a box.
  void ShowScoreNotes();
  // What the saved game has to tell the player, each in a box.
  void ShowKeeperNotes();

  TGameWindow* GameWindow = nullptr;
  // The best times in the data folder, read at the start.
  TScoreBook* Scores = nullptr;
  // The game in progress, kept in the state folder while it is played.
  TGameKeeper* Keeper = nullptr;
  // Whether what the reading at the start had to say has been shown.
  bool StartNotesShown = false;
};
