// Threads the program starts for work in the background. They start with every asynchronous
// signal blocked, so that Ctrl+C, a hang-up, a stop or a resize reaches the main thread only
// and its handlers never run on a thread that is busy with the work. Faults that a thread
// causes itself (a bad access, a division by zero) still reach that thread.
#pragma once

#include <signal.h>

#include <functional>
#include <thread>
#include <utility>

// While it lives, the calling thread blocks every signal that is not a fault of its own.
class TAsyncSignalsBlocked {
 public:
  TAsyncSignalsBlocked();
  ~TAsyncSignalsBlocked();
  TAsyncSignalsBlocked(const TAsyncSignalsBlocked&) = delete;
  TAsyncSignalsBlocked& operator=(const TAsyncSignalsBlocked&) = delete;

 private:
  sigset_t Old;
};

// Starts a thread that runs f(args...) with the asynchronous signals blocked (it inherits the
// mask at creation, so no signal can reach it before it runs).
template <class F, class... Args>
std::thread StartWorkerThread(F&& f, Args&&... args) {
  TAsyncSignalsBlocked blocked;
  return std::thread(std::forward<F>(f), std::forward<Args>(args)...);
}

// Starts `work` on such a thread that nobody joins: the caller goes on at once, and the
// process may end while it runs.
void StartDetachedWorker(std::function<void()> work);
// The detached workers still running.
int RunningDetachedWorkers();
// Waits until no detached worker runs, for at most `timeoutMs` of real time when that is not
// negative; false when one still runs.
bool WaitForDetachedWorkers(int timeoutMs = -1);
