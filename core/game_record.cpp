/*
 * Turns a session into a plain record and a record back into a session. A solved board leaves the
 * play part of the record empty. On the way back the history and redo lists are joined into one
 * path and tried on a scratch session, so the caller's session takes the game up only after that
 * path has led to the recorded board.
 */
#include "core/game_record.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

TSavedSettings SavedSettingsOf(const TGameSettings& settings) {
  return {settings.BoardSize, settings.MustSolve, settings.ShowMoves, settings.ShowTime};
}

TGameSettings GameSettingsOf(const TSavedSettings& settings) {
  return {settings.BoardSize, settings.MustSolve, settings.ShowMoves, settings.ShowTime};
}

TSavedGame RecordOf(const TGameSession& session) {
  TSavedGame record;
  record.Settings = SavedSettingsOf(session.Settings());
  if (session.IsSolved()) return record;
  TSavedPlay play;
  play.Start = session.Start();
  play.Board = session.Puzzle();
  // Both spans look into the session's single path: with L U R and two moves made, History gets L
  // U and Redo gets R.
  const std::span<const TMove> made = session.History(), redo = session.RedoMoves();
  play.History.assign(made.begin(), made.end());
  play.Redo.assign(redo.begin(), redo.end());
  // The count is never below the moves made (a count capped at its largest value may be).
  play.Moves = std::max<int32_t>(session.Moves(), static_cast<int32_t>(play.History.size()));
  play.PlayMillis = std::clamp<int64_t>(session.Clock().Ms(), 0, kMaxPlayMillis);
  play.Assisted = session.Assisted();
  play.FromPermutation = session.Permuted();
  record.Game = std::move(play);
  return record;
}

bool RestoreSession(TGameSession& session, const TSavedGame& record, const TRandomDraw& draw) {
  const TGameSettings settings = GameSettingsOf(record.Settings);
  const TSavedPlay* play = record.Game ? &*record.Game : nullptr;
  if (play && !play->Solved()) {
    std::vector<TMove> path = play->History;
    path.insert(path.end(), play->Redo.begin(), play->Redo.end());
    // A record may count further than the session's 16 bits: 40000 becomes 32767 here instead of
    // wrapping to a negative number.
    const int16_t moves = static_cast<int16_t>(std::min<int32_t>(play->Moves, INT16_MAX));
    // A copy first: a record whose board does not follow from its start changes nothing.
    TGameSession taken(settings);
    // The trial gets a copy of the path, since the second call moves it away.
    if (taken.TakeUp(settings, play->Start, play->FromPermutation, path, play->History.size(),
                     moves, play->PlayMillis, play->Assisted) &&
        taken.Puzzle() == play->Board)
      return session.TakeUp(settings, play->Start, play->FromPermutation, std::move(path),
                            play->History.size(), moves, play->PlayMillis, play->Assisted);
  }
  // Only the settings, and a fresh board with them.
  if (!session.ChangeSettings(settings, draw)) session.NewGame(draw);
  return false;
}
