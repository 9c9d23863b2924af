/*
 * Runs work on threads that nobody joins and counts them under one mutex. StartDetachedWorker
 * raises the count, the thread lowers it and wakes waiters once its work returns, and the
 * remaining functions read it or wait for zero.
 */
#include "core/worker_thread.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// What the detached workers share. Never destroyed: a worker may still end after the
// program's static objects are gone.
struct TDetached {
  std::mutex Mutex;
  std::condition_variable Ended;
  int Running = 0;
};

TDetached& Detached() {
  static TDetached* detached = new TDetached;
  return *detached;
}

}  // namespace

TAsyncSignalsBlocked::TAsyncSignalsBlocked() {
  sigset_t set;
  sigfillset(&set);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&set, fault);
  pthread_sigmask(SIG_BLOCK, &set, &Old);
}

TAsyncSignalsBlocked::~TAsyncSignalsBlocked() {
  // Restores the saved mask instead of unblocking, so signals the caller had already blocked stay
  // blocked.
  pthread_sigmask(SIG_SETMASK, &Old, nullptr);
}

void StartDetachedWorker(std::function<void()> work) {
  TDetached& d = Detached();
  {
    std::lock_guard lock(d.Mutex);
    // Counted before the thread exists, so a wait right after this call cannot miss it.
    ++d.Running;
  }
  try {
    StartWorkerThread([&d, work = std::move(work)] {
      work();
      std::lock_guard lock(d.Mutex);
      // Zero means the work has returned; the thread may still be destroying its captures.
      --d.Running;
      d.Ended.notify_all();
    }).detach();
  } catch (...) {
    std::lock_guard lock(d.Mutex);
    // No thread started, so nothing else would lower the count.
    --d.Running;
    throw;
  }
}

int RunningDetachedWorkers() {
  TDetached& d = Detached();
  std::lock_guard lock(d.Mutex);
  return d.Running;
}

bool WaitForDetachedWorkers(int timeoutMs) {
  TDetached& d = Detached();
  std::unique_lock lock(d.Mutex);
  auto none = [&d] { return d.Running == 0; };
  if (timeoutMs < 0) {
    d.Ended.wait(lock, none);
    return true;
  }
  return d.Ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), none);
}
