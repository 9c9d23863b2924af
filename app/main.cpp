// getorde: the sliding-tile puzzle in the terminal.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/build_config.h"
#include "app/command_io.h"
#include "app/puzzle_app.h"
#include "app/scores_command.h"
#include "app/solve_command.h"
#include "core/game_keeper.h"
#include "core/worker_thread.h"
#include "ui/system.h"
#include "ui/terminal_driver.h"

namespace {

constexpr char kUsage[] =
    "Gebruik: getorde [--new | --help | --version | --scores | --solve [--stats]]\n"
    "\n"
    "Getallenordenaar: schuif de getallen op volgorde, rij voor rij, met het lege\n"
    "vak rechtsonder. Klik een getal naast het lege vak aan of gebruik de\n"
    "pijltoetsen.\n"
    "\n"
    "Toetsen: pijltoetsen schuiven, F1 uitleg, F10 menu, Alt+P pauze,\n"
    "         Alt+T tip, Alt+Backspace zet terug, Alt+R zet opnieuw,\n"
    "         Alt+X afsluiten.\n"
    "\n"
    "  --new      begint een nieuw spel, ook als er een onafgemaakt spel bewaard is;\n"
    "             het spel wordt bewaard in $XDG_STATE_HOME/getorde/game\n"
    "             (~/.local/state/getorde/game) en bij de start voortgezet\n"
    "  --help     deze tekst\n"
    "  --version  de versie\n"
    "  --scores   de beste tijden per bordgrootte, uit\n"
    "             $XDG_DATA_HOME/getorde/scores (~/.local/share/getorde/scores)\n"
    "  --solve    lost borden van de standaardinvoer op, een per regel: de getallen\n"
    "             rij voor rij, 0 voor het lege vak; antwoord per regel: het aantal\n"
    "             zetten en de zetten als L R U D (de pijltoets), of 'unsolvable'\n"
    "  --stats    bij --solve: ook of het optimaal is, de knopen en de milliseconden\n";

constexpr char kVersion[] =
    "getorde " GETORDE_VERSION
    "\n"
    "Copyright (C) 2026 de makers van getorde\n"
    "Licentie MIT: <https://opensource.org/license/mit>.\n"
    "Dit is vrije software: u mag het vrijelijk wijzigen en verder verspreiden.\n"
    "Er is GEEN GARANTIE, voor zover de wet dit toestaat.\n";

// Prints a text on standard output; 0 when all of it was written, else 1 with the reason on
// standard error (a full disk or a closed standard output is no success).
int PrintText(const char* text) {
  int error = EBADF;
  if (!ClosedAtStart().Out) {
    // A failed fputs sets the error flag too.
    std::fputs(text, stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    error = errno;
  }
  std::fputs(WriteFailedMessage(error).c_str(), stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ReopenClosedStreams();
  // A file that grows past the size limit fails to write (EFBIG), which every writer handles,
  // instead of killing the program with the terminal still raw.
  signal(SIGXFSZ, SIG_IGN);
  if (int status = 0; RunSolveCommandLine(argc, argv, &status)) return status;
  bool newGame = false;
  if (argc > 1) {
    // One option at most; anything else is named in the error.
    const char* bad = argc > 2 ? argv[2] : nullptr;
    if (!bad && std::strcmp(argv[1], "--help") == 0) {
      return PrintText(kUsage);
    }
    if (!bad && std::strcmp(argv[1], "--version") == 0) {
      return PrintText(kVersion);
    }
    if (!bad && std::strcmp(argv[1], "--new") == 0) {
      newGame = true;
    } else if (!bad && std::strcmp(argv[1], "--scores") == 0) {
      if (!ClosedAtStart().Out) return RunScoresCommand(stdout, stderr);
      std::fputs(WriteFailedMessage(EBADF).c_str(), stderr);
      return 1;
    }
    if (!newGame) {
      if (!bad || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "--version") != 0 &&
                   std::strcmp(argv[1], "--scores") != 0 && std::strcmp(argv[1], "--new") != 0))
        bad = argv[1];
      std::fprintf(stderr, "getorde: onbekend argument '%s'\n", EscapeControls(bad).c_str());
      std::fputs("Probeer 'getorde --help'.\n", stderr);
      return 2;
    }
  }

  std::string why;
  TTerminalDriver driver;
  if (!driver.Open(&why)) {
    std::fprintf(stderr, "getorde: %s\n", why.c_str());
    return 1;
  }
  SetDriver(&driver);
  // Seeded before the application exists: building it already draws the first board.
  Randomize();
  new TPuzzleApp(newGame);
  // The game in progress is written when a signal ends or suspends the program.
  TTerminalDriver::SetKeepHook(&TGameKeeper::SaveFromSignal);
  Application->Run();
  TTerminalDriver::SetKeepHook(nullptr);
  TProgram* app = Application;
  delete app;
  SetDriver(nullptr);
  driver.Close();
  // A cancelled search may still be ending on its thread: the terminal is given back, so
  // end without waiting for it (and without tearing down what it still uses).
  if (RunningDetachedWorkers() > 0) {
    std::fflush(nullptr);
    _exit(0);
  }
  return 0;
}
