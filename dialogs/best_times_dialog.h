// The best-times dialog ("Beste tijden"): what counts as a record, then the ten best games of
// one board size at a time (rank, time, moves, date, under headings), buttons that turn to
// another size, and an OK button. It shows plain data: the game composes the entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/static_text.h"
#include "ui/window.h"

extern const std::string_view BestTimesHeader;

// One entry of the table: the play time as the game writes it ("01:23", "1:02:03"), the
// moves and the date (YYYY-MM-DD).
struct TBestTime {
  std::string Time;
  int Moves = 0;
  std::string Date;
};

// The buttons that turn to the 3x3, 4x4 and 5x5 page send these commands.
enum : uint16_t { cmBestTimesPage3 = 120, cmBestTimesPage4 = 121, cmBestTimesPage5 = 122 };

// The widest the dialog gets, and the width of the table.
inline constexpr int16_t kBestTimesWidth = 76;
inline constexpr int kBestTimesTableWidth = 34;

class TBestTimesDialog : public TDialog {
 public:
  // `entries[i]`: the entries of the (3 + i) x (3 + i) board, best first, at most ten. Opens
  // on the page of `size` (3 to 5). Centred in the desktop, and as wide as it allows up to
  // kBestTimesWidth; the explanation at the top only where the desktop has the rows for it.
  TBestTimesDialog(const std::array<std::vector<TBestTime>, 3>& entries, int16_t size);

  void HandleEvent(TEvent& event) override;
  // Shows the page of an n x n board.
  void ShowPage(int16_t n);
  int16_t Page() const { return page_; }

  // The table's rows for `entries`: the headings, then ten rows (the first "(nog geen)"
  // when there are none), each kBestTimesTableWidth columns wide.
  static std::vector<std::string> TableRows(const std::vector<TBestTime>& entries);

 private:
  std::array<std::vector<TBestTime>, 3> entries_;
  int16_t page_ = 4;
  // The line naming the page's size, and one static text per table row.
  TStaticText* sizeLine_ = nullptr;
  std::vector<TStaticText*> rows_;
};

// A notice with an OK button, centred in the desktop and wide enough for a file name: four
// lines of 73 columns. The text is shown as it is (a '%' in it is no placeholder).
void ShowNotice(std::string_view text);
