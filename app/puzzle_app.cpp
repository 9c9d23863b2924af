#include "app/puzzle_app.h"

#include "app/info_status_line.h"
#include "app/menus.h"
#include "app/title_menu_bar.h"
#include "core/game_record.h"
#include "core/state_file.h"
#include "dialogs/best_times_dialog.h"
#include "game/commands.h"
#include "ui/desktop.h"
#include "ui/system.h"

TPuzzleApp::TPuzzleApp(bool newGame) {
  InitApplication();
  // Read before the first game, so that an unreadable file is moved aside at once.
  Scores = new TScoreBook(StateDir(TXdgKind::Data));
  Scores->Load();
  GameWindow = new TGameWindow(Desktop->GetExtent());
  // A refused window has been freed already; never keep a pointer to it.
  if (!InsertWindow(GameWindow)) {
    GameWindow = nullptr;
    return;
  }
  GameWindow->SetScores(Scores);
  // The saved game: taken up when it is unfinished, else its settings for a fresh board.
  Keeper = new TGameKeeper(StateDir(TXdgKind::State));
  TGameStore::TLoad load = Keeper->Load();
  if (load.Game) {
    TSavedGame record = std::move(*load.Game);
    if (newGame) record.Game.reset();
    RestoreSession(GameWindow->Session(), record, Random);
  }
  Keeper->ServeSignals();
  Keeper->Notice(GameWindow->Session(), GetMonotonicMs());
  GameWindow->SetInfoSink([](std::string_view text, std::string_view busy) {
    if (auto* line = dynamic_cast<TInfoStatusLine*>(StatusLine)) line->SetInfoText(text, busy);
  });
  GameWindow->UpdateStatus();
}

TPuzzleApp::~TPuzzleApp() {
  if (Keeper && GameWindow) {
    Keeper->Notice(GameWindow->Session(), GetMonotonicMs());
    Keeper->SaveNow();
  }
  delete Keeper;
  Keeper = nullptr;
  delete GameWindow;
  GameWindow = nullptr;
  delete Scores;
  Scores = nullptr;
}

void TPuzzleApp::HandleEvent(TEvent& event) {
  TApplication::HandleEvent(event);
  if (event.What != evCommand) return;
  switch (event.Command) {
    case cmExplain:
      Explain();
      ClearEvent(event);
      break;
    case cmExplainExtra:
      ExplainExtra();
      ClearEvent(event);
      break;
    case cmAbout:
      About();
      ClearEvent(event);
      break;
    case cmBestTimes:
      BestTimes();
      ClearEvent(event);
      break;
  }
}

void TPuzzleApp::Idle() {
  // The first wait for input: the game is on the screen, and the notes of the start come.
  if (!StartNotesShown) {
    StartNotesShown = true;
    ShowScoreNotes();
  }
  if (GameWindow) GameWindow->Idle();
  if (Keeper && GameWindow) {
    const int64_t now = GetMonotonicMs();
    Keeper->Notice(GameWindow->Session(), now);
    Keeper->Poll(now);
    // What the start found, or a save that failed, is said once, when no box is open.
    if (TopView() == this) ShowKeeperNotes();
  }
}

int TPuzzleApp::IdleWaitLimit() {
  // A save due is a time to wake up at.
  return EarlierWaitLimit(GameWindow ? GameWindow->WaitLimit() : -1,
                          Keeper ? Keeper->WaitLimit(GetMonotonicMs()) : -1);
}

void TPuzzleApp::GetEvent(TEvent& event) {
  TApplication::GetEvent(event);
  if (GameWindow) GameWindow->Interrupt(event);
}

void TPuzzleApp::InitMenuBar() {
  TRect r = GetExtent();
  r.B.Y = r.A.Y + 1;
  MenuBar = new TTitleMenuBar(r, NewPuzzleMenus());
}

void TPuzzleApp::InitStatusLine() {
  TRect r = GetExtent();
  r.A.Y = r.B.Y - 1;
  StatusLine = new TInfoStatusLine(r, NewPuzzleStatusDefs());
}

void TPuzzleApp::ShowScoreNotes() {
  for (const std::string& note : Scores->TakeNotes()) ShowNotice(note);
}

void TPuzzleApp::ShowKeeperNotes() {
  if (!Keeper) return;
  for (const std::string& note : Keeper->TakeNotes()) ShowNotice(note);
}

void TPuzzleApp::BestTimes() {
  // Another game may have added records since the start.
  Scores->Load();
  ShowScoreNotes();
  std::array<std::vector<TBestTime>, 3> entries;
  for (int16_t size = 3; size <= 5; ++size)
    for (const TScore& score : Scores->Table().For(size))
      entries[size - 3].push_back({FormatScoreTime(score.Seconds), score.Moves, score.Date});
  // It opens on the board size being played.
  ExecuteDialog(new TBestTimesDialog(
                    entries, GameWindow ? GameWindow->Session().Settings().BoardSize : int16_t{4}),
                nullptr);
}
