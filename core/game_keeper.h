// TGameKeeper: keeps the game in progress in the saved game while it is played. A change is
// written within kSaveDelayMs, several changes in that time at once; the owner of the file can
// also write the latest state from a signal handler (the program ends or is suspended), with
// async-signal-safe calls only. The times are passed in, so that it runs on virtual time too.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/game_session.h"
#include "core/saved_game.h"

// How long after a change the game is written at the latest: at the start of the second whole
// second after it.
constexpr int64_t kSaveDelayMs = 2000;

// The earlier of two wait limits in milliseconds, where a negative one is none.
int EarlierWaitLimit(int a, int b);

class TGameKeeper {
 public:
  // `dir` is the state folder; empty when there is none.
  explicit TGameKeeper(std::string dir);
  // No longer the one a signal writes.
  ~TGameKeeper();
  TGameKeeper(const TGameKeeper&) = delete;
  TGameKeeper& operator=(const TGameKeeper&) = delete;

  // The saved game, claiming the file first (see TGameStore::Load).
  TGameStore::TLoad Load() { return Store.Load(); }
  // Looks at the game as it is now: when it differs from what was last noticed, the latest
  // state for a signal is made ready and a write is due kSaveDelayMs after the first change
  // not written yet. The play time alone going on makes no write due: it is written with the
  // next change, and on the way out.
  void Notice(const TGameSession& session, int64_t nowMs);
  // Writes the latest state when a write is due at `nowMs`.
  void Poll(int64_t nowMs);
  // Milliseconds from `nowMs` until a write is due (0: now), just after its second begins as
  // the play clock's wake-up; -1 when none is pending.
  int WaitLimit(int64_t nowMs) const;
  bool SavePending() const { return Due >= 0; }
  // Writes the latest state now, when it differs from what is on disk.
  TGameStore::TSaveResult SaveNow();

  // Makes this keeper the one that SaveFromSignal writes; only one at a time.
  void ServeSignals();
  // Writes the latest state of the keeper that serves signals, when it owns the file and the
  // state differs from what it wrote last. Async-signal-safe: to be called from the handler
  // of a signal that interrupted the thread that calls Notice (the main thread).
  static void SaveFromSignal();

  // What the player has not been told yet (see TGameStore::TakeNotes).
  std::vector<std::string> TakeNotes() { return Store.TakeNotes(); }
  const TGameStore& GameStore() const { return Store; }

 private:
  TGameStore Store;
  std::optional<TSavedGame> Latest;
  int64_t Due = -1;
  // The latest state's text, for a signal handler: two buffers, the one `Ready` names complete
  // and never written to while it is named; the other is filled and then named.
  std::string Texts[2];
  std::atomic<int> Ready{-1};
  // What a signal wrote last: the same text is not written twice.
  std::atomic<int> SignalWrote{-1};
  std::string FilePath, TempPath, DirPath;
};
