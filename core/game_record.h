// The game session as the saved game keeps it, and back: what is saved when the program ends
// and taken up again at the next start.
#pragma once

#include "core/game_session.h"
#include "core/saved_game.h"

TSavedSettings SavedSettingsOf(const TGameSettings& settings);
TGameSettings GameSettingsOf(const TSavedSettings& settings);

// The record of `session`: its settings, and the game in progress unless it is solved (a
// solved game is over, so a new start does not take it up).
TSavedGame RecordOf(const TGameSession& session);

// Takes up the game of `record` in `session` as it was: its settings, the start, the board, the
// moves that can be taken back and made again, the count, the play time (stopped until the
// next move), the assisted and permutation flags. Else (no game, a solved one, or one that
// does not fit its settings) false: the session takes the settings and a fresh board drawn by
// `draw`.
bool RestoreSession(TGameSession& session, const TSavedGame& record, const TRandomDraw& draw);
