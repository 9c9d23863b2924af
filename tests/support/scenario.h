// Drives a whole program through the headless driver. The program runs on a thread of its
// own, but only one side runs at a time: each call below hands control to the program
// until it waits for input again with nothing queued, so a test reads like a session at
// the keyboard and can look at the screen between steps, also inside modal dialogs.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "ui/headless_driver.h"
#include "ui/program.h"

class Scenario {
 public:
  explicit Scenario(int width = 80, int height = 25, uint32_t seed = 12345);
  // Ends a program that is still running (Alt+X and, failing that, cmQuit).
  ~Scenario();

  // Seeds the generator from the driver, creates the program with `make` on the program's
  // thread, runs it, and returns once it first waits for input. The game an earlier program of
  // the run saved is forgotten first, unless KeepSavedGame.
  void Start(std::function<TProgram*()> make);

  // Each of these queues input and lets the program handle it.
  void Key(uint16_t keyCode);
  void Keys(std::initializer_list<uint16_t> keyCodes);
  void Click(int x, int y);
  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(int x, int y);
  void Command(uint16_t command);
  void Resize(int width, int height);
  // Lets the clock run on by `ms` and the program notice it.
  void Advance(int ms);
  void SetTime(int hour, int minute, int second, int hundredths = 0);
  // Runs `action` on the program's thread, between two events.
  void OnProgram(const std::function<void()>& action);

  // The presented screen.
  std::string Row(int y) const { return Driver.Row(y); }
  std::string Text(int x, int y, int count) const { return Driver.Text(x, y, count); }
  uint8_t Attr(int x, int y) const { return Driver.AttrAt(x, y); }
  bool Finished() const { return Done; }
  int ExitCommand() const { return EndCommand; }

  THeadlessDriver Driver;
  // Start takes up what an earlier program saved, as a next run of the game would.
  bool KeepSavedGame = false;

 private:
  enum class Turn { Test, Program };
  // Hands control to the program and waits until it waits for input (or ends).
  void Settle();
  void ProgramWaits();

  std::thread Thread;
  std::mutex Mutex;
  std::condition_variable Changed;
  Turn Whose = Turn::Test;
  bool Done = false;
  bool Started = false;
  int EndCommand = 0;
  std::function<void()> Pending;
};
