#include "dialogs/best_times_dialog.h"

#include <algorithm>

#include "dialogs/message_box.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/program.h"
#include "ui/static_text.h"

using namespace std::string_view_literals;

const std::string_view BestTimesHeader =
    "De tien snelste opgeloste spellen van elke bordgrootte. Spellen waarin Tip of Oplossen "
    "is gebruikt, en spellen zonder \"Spel moet uitkomen\" (een willekeurige beginstand), "
    "tellen niet mee."sv;

namespace {

constexpr int kRows = 10;
constexpr int16_t kNoticeWidth = 78;
constexpr int16_t kNoticeHeight = 9;
// Below the table: an empty row, the buttons (two rows) and the frame.
constexpr int kBelowTable = 4;

// A rectangle of the given size centred in the desktop.
TRect CentredInDesktop(int16_t width, int16_t height) {
  TRect d = Desktop->GetExtent();
  int16_t x = static_cast<int16_t>((d.B.X - d.A.X - width) / 2);
  int16_t y = static_cast<int16_t>((d.B.Y - d.A.Y - height) / 2);
  return TRect(x, y, x + width, y + height);
}

// `text` right-aligned in `width` columns (cut when longer).
std::string Right(std::string_view text, size_t width) {
  text = text.substr(0, width);
  return std::string(width - text.size(), ' ') + std::string(text);
}

// A table row: rank, time, moves, date, two blanks apart.
std::string Row(std::string_view rank, std::string_view time, std::string_view moves,
                std::string_view date) {
  std::string row = Right(rank, 3) + "  " + Right(time, 8) + "  " + Right(moves, 7) + "  " +
                    std::string(date.substr(0, 10));
  row.resize(kBestTimesTableWidth, ' ');
  return row;
}

// The dialog's width for the desktop's, and its height with and without the explanation.
int16_t DialogWidth() {
  return static_cast<int16_t>(std::clamp<int>(Desktop->Size.X, 40, kBestTimesWidth));
}
int HeaderRows(int16_t width) {
  return TStaticText::LineCount(BestTimesHeader, width - 4);
}
// Rows: the frame and an empty row, [the explanation and an empty row,] the size, the table
// (headings and ten rows), then what comes below it.
int16_t DialogHeight(int16_t width, bool header) {
  return static_cast<int16_t>(2 + (header ? HeaderRows(width) + 1 : 0) + 1 + 1 + kRows +
                              kBelowTable);
}
bool WithHeader(int16_t width) {
  return DialogHeight(width, true) <= Desktop->Size.Y;
}

}  // namespace

std::vector<std::string> TBestTimesDialog::TableRows(const std::vector<TBestTime>& entries) {
  std::vector<std::string> rows{Row("Nr.", "Tijd", "Stappen", "Datum")};
  for (int i = 0; i < kRows; ++i) {
    if (i < static_cast<int>(entries.size())) {
      const TBestTime& e = entries[i];
      rows.push_back(Row(std::to_string(i + 1) + ".", e.Time, std::to_string(e.Moves), e.Date));
    } else if (i == 0) {
      std::string none = "(nog geen)";
      const size_t left = (kBestTimesTableWidth - none.size()) / 2;
      rows.push_back(std::string(left, ' ') + none +
                     std::string(kBestTimesTableWidth - left - none.size(), ' '));
    } else {
      rows.push_back(std::string(kBestTimesTableWidth, ' '));
    }
  }
  return rows;
}

TBestTimesDialog::TBestTimesDialog(const std::array<std::vector<TBestTime>, 3>& entries,
                                   int16_t size)
    : TDialog(
          CentredInDesktop(DialogWidth(), DialogHeight(DialogWidth(), WithHeader(DialogWidth()))),
          "Beste tijden"),
      entries_(entries) {
  const int width = Size.X;
  int y = 2;
  if (WithHeader(Size.X)) {
    const int n = HeaderRows(Size.X);
    Insert(new TStaticText(TRect(2, y, width - 2, y + n), BestTimesHeader));
    y += n + 1;
  }
  const int tableX = (width - kBestTimesTableWidth) / 2;
  sizeLine_ = new TStaticText(TRect(2, y, width - 2, y + 1), "");
  Insert(sizeLine_);
  ++y;
  for (int i = 0; i <= kRows; ++i, ++y) {
    auto* row = new TStaticText(TRect(tableX, y, tableX + kBestTimesTableWidth, y + 1), "");
    rows_.push_back(row);
    Insert(row);
  }
  // The buttons, up to 10 wide and one blank apart, centred: the three pages, then OK.
  y += 1;
  const int buttonWidth = std::min(10, (width - 2 - 3) / 4);
  int x = (width - 4 * (buttonWidth + 1) + 1) / 2;
  const struct {
    const char* title;
    uint16_t command;
    uint8_t flags;
  } buttons[] = {{"~3~x3", cmBestTimesPage3, bfNormal},
                 {"~4~x4", cmBestTimesPage4, bfNormal},
                 {"~5~x5", cmBestTimesPage5, bfNormal},
                 {"O~K~", cmOK, bfDefault}};
  for (const auto& b : buttons) {
    Insert(new TButton(TRect(x, y, x + buttonWidth, y + 2), b.title, b.command, b.flags));
    x += buttonWidth + 1;
  }
  ShowPage(size);
  // The OK button, inserted last, has the focus.
}

void TBestTimesDialog::ShowPage(int16_t n) {
  page_ = std::clamp<int16_t>(n, 3, 5);
  const std::string size = std::to_string(page_) + "x" + std::to_string(page_);
  sizeLine_->Text = "\x03" + size;
  sizeLine_->DrawView();
  const std::vector<std::string> rows = TableRows(entries_[page_ - 3]);
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i]->Text = rows[i];
    rows_[i]->DrawView();
  }
}

void TBestTimesDialog::HandleEvent(TEvent& event) {
  TDialog::HandleEvent(event);
  if (event.What == evCommand && event.Command >= cmBestTimesPage3 &&
      event.Command <= cmBestTimesPage5) {
    ShowPage(static_cast<int16_t>(3 + event.Command - cmBestTimesPage3));
    ClearEvent(event);
  }
}

void ShowNotice(std::string_view text) {
  TFormatParams params{std::string(text)};
  MessageBoxRect(CentredInDesktop(kNoticeWidth, kNoticeHeight), "%s", &params,
                 mfInformation | mfOKButton);
}
