#include "core/game_keeper.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "core/game_record.h"
#include "core/state_file.h"

namespace {

// Just after the second begins, as the loop's own wake-up.
constexpr int64_t kSaveSlackMs = 10;

std::atomic<TGameKeeper*> gSignalKeeper{nullptr};

}  // namespace

int EarlierWaitLimit(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

TGameKeeper::TGameKeeper(std::string dir) : Store(dir), DirPath(std::move(dir)) {
  FilePath = Store.Path();
  // A name the cleaning of leftover temporary files knows: ".tmp-", the pid, six characters.
  TempPath = FilePath + ".tmp-" + std::to_string(getpid()) + "-signal";
}

TGameKeeper::~TGameKeeper() {
  TGameKeeper* self = this;
  gSignalKeeper.compare_exchange_strong(self, nullptr);
}

void TGameKeeper::Notice(const TGameSession& session, int64_t nowMs) {
  TSavedGame record = RecordOf(session);
  if (Latest && *Latest == record) return;
  // The play clock going on alone is written with the next change or on the way out, not
  // every second.
  const bool onlyTime = Latest && Latest->Game && record.Game && [&] {
    TSavedGame same = record;
    same.Game->PlayMillis = Latest->Game->PlayMillis;
    return same == *Latest;
  }();
  Latest = std::move(record);
  // Due at the start of a whole second, between one and two seconds on: the event loop wakes
  // just after it anyway for the play clock, so a save costs no wake-up of its own.
  if (Due < 0 && !onlyTime) Due = (nowMs / 1000 + kSaveDelayMs / 1000) * 1000;
  if (Store.Ownership() != TGameStore::TOwnership::Owner) return;
  std::string why;
  if (!CheckSavedGame(*Latest, &why)) return;
  const int next = Ready.load() == 0 ? 1 : 0;
  Texts[next] = FormatSavedGame(*Latest);
  Ready.store(next);
  SignalWrote.store(-1);
}

void TGameKeeper::Poll(int64_t nowMs) {
  if (Due >= 0 && nowMs >= Due) SaveNow();
}

int TGameKeeper::WaitLimit(int64_t nowMs) const {
  if (Due < 0) return -1;
  if (nowMs >= Due) return 0;
  return static_cast<int>(std::min<int64_t>(Due + kSaveSlackMs - nowMs, kSaveDelayMs));
}

TGameStore::TSaveResult TGameKeeper::SaveNow() {
  Due = -1;
  if (!Latest) return TGameStore::TSaveResult::Unchanged;
  const int ready = Ready.load();
  const TGameStore::TSaveResult result = Store.Save(*Latest);
  // The file holds the latest text now: a signal need not write it again.
  if (result == TGameStore::TSaveResult::Saved || result == TGameStore::TSaveResult::Unchanged)
    SignalWrote.store(ready);
  return result;
}

void TGameKeeper::ServeSignals() {
  gSignalKeeper.store(this);
}

void TGameKeeper::SaveFromSignal() {
  TGameKeeper* keeper = gSignalKeeper.load();
  if (!keeper || keeper->Store.Ownership() != TGameStore::TOwnership::Owner) return;
  const int ready = keeper->Ready.load();
  if (ready < 0 || keeper->SignalWrote.load() == ready) return;
  const std::string& text = keeper->Texts[ready];
  if (WriteFileFromSignal(keeper->FilePath.c_str(), keeper->TempPath.c_str(),
                          keeper->DirPath.c_str(), text.data(), text.size()))
    keeper->SignalWrote.store(ready);
}
