/*
 * Loads the score file anew and prints it as aligned rows, sending each failure to the error
 * stream with status 1 so that the output holds nothing but table rows.
 */
#include "app/scores_command.h"

#include <cerrno>
#include <string>

#include "app/command_io.h"
#include "core/scores.h"
#include "core/state_file.h"

int RunScoresCommand(std::FILE* out, std::FILE* err) {
  std::string dir = StateDir(TXdgKind::Data);
  if (dir.empty()) {
    std::fprintf(err, "getorde: geen map voor de beste tijden: %s\n",
                 StateDirProblem(TXdgKind::Data).c_str());
    return 1;
  }
  std::string path = dir + "/scores", error;
  // An empty optional means the reading failed; a table without entries is a success and prints
  // nothing.
  std::optional<TScoreTable> table = ReadScoreFile(path, &error);
  if (!table) {
    std::fprintf(err, "getorde: %s is onleesbaar (%s); het spel zet het opzij bij de start\n",
                 EscapeControls(path).c_str(), EscapeControls(error).c_str());
    return 1;
  }
  for (int16_t size = 3; size <= 5; ++size) {
    // Ranks restart for each size: the second 4x4 entry prints as "4x4  2" however many 3x3 rows
    // came before.
    int place = 0;
    for (const TScore& s : table->For(size))
      std::fprintf(out, "%dx%d %2d  %8s %5d stappen  %s\n", size, size, ++place,
                   FormatScoreTime(s.Seconds).c_str(), s.Moves, s.Date.c_str());
  }
  // A table that could not be written all is no success (a full disk, say).
  if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
  std::fputs(WriteFailedMessage(errno).c_str(), err);
  return 1;
}
