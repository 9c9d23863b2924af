// The best-times dialog ("Beste tijden"): what counts as a record, then the ten best games of
// each board size side by side, and an OK button. It shows plain texts: the game composes
// the entries.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

extern const std::string_view BestTimesHeader;

// The dialog's size: it fits the desktop of an 80 x 25 screen.
inline constexpr int16_t kBestTimesWidth = 80;
inline constexpr int16_t kBestTimesHeight = 21;
// The width of one entry, and of each of the three columns.
inline constexpr int kBestTimesColumn = 25;

class TBestTimesDialog : public TDialog {
 public:
  // `entries[i]`: the entries of the (3 + i) x (3 + i) board, best first, at most ten of
  // `kBestTimesColumn` characters each. Centred in the desktop.
  explicit TBestTimesDialog(const std::array<std::vector<std::string>, 3>& entries);
};

// A notice with an OK button, centred in the desktop and wide enough for a file name: four
// lines of 73 columns. The text is shown as it is (a '%' in it is no placeholder).
void ShowNotice(std::string_view text);
