/*
 * Runs a program on its own thread and drives it from the test in strict turns. Whose, guarded by
 * Mutex and signalled through Changed, says which side may run. Input calls queue something in the
 * driver and then hand over the turn in Settle, which returns once the program waits for input
 * again or has ended. Start must come first for input to be processed.
 */
#include "support/scenario.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ui/system.h"

Scenario::Scenario(int width, int height, uint32_t seed) : Driver(width, height) {
  Driver.Seed = seed;
  Driver.OnWait = [this] { ProgramWaits(); };
  SetDriver(&Driver);
}

// Each round can close one more nested dialog or menu. A program still running after eight rounds
// aborts the process, since joining its thread would block forever.
Scenario::~Scenario() {
  // Close whatever is open, then quit.
  for (int i = 0; i < 8 && Started && !Done; ++i) {
    Key(kbEsc);
    Key(kbAltX);
    if (!Done) Command(cmQuit);
  }
  if (Started && !Done) {
    std::fprintf(stderr, "scenario: the program does not end\n");
    std::abort();
  }
  if (Thread.joinable()) Thread.join();
  SetDriver(nullptr);
}

void Scenario::Start(std::function<TProgram*()> make) {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && !KeepSavedGame) {
    std::error_code ignored;
    std::filesystem::remove(std::string(state) + "/getorde/game", ignored);
  }
  Started = true;
  // Set before the thread exists, so its first wait passes at once and the wait below cannot end
  // early.
  Whose = Turn::Program;
  Thread = std::thread([this, make] {
    {
      std::unique_lock lock(Mutex);
      Changed.wait(lock, [this] { return Whose == Turn::Program; });
    }
    Randomize();
    TProgram* program = make();
    program->Run();
    EndCommand = program->EndState;
    delete program;
    // Hands over the turn for the last time; without this a test blocked in Settle would never
    // wake.
    std::unique_lock lock(Mutex);
    Done = true;
    Whose = Turn::Test;
    Changed.notify_all();
  });
  std::unique_lock lock(Mutex);
  Changed.notify_all();
  Changed.wait(lock, [this] { return Whose == Turn::Test; });
}

void Scenario::ProgramWaits() {
  std::unique_lock lock(Mutex);
  Whose = Turn::Test;
  Changed.notify_all();
  Changed.wait(lock, [this] { return Whose == Turn::Program; });
  if (Pending) {
    // Emptied and unlocked before the call, because an action that itself waits for input
    // re-enters this function, which locks Mutex again and must not find the same action.
    auto action = std::move(Pending);
    Pending = nullptr;
    lock.unlock();
    action();
  }
}

void Scenario::Settle() {
  if (!Started || Done) return;
  std::unique_lock lock(Mutex);
  Whose = Turn::Program;
  Changed.notify_all();
  Changed.wait(lock, [this] { return Whose == Turn::Test; });
}

void Scenario::Key(uint16_t keyCode) {
  Driver.PushKey(keyCode);
  Settle();
}

void Scenario::Keys(std::initializer_list<uint16_t> keyCodes) {
  for (uint16_t k : keyCodes) Key(k);
}

void Scenario::Click(int x, int y) {
  MouseDown(x, y);
  MouseUp(x, y);
}

static TEvent MouseEventAt(uint16_t what, int x, int y, uint8_t buttons) {
  return TEvent::MouseAt(what, TPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, buttons);
}

void Scenario::MouseDown(int x, int y) {
  Driver.PushEvent(MouseEventAt(evMouseDown, x, y, mbLeftButton));
  Settle();
}

// The left button counts as held, so this is a drag.
void Scenario::MouseMove(int x, int y) {
  Driver.PushEvent(MouseEventAt(evMouseMove, x, y, mbLeftButton));
  Settle();
}

void Scenario::MouseUp(int x, int y) {
  Driver.PushEvent(MouseEventAt(evMouseUp, x, y, 0));
  Settle();
}

void Scenario::Command(uint16_t command) {
  OnProgram([command] {
    if (Application) Application->PutEvent(TEvent::Cmd(command));
  });
}

void Scenario::Resize(int width, int height) {
  Driver.Resize(width, height);
  Settle();
}

void Scenario::Advance(int ms) {
  Driver.Advance(ms);
  Settle();
}

void Scenario::SetTime(int hour, int minute, int second, int hundredths) {
  Driver.SetTime(hour, minute, second, hundredths);
  Settle();
}

// Without a running program the action runs directly on the caller's thread.
void Scenario::OnProgram(const std::function<void()>& action) {
  if (!Started || Done) {
    action();
    return;
  }
  {
    std::unique_lock lock(Mutex);
    Pending = action;
  }
  Settle();
}
