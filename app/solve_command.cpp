#include "app/solve_command.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_io.h"
#include "core/state_file.h"
#include "solver/solver.h"

namespace {

// Longer lines are refused unread: a 5x5 board needs at most 25 * 3 characters.
constexpr size_t kMaxLine = 1000;

// Reads one line into `line`, without its end; false at the end of the input. A line longer
// than kMaxLine is read to its end but only its start is kept, and `tooLong` is set.
bool ReadLine(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  int c;
  bool any = false;
  while ((c = in.get()) != EOF) {
    any = true;
    if (c == '\n') return true;
    if (line.size() < kMaxLine)
      line.push_back(static_cast<char>(c));
    else
      tooLong = true;
  }
  return any;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The board on `line`, or an empty text with `why` saying what is wrong.
bool ParseBoard(const std::string& line, TPuzzle& puzzle, std::string& why) {
  std::vector<int16_t> values;
  size_t at = 0;
  while (at < line.size()) {
    if (IsBlank(line[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    std::string token = line.substr(at, end - at);
    at = end;
    if (token.find_first_not_of("0123456789") != std::string::npos) {
      why = "'" + token + "' is geen getal";
      return false;
    }
    // More than two digits (after leading zeros) is out of range for any board.
    size_t first = token.find_first_not_of('0');
    std::string digits = first == std::string::npos ? "0" : token.substr(first);
    values.push_back(digits.size() > 2 ? int16_t{999} : static_cast<int16_t>(std::stoi(digits)));
  }
  const int count = static_cast<int>(values.size());
  if (count != 9 && count != 16 && count != 25) {
    why = std::to_string(count) + " getallen; een bord heeft er 9, 16 of 25";
    return false;
  }
  std::vector<bool> seen(count, false);
  for (int16_t v : values) {
    if (v >= count) {
      why = "getal buiten 0 ... " + std::to_string(count - 1);
      return false;
    }
    if (seen[v]) {
      why = std::to_string(v) + " staat er twee keer in";
      return false;
    }
    seen[v] = true;
  }
  puzzle = TPuzzle(static_cast<int16_t>(count == 9 ? 3 : count == 16 ? 4 : 5));
  return puzzle.Assign(values.data(), count);
}

}  // namespace

int SolveBoards(std::istream& in, std::ostream& out, std::ostream& err, bool stats,
                TSolver& solver) {
  int status = 0;
  std::string line;
  bool tooLong = false;
  // Each answer is written and flushed at once; once one cannot be, the run ends: the answers
  // would be lost.
  auto written = [&] {
    out.flush();
    if (out) return true;
    err << WriteFailedMessage(errno) << std::flush;
    return false;
  };
  for (long number = 1; ReadLine(in, line, tooLong); ++number) {
    if (!tooLong && line.find_first_not_of(" \t\r") == std::string::npos) continue;
    TPuzzle puzzle;
    std::string why = "langer dan " + std::to_string(kMaxLine) + " tekens";
    if (tooLong || !ParseBoard(line, puzzle, why)) {
      // The line is the user's: its bytes are shown, but none of them acts on the terminal.
      err << "getorde: regel " << number << ": " << EscapeControls(why) << "\n";
      out << "error\n";
      if (!written()) return 1;
      status = 1;
      continue;
    }
    // The tables are loaded or built first, so that the time is the search's own.
    solver.Prepare(puzzle.Size());
    auto start = std::chrono::steady_clock::now();
    TSolveResult result = solver.Solve(puzzle);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!result.Solvable) {
      out << "unsolvable\n";
      if (!written()) return 1;
      continue;
    }
    out << result.Moves.size() << ' ' << MovesText(result.Moves);
    if (stats) {
      char time[32];
      std::snprintf(time, sizeof time, "%.1f", ms);
      out << ' ' << (result.Optimal ? "optimal" : "suboptimal") << ' ' << result.Nodes << ' '
          << time;
    }
    out << '\n';
    if (!written()) return 1;
  }
  // The input ended with an error rather than at its end: the boards after it are lost.
  if (in.bad()) {
    auto* reader = dynamic_cast<TDescriptorReadBuf*>(in.rdbuf());
    err << ReadFailedMessage(reader && reader->Error() ? reader->Error() : EIO) << std::flush;
    return 1;
  }
  return status;
}

bool RunSolveCommandLine(int argc, char** argv, int* status) {
  bool solve = false, stats = false;
  for (int i = 1; i < argc; ++i) {
    solve = solve || std::strcmp(argv[i], "--solve") == 0;
    stats = stats || std::strcmp(argv[i], "--stats") == 0;
  }
  if (!solve && !stats) return false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--solve") != 0 && std::strcmp(argv[i], "--stats") != 0) {
      std::fprintf(stderr, "getorde: onbekend argument '%s' bij --solve\n",
                   EscapeControls(argv[i]).c_str());
      *status = 2;
      return true;
    }
  }
  if (!solve) {
    std::fputs("getorde: --stats hoort bij --solve\n", stderr);
    *status = 2;
    return true;
  }
  // A closed standard input or output is no empty one: nothing could be read or written.
  if (ClosedAtStart().In || ClosedAtStart().Out) {
    std::fputs((ClosedAtStart().In ? ReadFailedMessage(EBADF) : WriteFailedMessage(EBADF)).c_str(),
               stderr);
    *status = 1;
    return true;
  }
  // Standard input read with read(2), so that a read error (a directory, say) is told from the
  // end of the input.
  TDescriptorReadBuf input(0);
  std::istream in(&input);
  TSolver solver(StateDir(TXdgKind::Cache));
  *status = SolveBoards(in, std::cout, std::cerr, stats, solver);
  return true;
}
